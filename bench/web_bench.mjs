// The web edition's speed in Chromium, Firefox ESR and WebKitGTK, beside the
// native program's in the same run: the time from "Berechnen:" to the
// diagram's last column for the typical run (r 2.8-4, resolution 500,
// accuracy 2) and for accuracy 4, on one thread (no isolation headers) and
// with workers (the headers; WebKitGTK has no shared memory, so one thread
// there too), and accuracy 4 from a static host that sends no headers
// (python3 -m http.server, workers through the site's service worker).
// The page measures it itself (window.kolvaro.timings: from the pump that
// took the Return key to the pump after the last column); the native
// figures are diagram_bench's whole-diagram times for the same records.
//   node bench/web_bench.mjs SITE DIAGRAM_BENCH [--runs N] [--engines LIST]
// With --second, only this: in one page with workers, the first diagram
// (accuracy 4) and a second one played after it, the threads and resident
// memory of the browser (this process's descendants) idle after the load
// and after both, and the same with N idle tabs of the page (20 unless told).
//   node bench/web_bench.mjs SITE --second [--runs N] [--tabs N] [--engines LIST]
// Each figure names the module the page ran (the fused kernel's or the
// plain one, web/kernel_choice.js; a site from before the choice has only
// the plain one).
// (KD_MULTIARCH names the multiarch folder the MiniBrowser is in.)
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { serve, serveStatic } from '../tests/web/browser.mjs';
import { kEngines, launch } from '../tests/web/engines.mjs';

const [site, diagramBench, ...rest] = process.argv.slice(2);
if (!site || !diagramBench) {
  console.error('usage: node bench/web_bench.mjs SITE DIAGRAM_BENCH [--runs N] [--engines LIST]\n' +
                '       node bench/web_bench.mjs SITE --second [--runs N] [--engines LIST]');
  process.exit(1);
}
if (diagramBench === '--second') rest.unshift('--second');
const option = (name, fallback) => {
  const i = rest.indexOf(name);
  return i >= 0 ? rest[i + 1] : fallback;
};
const runs = Number(option('--runs', 3));
const engines = option('--engines', kEngines.join(',')).split(',');
const cases = [{ level: 2, what: 'typical run, accuracy 2' }, { level: 4, what: 'accuracy 4' }];

async function timeInPage(tab, url, level) {
  if (url) await tab.goto(url);
  await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
  const variant = await tab.eval(() => window.kolvaro.variant);
  await tab.press('Enter');
  for (const t of ['2.8', '4', '500', String(level)]) {
    await tab.type(t);
    await tab.press('Enter');
  }
  for (const k of ['Tab', 'Tab', 'Tab', 'Enter']) await tab.press(k);
  await tab.waitFor(() => window.kolvaro.timings.length > 0, null, 600000);
  const { ms, yielded, module } = await tab.eval(() => ({
    ms: window.kolvaro.timings[0],
    yielded: window.kolvaro.yields[0],
    module: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)
      .filter((p) => p.endsWith('.wasm')).map((p) => p.slice(p.lastIndexOf('/') + 1)).join('+'),
  }));
  return { variant, ms, yielded, module };
}

// The threads and the resident memory (MB, shared pages counted in each
// process) of every process started below this one (the browsers).
function belowUs() {
  const parent = new Map(), use = new Map();
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)?.[1] ?? 0);
      parent.set(Number(pid), field('PPid'));
      use.set(Number(pid), { threads: field('Threads'), kb: field('VmRSS') });
    } catch {
      // gone meanwhile
    }
  }
  const below = (pid) => {
    for (let p = parent.get(pid); p; p = parent.get(p)) if (p === process.pid) return true;
    return false;
  };
  const sum = { threads: 0, mb: 0 };
  for (const [pid, u] of use) {
    if (!below(pid)) continue;
    sum.threads += u.threads;
    sum.mb += u.kb / 1024;
  }
  sum.mb = Math.round(sum.mb);
  return sum;
}

const kSecondScript = ['key Return', 'type 2.8', 'key Return', 'type 4', 'key Return', 'type 500',
  'key Return', 'type 4', 'key Return', 'key Tab', 'key Tab', 'key Tab', 'key Return', ''].join('\n');

