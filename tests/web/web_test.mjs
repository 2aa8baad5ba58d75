// The web edition in real browsers: Chromium, Firefox ESR and WebKitGTK
// (engines.mjs), driven with real keyboard and mouse events. The canvas
// must show, pixel for pixel, what kolvaro-replay shows for the same input;
// the page is tried with and without the cross-origin isolation headers
// (workers where the engine can, one thread), and the committed scripts
// are played by ?script=. One site, one server per header mode, one
// browser per engine; KD_WEB_ENGINES=chromium,firefox picks engines.
//   node web_test.mjs SITE KOLVARO_REPLAY WORK [--page-screenshot FILE]
import { spawnSync } from 'node:child_process';
import {
  cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, serveStatic } from './browser.mjs';
import { kEngines, launch } from './engines.mjs';
import { canvasIndexes, differing, fail, kDiagramMs, sameAsReplay } from './page_check.mjs';
import { decodePng, decodePngRgba, indexesOfRgba, readPng } from './png.mjs';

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

function replayPng(script, name) {
  const scriptPath = path.join(work, `${name}.script`);
  const png = path.join(work, `${name}-expected.png`);
  writeFileSync(scriptPath, script);
  const r = spawnSync(replay, [scriptPath, '-o', png], { encoding: 'utf8' });
  return { status: r.status, png, stderr: r.stderr };
}

async function waitState(tab, state, timeout = 60000) {
  try {
    await tab.waitFor((s) => window.kolvaro && window.kolvaro.state === s, state, timeout,
                      `the page's state ${state}`);
  } catch (e) {
    const line = await tab.eval(() => document.getElementById('status').textContent).catch(() => '');
    fail(`${e.message}; the page says "${line}"`);
  }
}

function noErrors(tab, what) {
  if (tab.errors.length) fail(`${what}: console errors: ${tab.errors.join(' | ')}`);
}

// Real input, and the same input as a script line for kolvaro-replay.
class Driver {
  constructor(tab) {
    this.tab = tab;
    this.script = '';
  }
  async point(x, y) {
    const b = await this.tab.box('#screen');
    await this.tab.move(b.x + (x + 0.5) * b.width / 640, b.y + (y + 0.5) * b.height / 480);
    this.script += `move ${x} ${y}\n`;
  }
  async key(name, scriptName = name) {
    await this.tab.press(name);
    this.script += `key ${scriptName}\n`;
  }
  async text(t) {
    await this.tab.type(t);
    this.script += `type ${t}\n`;
  }
  async down() {
    await this.tab.down();
    this.script += 'press left\n';
  }
  async up() {
    await this.tab.up();
    this.script += 'release left\n';
  }
}

// Which build each engine runs: workers where it gives shared memory.
function expectedVariant(engine, isolated) {
  return isolated && engine !== 'webkit' ? 'workers' : 'single-thread';
}

