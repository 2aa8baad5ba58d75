// The page's workers, in Chromium and Firefox ESR with the isolation
// headers (WebKitGTK runs on one thread): an idle page holds none; the
// first diagram starts them and the next one reuses them; a restart while
// they are still starting (the first diagram's first moments) neither
// hangs the page nor spoils the next diagram. The page's Worker is counted
// by a script put before the page's own.
// KD_WEB_ENGINES=chromium picks engines.
//   node workers_test.mjs SITE
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './browser.mjs';
import { launch } from './engines.mjs';
import { canvasIndexes, differing, fail, kDiagramMs } from './page_check.mjs';
import { readPng } from './png.mjs';

const [siteArg] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node workers_test.mjs SITE');
  process.exit(1);
}
const golden = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'golden',
                            'typical_after_diagram');

// Counts the workers the page makes. With kolvaroRestartAtWorker set, the
// first one made also presses "Play" once more as soon as the page has its
// turn, and the messages of that run's workers wait until the next run has
// begun: none of them has begun when the restart stops the computation.
const kCounter = `<script>
window.kolvaroWorkers = 0;
window.kolvaroRestartAtWorker = false;
(() => {
  const Base = window.Worker;
  let heldRun = -1;
  const held = [];
  const release = () => {
    if (window.kolvaro.runs <= heldRun) return setTimeout(release, 10);
    heldRun = -1;
    for (const deliver of held.splice(0)) deliver();
  };
  window.Worker = class extends Base {
    constructor(...args) {
      super(...args);
      window.kolvaroWorkers += 1;
      if (window.kolvaroRestartAtWorker) {
        window.kolvaroRestartAtWorker = false;
        heldRun = window.kolvaro.runs;
        setTimeout(() => {
          document.getElementById('play').click();
          release();
        });
      }
      this.kolvaroHeld = heldRun >= 0 && window.kolvaro.runs === heldRun;
    }
    get onmessage() {
      return super.onmessage;
    }
    set onmessage(f) {
      super.onmessage = !this.kolvaroHeld || typeof f !== 'function' ? f : (e) => {
        if (heldRun >= 0) held.push(() => f.call(this, e));
        else f.call(this, e);
      };
    }
  };
})();
</script>
`;

async function workers(engine, url, screen) {
  const label = `${engine} workers`;
  const browser = await launch(engine);
  try {
    const tab = await browser.tab({ width: 1300, height: 1010 });
    await tab.goto(url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    const idle = await tab.eval(() => ({ variant: window.kolvaro.variant,
                                         made: window.kolvaroWorkers }));
    if (idle.variant !== 'workers') fail(`${label}: the page runs ${idle.variant}`);
    if (idle.made !== 0) fail(`${label}: the idle page has made ${idle.made} workers`);

    const script = readFileSync(path.join(golden, 'input.script'), 'utf8');
    // Plays the script by "Play" and waits for run `run` to end drawn.
    const play = async (run, restartAtWorker, what) => {
      await tab.eval(([text, restart]) => {
        document.getElementById('script').value = text;
        window.kolvaroRestartAtWorker = restart;
        document.getElementById('play').click();
      }, [script, restartAtWorker]);
      await tab.waitFor((n) => window.kolvaro.runs === n &&
                          ['ended', 'yours'].includes(window.kolvaro.state), run,
                        kDiagramMs, `${what} to end`);
      const n = differing(await canvasIndexes(tab), screen);
      if (n !== 0) fail(`${label}: ${what}: the canvas differs from the golden screen in ${n} pixels`);
      return tab.eval(() => window.kolvaroWorkers);
    };
    const first = await play(3, true, 'a diagram after a restart while its workers started');
    if (first < 1) fail(`${label}: the first diagram made no workers`);
    const next = await play(4, false, 'the next diagram');
    if (next !== first) fail(`${label}: the next diagram made ${next - first} more workers`);
    if (tab.errors.length) fail(`${label}: console errors: ${tab.errors.join(' | ')}`);
    await tab.close();
    console.log(`web test ${label}: none while idle; ${first} for the first diagram (one ` +
                'restart while they started), the same for the next');
  } finally {
    await browser.close();
  }
}

const site = mkdtempSync(path.join(tmpdir(), 'kd-web-workers-'));
let server = null;
try {
  cpSync(siteArg, site, { recursive: true });
  const index = path.join(site, 'index.html');
  const html = readFileSync(index, 'utf8');
  if (!html.includes('<script src=')) fail('index.html has no script to put the counter before');
  writeFileSync(index, html.replace('<script src=', `${kCounter}<script src=`));
  mkdirSync(path.join(site, 'scripts'), { recursive: true });
  const screen = readPng(path.join(golden, 'screen.png')).indexes;
  server = await serve(site, true);
  const engines = (process.env.KD_WEB_ENGINES || 'chromium,firefox').split(',')
    .filter((e) => e !== 'webkit');
  for (const engine of engines) await workers(engine, server.url, screen);
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  if (server) await server.stop();
  rmSync(site, { recursive: true, force: true });
  setTimeout(() => process.exit(), 5000).unref();
}
