// The web edition in a real browser: Debian's Chromium, driven by
// playwright-core with real keyboard and mouse events. The canvas must
// show, pixel for pixel, what kolvaro-replay shows for the same input;
// the page is tried with and without the cross-origin isolation headers
// (workers, one thread), and a committed script is played by ?script=.
//   node web_test.mjs SITE KOLVARO_REPLAY WORK [--page-screenshot FILE]
import { spawnSync } from 'node:child_process';
import {
  cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serve } from './browser.mjs';
import { decodePng, indexesOfRgba, readPng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const [siteArg, replay, workArg, ...rest] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node web_test.mjs SITE KOLVARO_REPLAY WORK [--page-screenshot FILE]');
  process.exit(1);
}
const pageShot = rest[0] === '--page-screenshot' ? rest[1] : null;
const work = path.resolve(workArg);
mkdirSync(work, { recursive: true });
// Every wait is bounded, so a broken page fails instead of hanging CI.
const kDiagramMs = 180000;

function fail(message) {
  throw new Error(message);
}

function replayPng(script, name) {
  const scriptPath = path.join(work, `${name}.script`);
  const png = path.join(work, `${name}-expected.png`);
  writeFileSync(scriptPath, script);
  const r = spawnSync(replay, [scriptPath, '-o', png], { encoding: 'utf8' });
  return { status: r.status, png, stderr: r.stderr };
}

async function canvasIndexes(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode(...d.subarray(i, i + 32768));
    return btoa(s);
  });
  return indexesOfRgba(Buffer.from(rgba, 'base64'), 640, 480, 'the canvas');
}

function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) ++n;
  return n;
}

// The canvas catches up when a diagram is done: compare until it matches.
async function sameAsReplay(page, expectedPng, what) {
  const expected = readPng(expectedPng).indexes;
  const until = Date.now() + kDiagramMs;
  let diff = -1;
  while (Date.now() < until) {
    diff = differing(await canvasIndexes(page), expected);
    if (diff === 0) return;
    await page.waitForTimeout(100);
  }
  await page.screenshot({ path: path.join(work, `${what.replace(/\W+/g, '-')}-actual.png`) });
  fail(`${what}: the canvas and kolvaro-replay differ in ${diff} pixels (pictures in ${work})`);
}

function watchConsole(page, errors) {
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
}

async function waitState(page, state, timeout = 60000) {
  await page.waitForFunction((s) => window.kolvaro && window.kolvaro.state === s, state,
                             { timeout });
}

// Real input, and the same input as a script line for kolvaro-replay.
class Driver {
  constructor(page) {
    this.page = page;
    this.script = '';
  }
  async box() {
    return this.page.locator('#screen').boundingBox();
  }
  async point(x, y) {
    const b = await this.box();
    await this.page.mouse.move(b.x + (x + 0.5) * b.width / 640, b.y + (y + 0.5) * b.height / 480);
    this.script += `move ${x} ${y}\n`;
  }
  async key(name, scriptName = name) {
    await this.page.keyboard.press(name);
    this.script += `key ${scriptName}\n`;
  }
  async text(t) {
    await this.page.keyboard.type(t);
    this.script += `type ${t}\n`;
  }
  async down() {
    await this.page.mouse.down();
    this.script += 'press left\n';
  }
  async up() {
    await this.page.mouse.up();
    this.script += 'release left\n';
  }
}