// The screenshot as a file: F12 where the engine leaves the key to the
// page, the Screenshot button where it keeps it (WebKit's inspector).
async function screenshotFile(browser, tab, label) {
  if (browser.engine === 'chromium') {
    const [download] = await Promise.all([tab.page.waitForEvent('download', { timeout: 10000 }),
                                          tab.press('F12')]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  }
  const folder = browser.engine === 'firefox' ? path.join(browser.home, 'Downloads') : browser.home;
  const before = new Set(existsSync(folder) ? readdirSync(folder) : []);
  if (browser.engine === 'firefox') await tab.press('F12');
  else await tab.click('#shot');
  const until = Date.now() + 10000;
  while (Date.now() < until) {
    const fresh = (existsSync(folder) ? readdirSync(folder) : [])
      .filter((n) => !before.has(n) && n.endsWith('.png'));
    if (fresh.length) {
      // A finished download keeps its size.
      const file = path.join(folder, fresh[0]);
      const a = readFileSync(file);
      await new Promise((resolve) => setTimeout(resolve, 200));
      const b = readFileSync(file);
      if (a.length > 0 && a.equals(b)) {
        // WebKit shows a downloads bar that shrinks the viewport: the
        // screen moves once more before the next click lands on it.
        let box = JSON.stringify(await tab.box('#screen'));
        for (let i = 0; i < 20; ++i) {
          await new Promise((resolve) => setTimeout(resolve, 250));
          const now = JSON.stringify(await tab.box('#screen'));
          if (now === box && i >= 3) break;
          box = now;
        }
        return { name: fresh[0], bytes: b };
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  fail(`${label}: no screenshot arrived in ${folder}`);
}

async function interactive(browser, url, isolated) {
  const engine = browser.engine;
  const variant = expectedVariant(engine, isolated);
  const label = `${engine} ${isolated ? 'isolated' : 'plain'}`;
  const tab = await browser.tab({ width: 1300, height: 1010 });
  await tab.goto(url);
  await waitState(tab, 'running');
  const k = await tab.eval(() => ({ variant: window.kolvaro.variant, why: window.kolvaro.why,
                                    line: document.getElementById('status').textContent }));
  if (k.variant !== variant) fail(`${label}: the page runs ${k.variant} (${k.why}), expected ${variant}`);
  // The status line says which build runs, and why not the workers.
  if (variant === 'single-thread' ? !k.why || !k.line.includes(k.why) : !/workers/.test(k.line)) {
    fail(`${label}: the status line "${k.line}" does not say which build runs and why`);
  }

  const d = new Driver(tab);
  const check = async (what) => {
    const r = replayPng(d.script, `${engine}-${variant}-${what}`);
    if (r.status !== 2) fail(`replay should wait for more input: ${r.stderr}`);
    await sameAsReplay(tab, r.png, `${label}: ${what}`, work);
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
  // The browser had its turns during the computation: the screen filled as
  // it went (a frame at least every 16 ms; on fast workers the whole
  // diagram may take less than three).
  const { turns, ms } = await tab.eval(() => ({ turns: window.kolvaro.yields[0].turns,
                                                ms: window.kolvaro.timings[0] }));
  if (ms >= 48 && !(turns >= 2)) {
    fail(`${label}: the page was shown ${turns} times during the ${ms} ms diagram`);
  }

  await d.point(435, 400);
  await d.down();
  await d.point(452, 100);
  await d.up();
  await d.point(567, 357);
  await d.down();
  await d.up();
  await d.point(630, 470);
  const zoomed = await check('zoom');
  if (pageShot && engine === 'chromium' && isolated) await tab.screenshot(pageShot);

  // The screenshot is the same PNG the desktop writes, byte for byte.
  const shot = await screenshotFile(browser, tab, label);
  if (!shot.bytes.equals(readFileSync(zoomed))) fail(`${label}: the screenshot is not replay's PNG`);
  if (!/^kolvaro-draw-\d{8}-\d{6}\.png$/.test(shot.name)) fail(`${label}: screenshot named ${shot.name}`);

  // "Ende:" ends the program: a line says so, a button starts it again.
  await d.point(567, 407);
  await tab.down();
  await tab.up();
  await waitState(tab, 'ended');
  const line = await tab.eval(() => document.getElementById('status').textContent);
  if (!/has ended/.test(line)) fail(`${label}: after Ende: the page says "${line}"`);
  if (await tab.eval(() => document.getElementById('again').hidden)) {
    fail(`${label}: no button to start again`);
  }
  await tab.click('#again');
  await waitState(tab, 'running');
  if ((await tab.eval(() => window.kolvaro.runs)) !== 2) fail(`${label}: not started again`);
  // A script played from the text area stops the running program first.
  await tab.click('#replay summary');
  await tab.fill('#script', ranOut);
  await tab.click('#play');
  await tab.waitFor(() => window.kolvaro.runs === 3 && window.kolvaro.state === 'ended');
  if ((await tab.eval(() => window.kolvaro.status)) !== 2) fail(`${label}: Play did not play`);
  // A malformed script is named under the screen, and nothing runs.
  await tab.fill('#script', 'key Return\nfrobnicate 3\n');
  await tab.click('#play');
  await tab.waitFor(() => window.kolvaro.runs === 4 && window.kolvaro.state === 'ended');
  const bad = await tab.eval(() => document.getElementById('status').textContent);
  if (!/script line 2: unknown command/.test(bad)) fail(`${label}: a bad script gives "${bad}"`);
  noErrors(tab, label);
  return tab;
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
    const tab = await browser.tab({ ...c.viewport, deviceScaleFactor: c.dpr });
    await tab.goto(url);
    await waitState(tab, 'running');
    const got = await tab.eval(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return { width: r.width, height: r.height, crisp: getComputedStyle(c).imageRendering };
    });
    // CSS lengths are kept in 1/64 pixel.
    if (Math.abs(got.width - c.css) > 0.05 || Math.abs(got.height - c.css * 0.75) > 0.05 ||
        got.crisp !== 'pixelated') {
      fail(`at ${c.viewport.width}x${c.viewport.height}, ratio ${c.dpr}: the canvas is ` +
           `${got.width}x${got.height} CSS pixels, ${got.crisp}; expected ${c.css} wide, pixelated`);
    }
    if (c === cases[0]) {
      // A smaller window: the next smaller whole scale, at once.
      await tab.page.setViewportSize({ width: 700, height: 600 });
      await tab.waitFor(() => document.getElementById('screen').style.width === '640px',
                        null, 5000);
    }
    await tab.close();
  }
  console.log('web test layout: whole device pixels per screen pixel, crisp, at every size and ratio');
}

// At every device pixel ratio the canvas is a whole number of device
// pixels per screen pixel: a screenshot of the page shows the program's
// screen scaled exactly, no column or row slipped.
async function pixelRatios(browser, url) {
  const screen = readPng(path.join(goldens, 'typical_after_diagram', 'screen.png')).indexes;
  const viewports = [{ width: 1300, height: 1010 }, { width: 500, height: 400 }];
  for (const dpr of [1, 1.25, 1.5, 1.75, 2, 2.25, 3]) {
    // (A small window holds a whole scale from 1.5 device pixels a CSS pixel.)
    for (const viewport of viewports.filter((v) => v.width * dpr >= 750)) {
      const what = `ratio ${dpr}, ${viewport.width}x${viewport.height}`;
      const tab = await browser.tab({ ...viewport, deviceScaleFactor: dpr });
      await tab.goto(`${url}?script=scripts/golden-typical_after_diagram.script`);
      await waitState(tab, 'ended', kDiagramMs);
      const box = await tab.box('#screen');
      const shot = decodePngRgba(await tab.page.screenshot(), what);
      const left = Math.round(box.x * dpr), top = Math.round(box.y * dpr);
      const width = Math.round(box.width * dpr), scale = width / 640;
      if (!Number.isInteger(scale) || Math.abs(box.width * dpr - width) > 0.05) {
        fail(`${what}: the canvas is ${box.width * dpr} device pixels wide`);
      }
      const page = indexesOfRgba(shot.rgba.slice(0), shot.width, shot.height, what, true);
      let n = 0;
      for (let y = 0; y < 480 * scale; ++y) {
        for (let x = 0; x < 640 * scale; ++x) {
          const want = screen[Math.floor(y / scale) * 640 + Math.floor(x / scale)];
          if (page[(top + y) * shot.width + left + x] !== want) ++n;
        }
      }
      if (n !== 0) {
        await tab.screenshot(path.join(work, `ratio-${dpr}-${viewport.width}.png`));
        fail(`${what}: the page's screenshot differs from the screen scaled ${scale} times in ${n} pixels`);
      }
      await tab.close();
    }
  }
  console.log('web test pixel ratios: the page shows the screen scaled exactly at 1 to 3 device pixels a CSS pixel');
}

async function replayInPage(tab, url, scriptName, scriptText, wantStatus, label) {
  await tab.goto(`${url}?script=scripts/${scriptName}`);
  await waitState(tab, 'ended', kDiagramMs);
  const k = await tab.eval(() => window.kolvaro);
  if (k.status !== wantStatus) fail(`${label} ${scriptName}: status ${k.status} (${k.message})`);
  const r = replayPng(scriptText, `page-${tab.engine}-${scriptName}`);
  if (r.status !== wantStatus) fail(`${scriptName}: kolvaro-replay exit ${r.status}: ${r.stderr}`);
  const png = Buffer.from(await tab.eval(() => Array.from(window.kolvaroScreenPNG())));
  if (!png.equals(readFileSync(r.png))) {
    fail(`${label} ${scriptName}: kolvaroScreenPNG() is not replay's PNG`);
  }
  const canvas = await canvasIndexes(tab);
  const n = differing(canvas, decodePng(png, 'kolvaroScreenPNG').indexes);
  if (n !== 0) fail(`${label} ${scriptName}: the canvas differs from the final screen in ${n} pixels`);
  noErrors(tab, `${label} ${scriptName}`);
  return tab.eval(() => document.getElementById('status').textContent);
}

// The committed scripts, each played by ?script= in both header modes,
// against kolvaro-replay.
async function committedScripts(tab, url, label) {
  for (const [name, text, status] of scripts) {
    const line = await replayInPage(tab, url, name, text, status, label);
    if (name === 'ran_out.script') {
      const last = ranOut.trim().split('\n').pop().trim();
      if (!line.includes('ran out') || !line.includes(last)) {
        fail(`${label}: a script that runs out should say so with its last line; it says "${line}"`);
      }
    }
  }
}

// A script's bytes reach the program as they are, as kolvaro-replay reads
// the file: the same outcome for a NUL byte, a byte-order mark, broken
// UTF-8; and the status line shows a last line as the native messages show
// outside text (cut to 40 bytes, escaped).
const kByteCases = [
  ['nul-after-close', Buffer.from('key Return\nclose\n\0garbage\n', 'latin1')],
  ['nul-first', Buffer.from('\0key Return\n', 'latin1')],
  ['bom', Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), Buffer.from('key Return\ntype 2.8\n')])],
  ['broken-utf8', Buffer.from('key Return\ntype 2.\xff8\n', 'latin1')],
  ['long-last-line', Buffer.from(`key Return\ntype \x1b[31m${'9'.repeat(300)}\n`, 'latin1')],
];

