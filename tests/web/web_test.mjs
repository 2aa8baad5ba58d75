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
import { serveStalling } from './stalling_server.mjs';
import { kEngines, launch } from './engines.mjs';
import { canvasIndexes, differing, fail, kDiagramMs, sameAsReplay } from './page_check.mjs';
import { decodePng, decodePngRgba, indexesOfRgba, readPng, withoutSession } from './png.mjs';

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

// A script has played: the program ended it ('ended'), or it ran out while
// the program waits and the program is the page's ('yours', status 2).
async function waitPlayed(tab, timeout = kDiagramMs) {
  await tab.waitFor(() => window.kolvaro && ['ended', 'yours'].includes(window.kolvaro.state),
                    null, timeout, 'the script played');
}

// However fast the machine, the page gets its turns during a computation
// and the screen fills as it goes: counted in columns, not in time. The
// host reports the most busy pumps (one a column, and the waits for the
// workers) between two of the browser's turns; and the page's side counts
// the diagram's columns each showing of the screen brings (the host shows
// the screen just before each turn it gives), until the computation is done.
async function watchColumns(tab) {
  await tab.eval(() => {
    const ctx = document.getElementById('screen').getContext('2d');
    const left = 2, right = 510, top = 1, bottom = 479;  // inside the diagram's frame
    const drawn = new Uint8Array(640);
    const watch = { steps: [], done: false };
    window.kdColumns = watch;
    const isRed = (d, i) => d[i] === 0xAA && d[i + 1] === 0 && d[i + 2] === 0;
    // What is red before the diagram begins is not the diagram's.
    const before = ctx.getImageData(0, 0, 640, 480).data;
    for (let x = left; x < right; ++x) {
      for (let y = top; !drawn[x] && y < bottom; ++y) if (isRed(before, (y * 640 + x) * 4)) drawn[x] = 1;
    }
    const put = ctx.putImageData.bind(ctx);
    ctx.putImageData = (image, x0, y0) => {
      put(image, x0, y0);
      if (watch.done) return;
      let fresh = 0;
      for (let x = Math.max(left, x0); x < Math.min(right, x0 + image.width); ++x) {
        for (let y = Math.max(top, y0); !drawn[x] && y < Math.min(bottom, y0 + image.height); ++y) {
          if (isRed(image.data, ((y - y0) * image.width + x - x0) * 4)) {
            drawn[x] = 1;
            ++fresh;
          }
        }
      }
      if (fresh > 0) watch.steps.push(fresh);
      // The showing after the computation's end brings its last stretch.
      if (window.kolvaro.timings.length > 0) watch.done = true;
    };
  });
}

// The most columns a computation draws between two turns of the page
// (kBusyPumpsPerTurn in src/hosts/web/web_host.cpp).
const kColumnsPerTurn = 64;

