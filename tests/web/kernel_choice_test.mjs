// Which module the page loads, in Chromium, Firefox ESR and WebKitGTK: the
// fused kernel (kolvaro-web[-mt]-relaxed) where the engine takes relaxed
// SIMD and fuses its multiply-add, else the plain one; the status line says
// which, and why. With relaxed SIMD refused (as WebKit refuses it) and with
// an unfused multiply-add (both forced by ?kernel-check=), every scripted
// golden screen is drawn on the plain kernel pixel for pixel, on one thread
// and on workers; with the fused module cut short, the page runs the plain
// one. KD_WEB_ENGINES=chromium,firefox picks engines.
//   node kernel_choice_test.mjs SITE
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './browser.mjs';
import { kEngines, launch } from './engines.mjs';
import { canvasIndexes, differing, fail, kDiagramMs, replayPng } from './page_check.mjs';
import { readPng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay) {
  console.error('usage: node kernel_choice_test.mjs SITE KOLVARO_REPLAY [WORK]');
  process.exit(1);
}
const goldens = path.join(root, 'tests', 'golden');
const goldenNames = readdirSync(goldens).sort()
  .filter((name) => existsSync(path.join(goldens, name, 'input.script')));
// The screen each golden script leaves in the page: its own, or, for one
// whose last line clicks "Ende:", the screen before that click, where the
// page hands over (kolvaro-replay of the script without the click).
const work = workArg || mkdtempSync(path.join(tmpdir(), 'kd-kernel-choice-'));
mkdirSync(work, { recursive: true });
const expected = new Map(goldenNames.map((name) => {
  const lines = readFileSync(path.join(goldens, name, 'input.script'), 'utf8').split('\n');
  const last = lines.length - (lines[lines.length - 1] === '' ? 2 : 1);
  if (lines[last] !== 'click 567 407') return [name, path.join(goldens, name, 'screen.png')];
  lines[last] = 'move 567 407';
  const made = replayPng(replay, work, lines.join('\n'), `kernel-choice-${name}-before-ende`);
  if (made.status !== 2) fail(`kolvaro-replay of ${name} before its Ende: ${made.stderr}`);
  return [name, made.png];
}));

// What the page chose, what it says, and which modules it fetched.
async function pageKernel(tab, label) {
  try {
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state !== 'loading' &&
                            window.kolvaroKernel, null, 60000, 'the page to start');
  } catch (e) {
    const line = await tab.eval(() => document.getElementById('status').textContent).catch(() => '');
    fail(`${label}: ${e.message}; the page says "${line}"`);
  }
  return tab.eval(() => ({
    fused: window.kolvaroKernel.fused,
    why: window.kolvaroKernel.why,
    variant: window.kolvaro.variant,
    line: document.getElementById('status').textContent,
    modules: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)
      .filter((p) => p.endsWith('.wasm')).map((p) => p.slice(p.lastIndexOf('/') + 1)),
  }));
}

function expectKernel(k, fused, variant, label, { line = true } = {}) {
  const module = `kolvaro-web${variant === 'workers' ? '-mt' : ''}${fused ? '-relaxed' : ''}.wasm`;
  if (k.fused !== fused) fail(`${label}: fused is ${k.fused} (${k.why}), expected ${fused}`);
  if (k.variant !== variant) fail(`${label}: the page runs ${k.variant}, expected ${variant}`);
  if (k.modules.length !== 1 || k.modules[0] !== module) {
    fail(`${label}: the page fetched ${k.modules.join(', ') || 'no module'}, expected ${module}`);
  }
  const says = fused ? 'the fused multiply-add kernel' : 'no fused multiply-add';
  if (line && (!k.line.includes(says) || !k.line.includes(k.why))) {
    fail(`${label}: the status line "${k.line}" does not say "${says}" and "${k.why}"`);
  }
}