async function interactive(browser, url, variant) {
  const context = await browser.newContext({ viewport: { width: 1300, height: 1010 } });
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(url);
  await waitState(page, 'running');
  const got = await page.evaluate(() => window.kolvaro.variant);
  if (got !== variant) fail(`the page runs ${got}, expected ${variant}`);

  const d = new Driver(page);
  const check = async (what) => {
    const r = replayPng(d.script, `${variant}-${what}`);
    if (r.status !== 2) fail(`replay should wait for more input: ${r.stderr}`);
    await sameAsReplay(page, r.png, `${variant}: ${what}`);
    return r.png;
  };
  await d.point(630, 470);
  await d.key('Enter', 'Return');
  for (const t of ['2.8', '4', '500', '2']) {
    await d.text(t);
    await d.key('Enter', 'Return');
  }
  await d.key('Tab');
  await d.key('Tab');
  await d.key('Tab');
  await d.key('Enter', 'Return');
  await check('typical');
  // The browser had its turns during the computation: the screen filled as it went.
  const turns = await page.evaluate(() => window.kolvaro.yields[0].turns);
  if (!(turns >= 2)) fail(`${variant}: the page was shown ${turns} times during the diagram`);

  await d.point(435, 400);
  await d.down();
  await d.point(452, 100);
  await d.up();
  await d.point(567, 357);
  await d.down();
  await d.up();
  await d.point(630, 470);
  const zoomed = await check('zoom');
  if (pageShot) await page.screenshot({ path: pageShot });

  // F12 downloads the same PNG the desktop writes, byte for byte.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }),
                                        page.keyboard.press('F12')]);
  const shot = readFileSync(await download.path());
  if (!shot.equals(readFileSync(zoomed))) fail(`${variant}: the F12 screenshot is not replay's PNG`);
  if (!/^kolvaro-draw-\d{8}-\d{6}\.png$/.test(download.suggestedFilename())) {
    fail(`${variant}: screenshot named ${download.suggestedFilename()}`);
  }

  // "Ende:" ends the program: a line says so, a button starts it again.
  const b = await d.box();
  await page.mouse.click(b.x + 567.5 * b.width / 640, b.y + 407.5 * b.height / 480);
  await waitState(page, 'ended');
  const line = await page.locator('#status').textContent();
  if (!/has ended/.test(line)) fail(`${variant}: after Ende: the page says "${line}"`);
  if (await page.locator('#again').isHidden()) fail(`${variant}: no button to start again`);
  await page.locator('#again').click();
  await waitState(page, 'running');
  if ((await page.evaluate(() => window.kolvaro.runs)) !== 2) fail(`${variant}: not started again`);
  // A script played from the text area stops the running program first.
  await page.locator('#replay summary').click();
  await page.locator('#script').fill(ranOut);
  await page.locator('#play').click();
  await page.waitForFunction(() => window.kolvaro.runs === 3 && window.kolvaro.state === 'ended',
                             null, { timeout: 60000 });
  if ((await page.evaluate(() => window.kolvaro.status)) !== 2) fail(`${variant}: Play did not play`);
  // A malformed script is named under the screen, and nothing runs.
  await page.locator('#script').fill('key Return\nfrobnicate 3\n');
  await page.locator('#play').click();
  await page.waitForFunction(() => window.kolvaro.runs === 4 && window.kolvaro.state === 'ended',
                             null, { timeout: 60000 });
  const bad = await page.locator('#status').textContent();
  if (!/script line 2: unknown command/.test(bad)) fail(`${variant}: a bad script gives "${bad}"`);
  if (errors.length) fail(`${variant}: console errors: ${errors.join(' | ')}`);
  await context.close();
  console.log(`web test ${variant}: typical run, zoom, screenshot, Ende and restart passed`);
}

// The largest whole number of device pixels per screen pixel that fits,
// following the window's size and the device pixel ratio; crisp pixels.
async function layout(browser, url) {
  const cases = [
    { viewport: { width: 1300, height: 1010 }, dpr: 1, css: 1280 },
    { viewport: { width: 1300, height: 1010 }, dpr: 2, css: 1280 },  // 4 device pixels a pixel
    { viewport: { width: 700, height: 600 }, dpr: 2, css: 640 },
    { viewport: { width: 1300, height: 1010 }, dpr: 1.5, css: 640 * 3 / 1.5 },
    { viewport: { width: 700, height: 600 }, dpr: 1.5, css: 640 / 1.5 },
  ];
  for (const c of cases) {
    const context = await browser.newContext({ viewport: c.viewport, deviceScaleFactor: c.dpr });
    const page = await context.newPage();
    await page.goto(url);
    await waitState(page, 'running');
    const got = await page.evaluate(() => {
      const st = getComputedStyle(document.getElementById('screen'));
      return { width: parseFloat(st.width), height: parseFloat(st.height), crisp: st.imageRendering };
    });
    // CSS lengths are kept in 1/64 pixel.
    if (Math.abs(got.width - c.css) > 0.05 || Math.abs(got.height - c.css * 0.75) > 0.05 ||
        got.crisp !== 'pixelated') {
      fail(`at ${c.viewport.width}x${c.viewport.height}, ratio ${c.dpr}: the canvas is ` +
           `${got.width}x${got.height} CSS pixels, ${got.crisp}; expected ${c.css} wide, pixelated`);
    }
    if (c === cases[0]) {
      // A smaller window: the next smaller whole scale, at once.
      await page.setViewportSize({ width: 700, height: 600 });
      await page.waitForFunction(() => document.getElementById('screen').style.width === '640px',
                                 null, { timeout: 5000 });
    }
    await context.close();
  }
  console.log('web test layout: whole device pixels per screen pixel, crisp, at every size and ratio');
}