async function scriptBytes(tab, url, label) {
  for (const [name, bytes] of kByteCases) {
    writeFileSync(path.join(site, 'scripts', `bytes-${name}.script`), bytes);
    const scriptPath = path.join(work, `bytes-${name}.script`);
    writeFileSync(scriptPath, bytes);
    const r = spawnSync(replay, [scriptPath, '-o', path.join(work, `bytes-${name}.png`)],
                        { encoding: 'utf8' });
    await tab.goto(`${url}?script=scripts/bytes-${name}.script`);
    await waitState(tab, 'ended', kDiagramMs);
    const k = await tab.eval(() => ({ status: window.kolvaro.status, message: window.kolvaro.message,
                                      line: document.getElementById('status').textContent }));
    if (k.status !== r.status) {
      fail(`${label} ${name}: the page ends with ${k.status} (${k.message}), kolvaro-replay ` +
           `with ${r.status} (${r.stderr.trim()})`);
    }
    if (k.status === 1 && !r.stderr.includes(k.message)) {
      fail(`${label} ${name}: the page says "${k.message}", kolvaro-replay "${r.stderr.trim()}"`);
    }
    if (name === 'long-last-line' && !k.line.includes(`"type \\x1b[31m${'9'.repeat(30)}...`)) {
      fail(`${label} ${name}: the status line shows the last line as "${k.line}"`);
    }
    noErrors(tab, `${label} ${name}`);
  }
  // A script that cannot be fetched is named as outside text is: cut and
  // escaped, so a hostile address cannot reorder or flood the status line.
  // (Last on this tab: the browser logs the failed fetch as an error.)
  const hostile = `scripts/missing\u202e${'x'.repeat(60)}.script`;
  await tab.goto(`${url}?script=${encodeURIComponent(hostile)}`);
  await waitState(tab, 'running');
  const missing = await tab.eval(() => document.getElementById('status').textContent);
  if (!missing.includes('missing\\u{202e}xxx') || !missing.includes('...') ||
      missing.includes('\u202e') || missing.includes('x'.repeat(60))) {
    fail(`${label}: a script that cannot be loaded is shown as "${missing}"`);
  }
}

