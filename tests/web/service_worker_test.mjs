// The site on a static host that sends no headers of its own (Python's
// file server), through its service worker, in Chromium and Firefox ESR
// (WebKitGTK's MiniBrowser runs no service worker over plain HTTP):
//   - a new version deployed where the last one was: the first visit
//     online, in a new tab, shows the new one, though the browser's HTTP
//     cache holds the old files as fresh (a year old, so fresh for weeks
//     by the heuristic of a host that sends no Cache-Control);
//   - a site that lacks a file of the workers build (its .wasm, its
//     workers' script): the page starts on one thread at once, naming the
//     missing file, on the first visit, the next and offline, where the
//     worker has kept the rest.
// KD_WEB_ENGINES=chromium picks engines.
//   node service_worker_test.mjs SITE
import {
  cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serveStatic } from './browser.mjs';
import { launch } from './engines.mjs';
import { fail } from './page_check.mjs';

const [siteArg] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node service_worker_test.mjs SITE');
  process.exit(1);
}

function copySite(name) {
  const copy = mkdtempSync(path.join(tmpdir(), `kd-web-${name}-`));
  cpSync(siteArg, copy, { recursive: true });
  return copy;
}

function touchAll(folder, when) {
  for (const name of readdirSync(folder)) utimesSync(path.join(folder, name), when, when);
}

// The site as tools/web_site.sh would make it of other files: another
// version in its worker, and a title of its own.
function deploy(folder, version, title) {
  const sw = path.join(folder, 'sw.js');
  writeFileSync(sw, readFileSync(sw, 'utf8')
    .replace(/^const kSite = \{ version: '[^']*'/m, `const kSite = { version: '${version}'`));
  const index = path.join(folder, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace(/<title>[^<]*<\/title>/,
                                                            `<title>${title}</title>`));
}

// Another tab of the same browser profile, so the same service worker.
async function newTab(tab) {
  const page = tab.engine === 'chromium' ? await tab.page.context().newPage()
                                         : await tab.page.browser().newPage();
  return {
    page,
    eval: (fn, arg) => page.evaluate(fn, arg),
    async running(what) {
      const running = () => window.kolvaro && window.kolvaro.state === 'running';
      // (playwright takes an argument before the options, puppeteer none.)
      await (tab.engine === 'chromium' ? page.waitForFunction(running, null, { timeout: 60000 })
                                       : page.waitForFunction(running, { timeout: 60000 }))
        .catch(async (e) => {
          const line = await page.evaluate(() => document.getElementById('status').textContent)
            .catch(() => '');
          fail(`${what}: ${e.message}; the page says "${line}"`);
        });
    },
  };
}

async function page(tab) {
  return tab.eval(() => ({ title: document.title, variant: window.kolvaro.variant,
                           why: window.kolvaro.why, runs: window.kolvaro.runs,
                           line: document.getElementById('status').textContent }));
}

async function newVersion(engine) {
  const label = `${engine} a new version`;
  const folder = copySite('deploy');
  const browser = await launch(engine, { serviceWorkers: true });
  let server = null;
  try {
    deploy(folder, 'A', 'Version A');
    touchAll(folder, new Date(Date.now() - 365 * 86400000));
    server = await serveStatic(folder);
    const tab = await browser.tab({ width: 1300, height: 1010, serviceWorkers: true });
    await tab.goto(server.url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running' &&
                            !!navigator.serviceWorker.controller, null, 60000, 'version A running');
    if ((await page(tab)).title !== 'Version A') fail(`${label}: the first visit is not A`);
    // Seen once more, so every file is in the HTTP cache as the worker got it.
    await tab.goto(server.url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');

    deploy(folder, 'B', 'Version B');
    touchAll(folder, new Date());
    const b = await newTab(tab);
    await b.page.goto(server.url);
    await b.running(label);
    const got = await page(b);
    if (got.title !== 'Version B') {
      fail(`${label}: the first visit after the deploy shows "${got.title}", not "Version B"`);
    }
    await b.page.close();
    await tab.close();
    console.log(`web test ${label}: the first visit online shows the version deployed`);
  } finally {
    if (server) await server.stop();
    await browser.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

// A site without one of the workers build's files (its .wasm, or its
// workers' script, which is needed only at the first diagram). The .wasm
// goes from both of the build's modules, the plain kernel's and the fused
// one's, so whichever the engine chooses is the one missing.
async function missingFile(engine, gone) {
  const missing = gone[0];
  const label = `${engine} without ${gone.join(' and ')}`;
  const folder = copySite('missing');
  for (const name of gone) rmSync(path.join(folder, name));
  const browser = await launch(engine, { serviceWorkers: true });
  let server = null;
  const says = async (tab, what, reason) => {
    const got = await page(tab);
    if (got.variant !== 'single-thread' || !gone.some((name) => got.why.includes(name)) ||
        !reason.test(got.why) ||
        !got.line.includes(got.why) || got.runs !== 1) {
      fail(`${label}, ${what}: the page runs ${got.variant}, run ${got.runs}, and says "${got.line}"`);
    }
  };
  try {
    server = await serveStatic(folder);
    const tab = await browser.tab({ width: 1300, height: 1010, serviceWorkers: true });
    await tab.goto(server.url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running', null, 60000,
                      'the page running');
    await says(tab, 'the first visit', /HTTP 404/);
    // The worker kept the rest of the site.
    await tab.waitFor(() => !!navigator.serviceWorker.controller, null, 30000, 'the worker active');
    const files = ['./', 'kolvaro.js', 'kolvaro-web.js', 'kolvaro-web.wasm', ...gone];
    const kept = await tab.eval(async (names) => Promise.all(names.map(async (name) =>
      (await caches.match(new URL(name, location.href).href)) !== undefined)), files);
    const want = ['true', 'true', 'true', 'true', ...gone.map(() => 'false')].join();
    if (kept.join() !== want) fail(`${label}: the cache holds ${kept}`);
    const again = await newTab(tab);
    await again.page.goto(server.url);
    await again.running(`${label}, the next visit`);
    await says(again, 'the next visit', /HTTP 404/);
    await again.page.close();
    const url = server.url;
    await server.stop();
    server = null;
    const offline = await newTab(tab);
    await offline.page.goto(url);
    await offline.running(`${label}, offline`);
    await says(offline, 'offline', /cannot be fetched/);
    await offline.page.close();
    await tab.close();
    console.log(`web test ${label}: one thread at once, the file named; the rest kept offline`);
  } finally {
    if (server) await server.stop();
    await browser.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

try {
  const engines = (process.env.KD_WEB_ENGINES || 'chromium,firefox').split(',')
    .filter((e) => e !== 'webkit');
  for (const engine of engines) {
    await newVersion(engine);
    // (Emscripten from 3.1.58 makes no workers' script of its own.)
    const cases = [['kolvaro-web-mt.wasm', 'kolvaro-web-mt-relaxed.wasm'],
      ['kolvaro-web-mt.worker.js']];
    for (const gone of cases.map((c) => c.filter((name) => existsSync(path.join(siteArg, name))))
      .filter((c) => c.length > 0)) {
      await missingFile(engine, gone);
    }
  }
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  setTimeout(() => process.exit(), 5000).unref();
}