async function replayInPage(browser, url, scriptName, scriptText, wantStatus) {
  const page = await browser.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(`${url}?script=scripts/${scriptName}`);
  await waitState(page, 'ended', kDiagramMs);
  const k = await page.evaluate(() => window.kolvaro);
  if (k.status !== wantStatus) fail(`${scriptName}: status ${k.status} (${k.message})`);
  const r = replayPng(scriptText, `page-${scriptName}`);
  if (r.status !== wantStatus) fail(`${scriptName}: kolvaro-replay exit ${r.status}: ${r.stderr}`);
  const png = Buffer.from(await page.evaluate(() => Array.from(window.kolvaroScreenPNG())));
  if (!png.equals(readFileSync(r.png))) fail(`${scriptName}: kolvaroScreenPNG() is not replay's PNG`);
  const canvas = await canvasIndexes(page);
  const n = differing(canvas, decodePng(png, 'kolvaroScreenPNG').indexes);
  if (n !== 0) fail(`${scriptName}: the canvas differs from the final screen in ${n} pixels`);
  const line = await page.locator('#status').textContent();
  if (errors.length) fail(`${scriptName}: console errors: ${errors.join(' | ')}`);
  await page.close();
  return line;
}

const ranOut = readFileSync(path.join(here, 'ran_out.script'), 'utf8');
const site = mkdtempSync(path.join(tmpdir(), 'kd-web-site-'));
const servers = [];
let browser = null;
try {
  cpSync(siteArg, site, { recursive: true });
  mkdirSync(path.join(site, 'scripts'), { recursive: true });
  const typical = readFileSync(path.join(root, 'examples', 'typical_run.script'), 'utf8');
  writeFileSync(path.join(site, 'scripts', 'typical_run.script'), typical);
  writeFileSync(path.join(site, 'scripts', 'ran_out.script'), ranOut);

  browser = await launchChromium();
  const isolated = await serve(site, true);
  servers.push(isolated);
  const plain = await serve(site, false);
  servers.push(plain);

  await layout(browser, plain.url);
  await interactive(browser, isolated.url, 'workers');
  await interactive(browser, plain.url, 'single-thread');

  await replayInPage(browser, isolated.url, 'typical_run.script', typical, 0);
  const line = await replayInPage(browser, plain.url, 'ran_out.script', ranOut, 2);
  const last = ranOut.trim().split('\n').pop().trim();
  if (!line.includes('ran out') || !line.includes(last)) {
    fail(`a script that runs out should say so with its last line; the page says "${line}"`);
  }
  console.log('web test replay: ?script= gives the PNG kolvaro-replay writes; running out is a notice');

  // Every scripted golden screen, drawn in the page.
  const goldens = path.join(root, 'tests', 'golden');
  for (const name of readdirSync(goldens).sort()) {
    const script = path.join(goldens, name, 'input.script');
    if (!existsSync(script)) continue;
    writeFileSync(path.join(site, 'scripts', `golden-${name}.script`), readFileSync(script));
    const page = await browser.newPage();
    const errors = [];
    watchConsole(page, errors);
    await page.goto(`${plain.url}?script=scripts/golden-${name}.script`);
    await waitState(page, 'ended', kDiagramMs);
    const n = differing(await canvasIndexes(page),
                        readPng(path.join(goldens, name, 'screen.png')).indexes);
    if (n !== 0) fail(`golden ${name}: the page differs from screen.png in ${n} pixels`);
    if (errors.length) fail(`golden ${name}: console errors: ${errors.join(' | ')}`);
    await page.close();
  }
  console.log('web test goldens: every scripted golden screen, pixel for pixel, in the page');
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  for (const s of servers) s.stop();
  rmSync(site, { recursive: true, force: true });
  if (browser) await browser.close().catch(() => {});
}
