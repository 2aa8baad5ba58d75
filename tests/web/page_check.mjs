// What the page tests of the on-screen keys, the keyboard's way out, the
// session and its links share: a site with scripts to fetch, kolvaro-replay
// for the expected screen, and the canvas compared pixel for pixel.
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium, serve } from './browser.mjs';
import { indexesOfRgba, readPng } from './png.mjs';

// Every wait is bounded, so a broken page fails instead of hanging CI.
export const kDiagramMs = 180000;

export function fail(message) {
  throw new Error(message);
}

export function replayPng(replay, work, script, name, extra = []) {
  const scriptPath = path.join(work, `${name}.script`);
  const png = path.join(work, `${name}-expected.png`);
  writeFileSync(scriptPath, script);
  const r = spawnSync(replay, [...extra, scriptPath, '-o', png], { encoding: 'utf8' });
  return { status: r.status, png, stdout: r.stdout, stderr: r.stderr, scriptPath };
}

// The compare works on a view of a page, whichever driver runs it:
// eval(fn) runs fn in the page and resolves to its value, screenshot(file)
// saves what the page shows. engines.mjs's tabs are views;
// playwrightView() makes one of a Playwright page.
export function playwrightView(page) {
  return { eval: (fn) => page.evaluate(fn), screenshot: (file) => page.screenshot({ path: file }) };
}

export async function canvasIndexes(view) {
  const rgba = await view.eval(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode(...d.subarray(i, i + 32768));
    return btoa(s);
  });
  return indexesOfRgba(Buffer.from(rgba, 'base64'), 640, 480, 'the canvas');
}

export function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) ++n;
  return n;
}

// The canvas catches up when a diagram is done: compare until it matches.
export async function sameAsReplay(view, expectedPng, what, work) {
  const expected = readPng(expectedPng).indexes;
  const until = Date.now() + kDiagramMs;
  let diff = -1;
  while (Date.now() < until) {
    diff = differing(await canvasIndexes(view), expected);
    if (diff === 0) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await view.screenshot(path.join(work, `${what.replace(/\W+/g, '-')}-actual.png`));
  fail(`${what}: the canvas and kolvaro-replay differ in ${diff} pixels (pictures in ${work})`);
}

export function watchConsole(page, errors) {
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
}

export async function waitState(page, state, timeout = 60000) {
  await page.waitForFunction((s) => window.kolvaro && window.kolvaro.state === s, state,
                             { timeout });
}

// A script has played: the program ended it ('ended'), or it ran out while
// the program waits and the program is the page's ('yours').
export async function waitScriptPlayed(page, timeout = 60000) {
  await page.waitForFunction(() => window.kolvaro && ['ended', 'yours'].includes(window.kolvaro.state),
                             null, { timeout });
}

// Runs body(url, site) with a copy of the site served by web/serve.py
// (without the isolation headers: the one-thread build, as on a plain
// static host, unless isolated); reports a failure as FAIL and exit
// status 1.
export async function withServedSite(siteArg, body, { isolated = false } = {}) {
  const site = mkdtempSync(path.join(tmpdir(), 'kd-web-site-'));
  let server = null;
  try {
    cpSync(siteArg, site, { recursive: true });
    server = await serve(site, isolated);
    await body(server.url, site);
  } catch (e) {
    console.error(`FAIL: ${e.message}`);
    process.exitCode = 1;
  } finally {
    if (server) server.stop();
    rmSync(site, { recursive: true, force: true });
  }
}

// The same with Chromium: body(browser, url, site).
export async function withSite(siteArg, body, options = {}) {
  let browser = null;
  await withServedSite(siteArg, async (url, site) => {
    try {
      browser = await launchChromium();
      await body(browser, url, site);
    } finally {
      if (browser) await browser.close().catch(() => {});
    }
  }, options);
}

export function readText(file) {
  return readFileSync(file, 'utf8');
}