// Every scripted golden screen, drawn in the page.
async function goldenScreens(tab, url, label) {
  for (const name of goldenNames) {
    await tab.goto(`${url}?script=scripts/golden-${name}.script`);
    await waitState(tab, 'ended', kDiagramMs);
    const n = differing(await canvasIndexes(tab),
                        readPng(path.join(goldens, name, 'screen.png')).indexes);
    if (n !== 0) fail(`${label} golden ${name}: the page differs from screen.png in ${n} pixels`);
    noErrors(tab, `${label} golden ${name}`);
  }
}

// Any static host: Python's file server sends no isolation headers, the
// site's service worker adds them, and after its one reload the page runs
// on workers. The worker keeps the site: with the server gone the page
// opens, runs on workers and plays a script it played before. A new
// version of the site replaces the kept one on the next visit.
async function staticHost(engine) {
  const label = `${engine} static host`;
  const browser = await launch(engine, { serviceWorkers: true });
  const copy = mkdtempSync(path.join(tmpdir(), 'kd-web-static-'));
  let server = null;
  try {
    cpSync(site, copy, { recursive: true });
    server = await serveStatic(copy);
    const tab = await browser.tab({ width: 1300, height: 1010, serviceWorkers: true });
    const isolatedWorkers = async (what) => {
      const k = await tab.eval(() => ({ variant: window.kolvaro.variant, why: window.kolvaro.why,
                                        isolated: self.crossOriginIsolated }));
      if (k.variant !== 'workers' || !k.isolated) {
        fail(`${label}, ${what}: the page runs ${k.variant} (${k.why}), isolated ${k.isolated}`);
      }
    };
    await tab.goto(server.url);
    await waitState(tab, 'running');
    await isolatedWorkers('first visit');
    const script = scripts[0];
    await replayInPage(tab, server.url, script[0], script[1], script[2], label);
    await isolatedWorkers('a script online');

    await server.stop();
    await replayInPage(tab, server.url, script[0], script[1], script[2], `${label} offline`);
    await isolatedWorkers('offline');

    // The next version: other bytes, another hash.
    const swFile = path.join(copy, 'sw.js');
    writeFileSync(swFile, readFileSync(swFile, 'utf8')
      .replace(/^const kSite = \{ version: '[^']*'/m, "const kSite = { version: 'next'"));
    writeFileSync(path.join(copy, 'kolvaro.css'),
                  `${readFileSync(path.join(copy, 'kolvaro.css'), 'utf8')}/* next */\n`);
    server = await serveStatic(copy, server.port);
    await tab.goto(server.url);
    await waitState(tab, 'running');
    await tab.waitFor(async () => (await caches.keys()).join() === 'kolvaro-draw-next', null, 30000,
                      'the next version\'s cache alone');
    await server.stop();
    await tab.goto(server.url);
    await waitState(tab, 'running');
    await isolatedWorkers('the next version offline');
    const css = await tab.eval(async () => (await fetch('kolvaro.css')).text());
    if (!css.includes('/* next */')) fail(`${label}: offline, the page has the old version's files`);
    noErrors(tab, label);
    await tab.close();
    console.log(`web test ${label}: workers through the service worker; offline with the ` +
                'site kept; the next version replaces it');
  } finally {
    if (server) await server.stop();
    await browser.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

async function engineTests(engine, isolated, plain) {
  const t0 = Date.now();
  const browser = await launch(engine);
  try {
    for (const [server, on] of [[isolated, true], [plain, false]]) {
      const label = `${engine} ${on ? 'isolated' : 'plain'}`;
      const tab = await interactive(browser, server.url, on);
      await committedScripts(tab, server.url, label);
      if (!on) await goldenScreens(tab, server.url, label);
      if (!on) await scriptBytes(tab, server.url, label);
      await tab.close();
    }
    if (engine === 'chromium') {
      await layout(browser, plain.url);
      await pixelRatios(browser, plain.url);
    }
  } finally {
    await browser.close();
  }
  if (engine !== 'webkit') await staticHost(engine);
  console.log(`web test ${engine}: typical run, zoom, screenshot, Ende and restart, ` +
              `${scripts.length} scripts and ${goldenNames.length} golden screens by ?script=, ` +
              `with and without isolation (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
}

const ranOut = readFileSync(path.join(here, 'ran_out.script'), 'utf8');
const goldens = path.join(root, 'tests', 'golden');
const goldenNames = readdirSync(goldens).sort()
  .filter((name) => existsSync(path.join(goldens, name, 'input.script')));
// name, text, the status kolvaro-replay ends with
const scripts = [
  ['typical_run.script', readFileSync(path.join(root, 'examples', 'typical_run.script'), 'utf8'), 0],
  ['first_steps.script', readFileSync(path.join(root, 'examples', 'first_steps.script'), 'utf8'), 0],
  ['ran_out.script', ranOut, 2],
];
const site = mkdtempSync(path.join(tmpdir(), 'kd-web-site-'));
const servers = [];
// (staticHost copies the site with its scripts.)
try {
  cpSync(siteArg, site, { recursive: true });
  mkdirSync(path.join(site, 'scripts'), { recursive: true });
  for (const [name, text] of scripts) writeFileSync(path.join(site, 'scripts', name), text);
  for (const name of goldenNames) {
    writeFileSync(path.join(site, 'scripts', `golden-${name}.script`),
                  readFileSync(path.join(goldens, name, 'input.script')));
  }
  const isolated = await serve(site, true);
  servers.push(isolated);
  const plain = await serve(site, false);
  servers.push(plain);
  const engines = (process.env.KD_WEB_ENGINES || kEngines.join(',')).split(',');
  for (const engine of engines) await engineTests(engine, isolated, plain);
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  for (const s of servers) s.stop();
  rmSync(site, { recursive: true, force: true });
  // A browser or driver left running after a failure must not hold CI:
  // the test ends a few seconds after its work whatever is still open.
  setTimeout(() => process.exit(), 5000).unref();
}