async function engineTests(engine, servers) {
  const t0 = Date.now();
  const browser = await launch(engine);
  try {
    const tab = await browser.tab({ width: 1300, height: 1010 });
    // The engine's own choice: WebKitGTK refuses relaxed SIMD, the others
    // take it and fuse on this machine's CPUs (x86-64 with FMA, ARM64).
    for (const [server, isolated] of [[servers.plain, false], [servers.isolated, true]]) {
      const label = `${engine} ${isolated ? 'isolated' : 'plain'}`;
      await tab.goto(server.url);
      const workers = isolated && engine !== 'webkit';
      expectKernel(await pageKernel(tab, label), engine !== 'webkit',
                   workers ? 'workers' : 'single-thread', label);
    }
    for (const check of ['refused', 'unfused']) {
      for (const [server, isolated] of [[servers.plain, false], [servers.isolated, true]]) {
        const workers = isolated && engine !== 'webkit';
        if (isolated && !workers) continue;  // the same page as without isolation
        const variant = workers ? 'workers' : 'single-thread';
        const mode = `${engine} ${isolated ? 'isolated' : 'plain'} kernel-check=${check}`;
        await tab.goto(`${server.url}?kernel-check=${check}`);
        expectKernel(await pageKernel(tab, mode), false, variant, mode);
        for (const name of goldenNames) {
          const label = `${mode} ${name}`;
          await tab.goto(`${server.url}?script=scripts/golden-${name}.script&kernel-check=${check}`);
          // (A script's end takes the status line.)
          expectKernel(await pageKernel(tab, label), false, variant, label, { line: false });
          // Played: ended by the program, or handed over where it waits.
          await tab.waitFor(() => ['ended', 'yours'].includes(window.kolvaro.state), null,
                            kDiagramMs, `${label}: the script to play`);
          const n = differing(await canvasIndexes(tab), readPng(expected.get(name)).indexes);
          if (n !== 0) fail(`${label}: the page differs from ${expected.get(name)} in ${n} pixels`);
          if (tab.errors.length) fail(`${label}: console errors: ${tab.errors.join(' | ')}`);
        }
      }
    }
    // A fused module cut short in transit passes the checks and fails to
    // compile: the page runs the plain module of the same build instead,
    // says so, and draws the same screen.
    if (engine !== 'webkit') {
      for (const [server, variant] of [[servers.cut, 'single-thread'],
                                        [servers.cutIsolated, 'workers']]) {
        const name = goldenNames[0];
        const label = `${engine} ${variant} with its fused module cut short, ${name}`;
        await tab.goto(`${server.url}?script=scripts/golden-${name}.script`);
        const k = await pageKernel(tab, label);
        const build = `kolvaro-web${variant === 'workers' ? '-mt' : ''}`;
        if (k.fused || !k.why.includes(`${build}-relaxed.wasm`)) {
          fail(`${label}: fused ${k.fused}, why "${k.why}"`);
        }
        if (k.variant !== variant) fail(`${label}: the page runs ${k.variant}`);
        if (!k.modules.includes(`${build}.wasm`)) fail(`${label}: fetched ${k.modules.join(', ')}`);
        await tab.waitFor(() => ['ended', 'yours'].includes(window.kolvaro.state), null,
                          kDiagramMs, `${label}: the script to play`);
        const n = differing(await canvasIndexes(tab), readPng(expected.get(name)).indexes);
        if (n !== 0) fail(`${label}: the page differs from ${expected.get(name)} in ${n} pixels`);
        const line = await tab.eval(() => document.getElementById('status').textContent);
        await tab.goto(server.url);
        const fresh = await pageKernel(tab, label);
        if (!fresh.line.includes('no fused multiply-add') || !fresh.line.includes(k.why)) {
          fail(`${label}: the status line "${fresh.line}" (after the script: "${line}")`);
        }
      }
    }
    await tab.close();
  } finally {
    await browser.close();
  }
  console.log(`kernel choice test ${engine}: its own choice, and ${goldenNames.length} golden ` +
              `screens on the plain kernel with relaxed SIMD refused and unfused ` +
              `(${((Date.now() - t0) / 1000).toFixed(1)} s)`);
}

const site = mkdtempSync(path.join(tmpdir(), 'kd-web-site-'));
const servers = {};
const cleanUp = [site];
try {
  cpSync(siteArg, site, { recursive: true });
  mkdirSync(path.join(site, 'scripts'), { recursive: true });
  for (const name of goldenNames) {
    writeFileSync(path.join(site, 'scripts', `golden-${name}.script`),
                  readFileSync(path.join(goldens, name, 'input.script')));
  }
  servers.plain = await serve(site, false);
  servers.isolated = await serve(site, true);
  // The same site with both fused modules cut to their first half.
  const cut = mkdtempSync(path.join(tmpdir(), 'kd-web-site-cut-'));
  cleanUp.push(cut);
  cpSync(site, cut, { recursive: true });
  for (const build of ['kolvaro-web', 'kolvaro-web-mt']) {
    const wasm = path.join(cut, `${build}-relaxed.wasm`);
    const bytes = readFileSync(wasm);
    writeFileSync(wasm, bytes.subarray(0, bytes.length >> 1));
  }
  servers.cut = await serve(cut, false);
  servers.cutIsolated = await serve(cut, true);
  const engines = (process.env.KD_WEB_ENGINES || kEngines.join(',')).split(',');
  for (const engine of engines) await engineTests(engine, servers);
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  for (const s of Object.values(servers)) s.stop();
  for (const folder of cleanUp) rmSync(folder, { recursive: true, force: true });
  setTimeout(() => process.exit(), 5000).unref();
}
