// The web edition's speed in headless Chromium, beside the native program's
// in the same run: the time from "Berechnen:" to the diagram's last column
// for the typical run (r 2.8-4, resolution 500, accuracy 2) and for
// accuracy 4, on one thread (no isolation headers) and with workers.
// The page measures it itself (window.kolvaro.timings: from the pump that
// took the Return key to the pump after the last column); the native
// figures are diagram_bench's whole-diagram times for the same records.
//   node bench/web_bench.mjs SITE DIAGRAM_BENCH [--runs N]
import { spawnSync } from 'node:child_process';
import { launchChromium, serve } from '../tests/web/browser.mjs';

const [site, diagramBench, ...rest] = process.argv.slice(2);
if (!site || !diagramBench) {
  console.error('usage: node bench/web_bench.mjs SITE DIAGRAM_BENCH [--runs N]');
  process.exit(1);
}
const runs = rest[0] === '--runs' ? Number(rest[1]) : 3;
const cases = [{ level: 2, what: 'typical run' }, { level: 4, what: 'accuracy 4' }];

async function timeInPage(browser, url, level) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.kolvaro && window.kolvaro.state === 'running');
  const variant = await page.evaluate(() => window.kolvaro.variant);
  await page.keyboard.press('Enter');
  for (const t of ['2.8', '4', '500', String(level)]) {
    await page.keyboard.type(t);
    await page.keyboard.press('Enter');
  }
  for (const k of ['Tab', 'Tab', 'Tab', 'Enter']) await page.keyboard.press(k);
  await page.waitForFunction(() => window.kolvaro.timings.length > 0, null, { timeout: 600000 });
  const { ms, yielded } = await page.evaluate(() => ({ ms: window.kolvaro.timings[0],
                                                      yielded: window.kolvaro.yields[0] }));
  await page.close();
  return { variant, ms, yielded };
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

const browser = await launchChromium();
const servers = [await serve(site, false), await serve(site, true)];
const best = {};
try {
  for (const server of servers) {
    for (const c of cases) {
      for (let i = 0; i < runs; ++i) {
        const { variant, ms, yielded } = await timeInPage(browser, server.url, c.level);
        const key = `${variant}/${c.level}`;
        if (!(best[key]?.ms <= ms)) best[key] = { ms, yielded };
      }
    }
  }
} finally {
  for (const s of servers) s.stop();
  await browser.close().catch(() => {});
}
const native = nativeTimes();
const threads = await (async () => {
  const { availableParallelism } = await import('node:os');
  return availableParallelism();
})();
console.log(`best of ${runs}; ${threads} cores; native: ${native.kernel}`);
console.log('| diagram | web, one thread | web, workers | native, one core | native, all cores | web/native one | web/native all |');
console.log('|---|---|---|---|---|---|---|');
const s = (ms) => `${(ms / 1000).toFixed(3)} s`;
for (const c of cases) {
  const st = best[`single-thread/${c.level}`].ms, mt = best[`workers/${c.level}`].ms;
  const n = native.out[String(c.level)];
  console.log(`| ${c.what}, r 2.8-4, resolution 500, accuracy ${c.level} | ${s(st)} | ${s(mt)} | ` +
              `${s(n.one)} | ${s(n.all)} | ${(st / n.one).toFixed(1)}x | ${(mt / n.all).toFixed(1)}x |`);
}
console.log('\nThe browser\'s turns during each computation (frames shown, events taken; Asyncify unwinds and rewinds):');
for (const [key, { ms, yielded }] of Object.entries(best)) {
  console.log(`  ${key}: ${yielded.turns} turns, ${yielded.ms.toFixed(1)} ms of ${ms.toFixed(1)} ms ` +
              `(${(100 * yielded.ms / ms).toFixed(1)} %)`);
}
