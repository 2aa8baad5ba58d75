// Back and Forward in the page for a session of 20 level-4 diagrams, with
// workers (the isolation headers) and on one thread, in Chromium and
// Firefox ESR: the time from a click on "Back" or "Forward" to the line
// that names the diagram reached (the program waiting for input at that
// checkpoint, the diagrams plotted again from the cache), measured in the
// page itself.
//   node bench/web_history_bench.mjs SITE [--engines LIST] [--steps N]
import { serve } from '../tests/web/browser.mjs';
import { launch } from '../tests/web/engines.mjs';

const [site, ...rest] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web_history_bench.mjs SITE [--engines LIST] [--steps N]');
  process.exit(1);
}
const option = (name, fallback) => {
  const i = rest.indexOf(name);
  return i >= 0 ? rest[i + 1] : fallback;
};
const engines = option('--engines', 'chromium,firefox').split(',');
const steps = Number(option('--steps', 10));

async function session(tab, url) {
  await tab.goto(url);
  await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
  const variant = await tab.eval(() => window.kolvaro.variant);
  const b = await tab.box('#screen');
  const at = (x, y) => tab.move(b.x + (x + 0.5) * b.width / 640, b.y + (y + 0.5) * b.height / 480);
  await at(630, 470);
  await tab.press('Enter');
  for (const t of ['2.8', '4', '500', '4']) {
    await tab.type(t);
    await tab.press('Enter');
  }
  const t0 = Date.now();
  for (let i = 0; i < 20; ++i) {
    if (i > 0) {
      // "Start-Endwert:": a range a little further right each time.
      await at(567, 282);
      await tab.down();
      await tab.up();
      await tab.type((2.8 + i * 0.01).toFixed(2));
      await tab.press('Enter');
      await tab.type('4');
      await tab.press('Enter');
    }
    await at(567, 357);
    await tab.down();
    await tab.up();
    await tab.waitFor((n) => window.kolvaro.timings.length >= n, i + 1, 600000);
  }
  return { variant, computed: (Date.now() - t0) / 1000 };
}

// One step by its button, timed in the page up to the line naming its diagram.
async function step(tab, id) {
  return tab.eval((button) => new Promise((resolve) => {
    const line = document.getElementById('status');
    const t0 = performance.now();
    const done = new MutationObserver(() => {
      if (/^(Back|Forward): diagram \d+ of \d+/.test(line.textContent)) {
        done.disconnect();
        resolve(performance.now() - t0);
      }
    });
    done.observe(line, { childList: true, characterData: true, subtree: true });
    document.getElementById(button).click();
  }), id);
}

const servers = { 'one thread': await serve(site, false), workers: await serve(site, true) };
try {
  for (const engine of engines) {
    const browser = await launch(engine);
    try {
      for (const [mode, server] of Object.entries(servers)) {
        const tab = await browser.tab({ width: 1300, height: 1010 });
        const s = await session(tab, server.url);
        const times = [];
        for (let i = 0; i < steps; ++i) times.push(await step(tab, 'back'));
        for (let i = 0; i < steps; ++i) times.push(await step(tab, 'forward'));
        times.sort((a, b) => a - b);
        const sec = (ms) => `${(ms / 1000).toFixed(3)} s`;
        console.log(`${engine}, ${mode} (${s.variant}): 20 level-4 diagrams computed in ` +
                    `${s.computed.toFixed(1)} s; ${times.length} steps: fastest ` +
                    `${sec(times[0])}, median ${sec(times[times.length >> 1])}, slowest ` +
                    `${sec(times[times.length - 1])}`);
        await tab.close();
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  for (const s of Object.values(servers)) await s.stop();
  setTimeout(() => process.exit(), 5000).unref();
}