// One page: the first diagram by keys, the same diagram again played by
// the page's "Play" (the same module, its workers kept).
async function firstAndSecond(engine, url) {
  const browser = await launch(engine);
  try {
    const tab = await browser.tab({ width: 1300, height: 1010 });
    await tab.goto(url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const idle = belowUs();
    const first = await timeInPage(tab, null, 4);
    await tab.eval((text) => {
      document.getElementById('script').value = text;
      document.getElementById('play').click();
    }, kSecondScript);
    await tab.waitFor(() => window.kolvaro.timings.length > 1, null, 600000);
    const second = await tab.eval(() => window.kolvaro.timings[1]);
    const after = belowUs();
    await tab.close();
    return { variant: first.variant, first: first.ms, second, idle, after };
  } finally {
    await browser.close();
  }
}

// The browser's threads and memory with `count` idle tabs of the page.
async function idleTabs(engine, url, count) {
  const browser = await launch(engine);
  try {
    for (let i = 0; i < count; ++i) {
      const tab = await browser.tab({ width: 1300, height: 1010 });
      await tab.goto(url);
      await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    }
    await new Promise((resolve) => setTimeout(resolve, 3000));
    return belowUs();
  } finally {
    await browser.close();
  }
}

if (rest.includes('--second')) {
  const server = await serve(site, true);
  try {
    const tabs = Number(option('--tabs', 20));
    for (const engine of engines.filter((e) => e !== 'webkit')) {
      const use = await idleTabs(engine, server.url, tabs);
      console.log(`${engine}, ${tabs} idle tabs with the isolation headers: the browser has ` +
                  `${use.threads} threads, ${use.mb} MB resident`);
    }
    console.log(`one page with the isolation headers, accuracy 4, best of ${runs}:`);
    for (const engine of engines) {
      const all = [];
      for (let i = 0; i < runs; ++i) all.push(await firstAndSecond(engine, server.url));
      const best = (key) => Math.min(...all.map((r) => r[key]));
      console.log(`  ${engine} (${all[0].variant}): first diagram ${(best('first') / 1000).toFixed(3)} s, ` +
                  `second ${(best('second') / 1000).toFixed(3)} s; the browser's threads ` +
                  `(and MB resident): ${all.map((r) => `${r.idle.threads} (${r.idle.mb})`).join(', ')} ` +
                  `idle after the load; ${all.map((r) => `${r.after.threads} (${r.after.mb})`).join(', ')} ` +
                  'after the diagrams');
    }
  } finally {
    await server.stop();
  }
  process.exit(0);
}

// diagram_bench's rows for r 2.8-4: seconds on all cores and on one.
function nativeTimes() {
  const r = spawnSync(diagramBench, ['--no-reference'], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${diagramBench} failed: ${r.stderr}`);
  const lines = r.stdout.split('\n');
  // Columns: r, level, steps, "all s", "all st/s", spread, "one s", ...
  const header = lines.find((l) => l.startsWith('r ')).trim().split(/\s+/);
  if (header.slice(3, 5).join(' ') !== 'all s' || header.slice(8, 10).join(' ') !== 'one s') {
    throw new Error(`diagram_bench's columns changed: ${header.join(' ')}`);
  }
  const out = {};
  for (const l of lines) {
    const f = l.trim().split(/\s+/);
    if (f[0] !== '2.8-4.0') continue;
    out[f[1]] = { all: Number(f[3]) * 1000, one: Number(f[6]) * 1000 };
  }
  return { out, kernel: lines[0] };
}

const servers = { plain: await serve(site, false), isolated: await serve(site, true),
                  static: await serveStatic(site) };
// best[engine][mode/level] = { ms, yielded, variant }
const best = {};
const keep = (engine, key, r) => {
  best[engine] ??= {};
  if (!(best[engine][key]?.ms <= r.ms)) best[engine][key] = r;
};
try {
  for (const engine of engines) {
    const browser = await launch(engine);
    try {
      const tab = await browser.tab({ width: 1300, height: 1010 });
      for (const mode of ['plain', 'isolated']) {
        for (const c of cases) {
          for (let i = 0; i < runs; ++i) {
            keep(engine, `${mode}/${c.level}`, await timeInPage(tab, servers[mode].url, c.level));
          }
        }
      }
      await tab.close();
    } finally {
      await browser.close();
    }
    if (engine === 'webkit') continue;
    const withWorker = await launch(engine, { serviceWorkers: true });
    try {
      const tab = await withWorker.tab({ width: 1300, height: 1010, serviceWorkers: true });
      for (let i = 0; i < runs; ++i) {
        keep(engine, 'static/4', await timeInPage(tab, servers.static.url, 4));
      }
      await tab.close();
    } finally {
      await withWorker.close();
    }
  }
} finally {
  for (const s of Object.values(servers)) await s.stop();
}
const native = nativeTimes();
const { availableParallelism } = await import('node:os');
console.log(`best of ${runs}; ${availableParallelism()} cores; native: ${native.kernel}`);
console.log('| diagram (r 2.8-4, resolution 500) | engine | web, one thread | web, workers | ' +
            'native, one core | native, all cores | web/native, one | web/native, all |');
console.log('|---|---|---|---|---|---|---|---|');
const sec = (ms) => `${(ms / 1000).toFixed(3)} s`;
const kernel = (r) => (r.module.includes('-relaxed') ? 'fused' : 'plain');
for (const c of cases) {
  const n = native.out[String(c.level)];
  for (const engine of engines) {
    const st = best[engine][`plain/${c.level}`], mt = best[engine][`isolated/${c.level}`];
    const workers = mt.variant === 'workers';
    console.log(`| ${c.what} | ${engine} | ${sec(st.ms)} ${kernel(st)} | ` +
                `${workers ? sec(mt.ms) : `(one thread) ${sec(mt.ms)}`} ${kernel(mt)} | ${sec(n.one)} | ` +
                `${sec(n.all)} | ${(st.ms / n.one).toFixed(1)}x | ` +
                `${workers ? `${(mt.ms / n.all).toFixed(1)}x` : '-'} |`);
  }
}
console.log('\nThe module each engine ran (one thread; workers; static host):');
for (const engine of engines) {
  const ran = (key) => best[engine][key]?.module || '-';
  console.log(`  ${engine}: ${ran('plain/4')}; ${ran('isolated/4')}; ${ran('static/4')}`);
}
console.log('\nAccuracy 4 from a static host (python3 -m http.server, no headers; the service worker\'s):');
for (const engine of engines) {
  const r = best[engine]['static/4'];
  if (r) console.log(`  ${engine}: ${sec(r.ms)} on ${r.variant}, ${r.module}`);
}
console.log('\nThe browser\'s turns during each computation (frames shown, events taken; Asyncify unwinds and rewinds):');
for (const engine of engines) {
  for (const [key, { ms, yielded }] of Object.entries(best[engine])) {
    console.log(`  ${engine} ${key}: ${yielded.turns} turns, ${yielded.ms.toFixed(1)} ms of ` +
                `${ms.toFixed(1)} ms (${(100 * yielded.ms / ms).toFixed(1)} %)`);
  }
}
