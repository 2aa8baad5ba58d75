// Measures the longest link each engine opens: the page's address with
// "#script=" and N base64url characters, opened as a link is (the
// driver's navigation), found by bisection. Not a test: its figures are
// the limit the page and kolvaro-replay --link warn at (src/bin/script_link.h).
//   node tests/web/link_limit.mjs SITE   (KD_WEB_ENGINES picks engines)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve } from './browser.mjs';
import { kEngines, launch } from './engines.mjs';

const folder = mkdtempSync(path.join(tmpdir(), 'kd-link-limit-'));
writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>limit</title>');
const server = await serve(folder, false);
const base = `${server.url}#script=`;
const digits = (n) => 'AZaz09-_'.repeat(Math.ceil(n / 8)).slice(0, n);

async function opens(browser, n) {
  const tab = await browser.tab({ width: 800, height: 600 });
  try {
    await tab.goto('about:blank');
    await Promise.race([tab.goto(base + digits(n)).catch(() => {}),
                        new Promise((resolve) => setTimeout(resolve, 60000))]);
    const got = await tab.eval(() => (document.title === 'limit' ? location.hash.length : -1))
      .catch(() => -1);
    return got === n + '#script='.length;
  } finally {
    await tab.close();
  }
}

try {
  for (const engine of (process.env.KD_WEB_ENGINES || kEngines.join(',')).split(',')) {
    const browser = await launch(engine);
    try {
      let good = 1 << 10, bad = 1 << 26;
      if (!(await opens(browser, good))) throw new Error(`${engine}: not even ${good} characters`);
      if (await opens(browser, bad)) {
        console.log(`${engine}: opens links of ${base.length + bad} characters and more`);
        continue;
      }
      while (bad - good > 1) {
        const mid = Math.floor((good + bad) / 2);
        if (await opens(browser, mid)) good = mid; else bad = mid;
      }
      console.log(`${engine}: the longest link it opens has ${base.length + good} characters ` +
                  `(${server.url.length} of them the page's address)`);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
  rmSync(folder, { recursive: true, force: true });
  setTimeout(() => process.exit(), 2000).unref();
}