async function filledAsItWent(tab, label) {
  await tab.waitFor(() => window.kdColumns && window.kdColumns.done, null, kDiagramMs,
                    'the computation watched');
  const { steps, longest } = await tab.eval(() => ({ steps: window.kdColumns.steps,
                                                     longest: window.kolvaro.yields[0].longest }));
  const total = steps.reduce((a, b) => a + b, 0);
  // (The watch must have seen the diagram: 500 columns.)
  if (total < 400 || Math.max(...steps) > kColumnsPerTurn || !(longest <= kColumnsPerTurn)) {
    fail(`${label}: the diagram's columns reached the canvas in steps of ${steps.join(' ')}, ` +
         `${longest} busy pumps without a turn of the page; at most ${kColumnsPerTurn} expected`);
  }
  console.log(`web test ${label}: the diagram reached the canvas in ${steps.length} steps of at ` +
              `most ${Math.max(...steps)} columns, at most ${longest} busy pumps between turns`);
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
    const [download] = await Promise.all([tab.page.waitForEvent('download', { timeout: kDiagramMs }),
                                          tab.press('F12')]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  }
  const folder = browser.engine === 'firefox' ? path.join(browser.home, 'Downloads') : browser.home;
  const before = new Set(existsSync(folder) ? readdirSync(folder) : []);
  if (browser.engine === 'firefox') await tab.press('F12');
  else await tab.click('#shot');
  const until = Date.now() + kDiagramMs;
  while (Date.now() < until) {
    const fresh = (existsSync(folder) ? readdirSync(folder) : [])
      .filter((n) => !before.has(n) && n.endsWith('.png'));
    if (fresh.length) {
      // A finished download is a whole PNG: it ends with the IEND chunk
      // (whatever time the browser takes to write it).
      const b = readFileSync(path.join(folder, fresh[0]));
      const iend = Buffer.from([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);
      if (b.length > 8 + iend.length && b.subarray(b.length - iend.length).equals(iend)) {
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
  await watchColumns(tab);
  await d.key('Enter', 'Return');
  await filledAsItWent(tab, label);
  await check('typical');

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
  if (!withoutSession(shot.bytes).equals(withoutSession(readFileSync(zoomed)))) {
    fail(`${label}: the screenshot is not replay's PNG`);
  }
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
  // A script played from the text area stops the running program first,
  // and hands it over where it runs out.
  await tab.click('#replay summary');
  await tab.fill('#script', ranOut);
  await tab.click('#play');
  await tab.waitFor(() => window.kolvaro.runs === 3 && window.kolvaro.state === 'yours');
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

// The screen's size and scaling at each device pixel ratio: fit_test.mjs.

// A script played in the page hands the program over before its end
// (as kolvaro-draw --play does): where it runs out, or before the action
// that would end the program. played: the script the page's screen is
// kolvaro-replay's of; stop: the line it stops before, if any.
async function replayInPage(tab, url, scriptName, played, stop, label) {
  await tab.goto(`${url}?script=scripts/${scriptName}`);
  await waitPlayed(tab);
  const k = await tab.eval(() => window.kolvaro);
  if (k.state !== 'yours' || k.status !== 2) {
    fail(`${label} ${scriptName}: ${k.state}, status ${k.status} (${k.message})`);
  }
  const r = replayPng(played, `page-${tab.engine}-${scriptName}`);
  if (r.status !== 2) fail(`${scriptName}: kolvaro-replay exit ${r.status}: ${r.stderr}`);
  const png = Buffer.from(await tab.eval(() => Array.from(window.kolvaroScreenPNG())));
  if (!withoutSession(png).equals(withoutSession(readFileSync(r.png)))) {
    fail(`${label} ${scriptName}: kolvaroScreenPNG() is not replay's PNG`);
  }
  const canvas = await canvasIndexes(tab);
  const n = differing(canvas, decodePng(png, 'kolvaroScreenPNG').indexes);
  if (n !== 0) fail(`${label} ${scriptName}: the canvas differs from the final screen in ${n} pixels`);
  noErrors(tab, `${label} ${scriptName}`);
  const line = await tab.eval(() => document.getElementById('status').textContent);
  if (stop && !line.includes(`stopped before line ${stop.line}, which would end the program, ` +
                             `"${stop.text}"). The program is yours now`)) {
    fail(`${label} ${scriptName}: a script that would end the program says "${line}"`);
  }
  return line;
}

// The committed scripts, each played by ?script= in both header modes,
// against kolvaro-replay.
async function committedScripts(tab, url, label) {
  for (const [name, , played, stop] of scripts) {
    const line = await replayInPage(tab, url, name, played, stop, label);
    if (name === 'ran_out.script') {
      const last = ranOut.trim().split('\n').pop().trim();
      if (!/has played/.test(line) || !/is yours/.test(line) || !line.includes(`"${last}"`)) {
        fail(`${label}: a script that runs out should hand over with its last line; it says "${line}"`);
      }
      await handsOver(tab, label);
    }
  }
}

// A script that runs out hands the program over: the keyboard and the
// mouse go on from its last screen, as if the script's input had been the
// person's; "Start again" stays.
async function handsOver(tab, label) {
  if (await tab.eval(() => document.getElementById('again').hidden)) {
    fail(`${label}: no "Start again" after the script handed over`);
  }
  const d = new Driver(tab);
  await d.key('Enter', 'Return');
  for (const t of ['500', '2']) {
    await d.text(t);
    await d.key('Enter', 'Return');
  }
  await d.point(567, 357);  // "Berechnen:"
  await d.down();
  await d.up();
  await d.point(630, 470);
  const r = replayPng(ranOut + d.script, `${tab.engine}-handed-over`);
  if (r.status !== 2) fail(`the handed-over run should replay and wait: ${r.stderr}`);
  await sameAsReplay(tab, r.png, `${label}: the program after the script handed over`, work);
  if ((await tab.eval(() => window.kolvaro.state)) !== 'yours') fail(`${label}: the program stopped`);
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
  // Out of input before the program's first turn of the page.
  ['comment-only', Buffer.from('# only a comment\n')],
  ['cr-only', Buffer.from('key Return\rtype 2.8\rkey Return\r')],
];

async function scriptBytes(tab, url, label) {
  for (const [name, bytes] of kByteCases) {
    writeFileSync(path.join(site, 'scripts', `bytes-${name}.script`), bytes);
    const scriptPath = path.join(work, `bytes-${name}.script`);
    writeFileSync(scriptPath, bytes);
    const r = spawnSync(replay, [scriptPath, '-o', path.join(work, `bytes-${name}.png`)],
                        { encoding: 'utf8' });
    await tab.goto(`${url}?script=scripts/bytes-${name}.script`);
    await waitPlayed(tab);
    const k = await tab.eval(() => ({ status: window.kolvaro.status, message: window.kolvaro.message,
                                      line: document.getElementById('status').textContent,
                                      again: document.getElementById('again').hidden }));
    if (k.status !== r.status) {
      fail(`${label} ${name}: the page ends with ${k.status} (${k.message}), kolvaro-replay ` +
           `with ${r.status} (${r.stderr.trim()})`);
    }
    if (k.status === 1 && !r.stderr.includes(k.message)) {
      fail(`${label} ${name}: the page says "${k.message}", kolvaro-replay "${r.stderr.trim()}"`);
    }
    // Run out: handed over with its last line, "Start again" offered.
    if (k.status === 2 && (!/has played .*"[^"]*"\)\. The program is yours/.test(k.line) ||
                           !r.stderr.includes(k.message) || k.again)) {
      fail(`${label} ${name}: a script that ran out says "${k.line}" (kolvaro-replay ` +
           `"${r.stderr.trim()}"), "Start again" ${k.again ? 'hidden' : 'shown'}`);
    }
    // (Lines end at a lone CR too, as the script host reads them.)
    if (name === 'cr-only' && !k.line.includes('line 3, "key Return")')) {
      fail(`${label} ${name}: the status line shows the last line as "${k.line}"`);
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

// A script the page cannot have whole, in time and within the cap (what
// kolvaro-replay reads, and with its words), is named under the screen and
// the program starts on the keyboard and mouse, as for a 404; one of
// exactly the cap plays. The time limits are shortened for the test
// through the tab's sessionStorage.
const kCap = 64 << 20;
function capScripts() {
  // Comment lines of 64 bytes after a shorter first one, then a key.
  const tail = Buffer.from('key Return\n');
  const rest = kCap - tail.length;
  const first = Buffer.from(`#${' '.repeat(rest % 64 - 2)}\n`);
  const lines = Buffer.alloc(rest - first.length, `#${' '.repeat(62)}\n`);
  const at = Buffer.concat([first, lines, tail]);
  if (at.length !== kCap) throw new Error(`the cap's script has ${at.length} bytes`);
  writeFileSync(path.join(site, 'scripts', 'at-cap.script'), at);
  writeFileSync(path.join(site, 'scripts', 'over-cap.script'), Buffer.concat([at, Buffer.from('\n')]));
}

async function stalledScripts(tab, label) {
  const server = await serveStalling(site);
  try {
    const tooLarge = /could not be fetched: too large: scripts are read up to 64 MiB\. /;
    // Each limit short only where the case is to meet it: the others stay
    // long enough for any machine (64 MiB to read, headers from here).
    const cases = [
      ['stall/hang.script', { headersMs: 1000 }, /could not be fetched: no answer within 1 s\. /],
      ['stall/trickle.script', { bodyMs: 2000 }, /could not be fetched: not all of it came within 2 s\. /],
      ['stall/claims.script', {}, tooLarge],
      ['stall/endless.script', {}, tooLarge],
      ['scripts/over-cap.script', {}, tooLarge],
    ];
    await tab.goto(server.url);
    await waitState(tab, 'running');
    for (const [name, limits, says] of cases) {
      await tab.eval((l) => sessionStorage.setItem('kolvaro-draw-fetch-limits', l),
                     JSON.stringify(limits));
      await tab.goto(`${server.url}?script=${name}`);
      await waitState(tab, 'running', kDiagramMs);
      const line = await tab.eval(() => document.getElementById('status').textContent);
      if (!says.test(line) || !/starts without it: the keyboard and the mouse/.test(line)) {
        fail(`${label} ${name}: the page says "${line}"`);
      }
    }
    const over = spawnSync(replay, [path.join(site, 'scripts', 'over-cap.script')], { encoding: 'utf8' });
    if (over.status !== 1 || !/: too large: scripts are read up to 64 MiB$/m.test(over.stderr)) {
      fail(`kolvaro-replay of a script past the cap: ${over.status} ${over.stderr}`);
    }
    // Exactly the cap: it plays, and hands over at the start-up query.
    await tab.eval(() => sessionStorage.removeItem('kolvaro-draw-fetch-limits'));
    await tab.goto(`${server.url}?script=scripts/at-cap.script`);
    await waitPlayed(tab);
    const k = await tab.eval(() => ({ state: window.kolvaro.state, box: document.getElementById('script').value }));
    if (k.state !== 'yours' || k.box !== '') fail(`${label}: a script of the cap: ${JSON.stringify(k)}`);
    const png = path.join(work, `${tab.engine}-at-cap.png`);
    const r = spawnSync(replay, [path.join(site, 'scripts', 'at-cap.script'), '-o', png],
                        { encoding: 'utf8' });
    if (r.status !== 2) fail(`kolvaro-replay of a script of the cap: ${r.status} ${r.stderr}`);
    await sameAsReplay(tab, png, `${label}: a script of the cap`, work);
  } finally {
    await server.stop();
  }
}

// Every scripted golden screen, drawn in the page; one whose script ends
// by "Ende:" hands over on the screen before that click.
async function goldenScreens(tab, url, label) {
  for (const name of goldenNames) {
    await tab.goto(`${url}?script=scripts/golden-${name}.script`);
    await waitPlayed(tab);
    const input = readFileSync(path.join(goldens, name, 'input.script'), 'utf8');
    const lesson = beforeEnde(input);
    const screen = lesson ? replayPng(lesson.played, `golden-${name}-before-ende`).png
      : path.join(goldens, name, 'screen.png');
    const n = differing(await canvasIndexes(tab), readPng(screen).indexes);
    if (n !== 0) fail(`${label} golden ${name}: the page differs from ${screen} in ${n} pixels`);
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
    const [name, , played, stop] = scripts[0];
    await replayInPage(tab, server.url, name, played, stop, label);
    await isolatedWorkers('a script online');

    await server.stop();
    await replayInPage(tab, server.url, name, played, stop, `${label} offline`);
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
    await tab.waitFor(async () => (await caches.keys()).join() === 'kolvaro-draw-next', null, kDiagramMs,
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

// Behind the service worker a stalled script is named as without it: the
// worker answers the page at the response's headers (keeping the script
// as it comes), never after the whole body, so a trickle is the page's
// body limit, not its headers' limit.
async function stalledBehindWorker(engine) {
  const label = `${engine} behind the service worker`;
  const browser = await launch(engine, { serviceWorkers: true });
  const copy = mkdtempSync(path.join(tmpdir(), 'kd-web-stall-'));
  let server = null;
  try {
    cpSync(site, copy, { recursive: true });
    server = await serveStalling(copy);
    const tab = await browser.tab({ width: 1300, height: 1010, serviceWorkers: true });
    await tab.goto(server.url);
    await waitState(tab, 'running');
    const k = await tab.eval(() => ({ variant: window.kolvaro.variant, why: window.kolvaro.why,
                                      controlled: !!navigator.serviceWorker.controller }));
    if (!k.controlled || k.variant !== 'workers') {
      fail(`${label}: the page runs ${k.variant} (${k.why}), controlled ${k.controlled}`);
    }
    for (const [name, limits, says] of [
      ['stall/trickle.script', { bodyMs: 2000 }, /could not be fetched: not all of it came within 2 s\. /],
      ['stall/hang.script', { headersMs: 1000 }, /could not be fetched: no answer within 1 s\. /],
    ]) {
      await tab.eval((l) => sessionStorage.setItem('kolvaro-draw-fetch-limits', l),
                     JSON.stringify(limits));
      await tab.goto(`${server.url}?script=${name}`);
      await waitState(tab, 'running', kDiagramMs);
      const line = await tab.eval(() => document.getElementById('status').textContent);
      if (!says.test(line)) fail(`${label} ${name}: the page says "${line}"`);
    }
    await tab.close();
    console.log(`web test ${label}: a stalled script is named in time, the program starts`);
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
      if (!on) await stalledScripts(tab, label);
      await tab.close();
    }
  } finally {
    await browser.close();
  }
  if (engine !== 'webkit') await staticHost(engine);
  if (engine !== 'webkit') await stalledBehindWorker(engine);
  console.log(`web test ${engine}: typical run, zoom, screenshot, Ende and restart, ` +
              `${scripts.length} scripts and ${goldenNames.length} golden screens by ?script=, ` +
              `with and without isolation (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
}

const ranOut = readFileSync(path.join(here, 'ran_out.script'), 'utf8');
// A script whose last line clicks "Ende:": what the page plays of it (the
// pointer goes there, the click does not come) and the line it stops before.
function beforeEnde(text) {
  const ende = 'click 567 407';
  const lines = text.split('\n');
  const last = lines.length - (lines[lines.length - 1] === '' ? 2 : 1);
  if (lines[last] !== ende) return null;
  lines[last] = 'move 567 407';
  return { played: lines.join('\n'), stop: { line: last + 1, text: ende } };
}
function committed(name, text) {
  const lesson = beforeEnde(text);
  return [name, text, lesson ? lesson.played : text, lesson ? lesson.stop : null];
}
const goldens = path.join(root, 'tests', 'golden');
const goldenNames = readdirSync(goldens).sort()
  .filter((name) => existsSync(path.join(goldens, name, 'input.script')));
// name, text, what the page plays of it, the line it stops before
const scripts = [
  committed('typical_run.script', readFileSync(path.join(root, 'examples', 'typical_run.script'), 'utf8')),
  committed('first_steps.script', readFileSync(path.join(root, 'examples', 'first_steps.script'), 'utf8')),
  committed('ran_out.script', ranOut),
];
if (!scripts[0][3] || !scripts[1][3]) fail('the example scripts no longer end by "Ende:"');
const site = mkdtempSync(path.join(tmpdir(), 'kd-web-site-'));
const servers = [];
// (staticHost copies the site with its scripts.)
try {
  cpSync(siteArg, site, { recursive: true });
  mkdirSync(path.join(site, 'scripts'), { recursive: true });
  for (const [name, text] of scripts) writeFileSync(path.join(site, 'scripts', name), text);
  capScripts();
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
