// The CPU an idle web page takes: the whole headless Chromium (page,
// compositor, browser), 10 s waiting at the title for a key and 10 s in
// the idle menu after the query, one thread and with workers.
//   node bench/web_idle_cpu.mjs SITE
import { readdirSync, readFileSync } from 'node:fs';
import { launchChromium, serve } from '../tests/web/browser.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node bench/web_idle_cpu.mjs SITE');
  process.exit(1);
}

// CPU seconds of the Chromium processes playwright started after `since`.
function chromiumCpu(since) {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('chromium') || !cmd.includes('playwright')) continue;
      const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      if (Number(f[19]) / 100 < since) continue;  // started before this run
      ticks += Number(f[11]) + Number(f[12]);
    } catch {
      // the process has gone
    }
  }
  return ticks / 100;
}

const since = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) - 1;
const browser = await launchChromium();
try {
  for (const isolated of [false, true]) {
    const server = await serve(site, isolated);
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.kolvaro && window.kolvaro.state === 'running');
    await page.waitForTimeout(1000);
    let t = chromiumCpu(since);
    await page.waitForTimeout(10000);
    const title = chromiumCpu(since) - t;
    await page.keyboard.press('Enter');
    for (const v of ['2.8', '4', '500', '2']) {
      await page.keyboard.type(v);
      await page.keyboard.press('Enter');
    }
    await page.mouse.move(100, 100);
    await page.waitForTimeout(2000);
    t = chromiumCpu(since);
    await page.waitForTimeout(10000);
    const menu = chromiumCpu(since) - t;
    const variant = await page.evaluate(() => window.kolvaro.variant);
    console.log(`${variant}: ${(title * 1000).toFixed(0)} ms CPU in 10 s at the title, ` +
                `${(menu * 1000).toFixed(0)} ms in 10 s in the idle menu`);
    await page.close();
    server.stop();
  }
} finally {
  await browser.close();
}
