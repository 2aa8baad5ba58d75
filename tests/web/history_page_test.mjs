// Back and Forward in the page, in Chromium and Firefox: Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z and the "Back" / "Forward" buttons (which leave the focus on
// the screen) go to the checkpoints; the page's session, its back and
// forward where they came, replays in kolvaro-replay to the canvas; a Back
// before the first diagram says so. The session is kept in the browser's
// storage, and the next visit's "Continue" goes on from it.
//   node history_page_test.mjs SITE KOLVARO_REPLAY WORK
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { launch } from './engines.mjs';
import { fail, kDiagramMs, replayPng, sameAsReplay, withServedSite } from './page_check.mjs';

const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node history_page_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const work = path.resolve(workArg, 'history');
mkdirSync(work, { recursive: true });

async function ctrl(tab, key, shift = false) {
  const k = tab.page.keyboard;
  await k.down('Control');
  if (shift) await k.down('Shift');
  await k.press(key);
  if (shift) await k.up('Shift');
  await k.up('Control');
}

async function says(tab, pattern, what) {
  try {
    await tab.waitFor((p) => new RegExp(p).test(document.getElementById('status').textContent),
                      pattern.source, 30000, what);
  } catch (e) {
    fail(`${tab.engine}: ${what}: the line says "${await tab.eval(() =>
      document.getElementById('status').textContent)}"`);
  }
}

// The canvas against kolvaro-replay of the page's own session so far.
async function sameAsSession(tab, what) {
  const session = await tab.eval(() => window.kolvaroSessionScript());
  const r = replayPng(replay, work, session, `${tab.engine}-${what.replace(/\W+/g, '-')}`);
  if (r.status !== 2) fail(`${tab.engine}: ${what}: the session should replay and wait: ${r.stderr}`);
  await sameAsReplay(tab, r.png, `${tab.engine}: ${what}`, work);
  return r.png;
}

async function engineTest(engine, url) {
  const browser = await launch(engine);
  try {
    const tab = await browser.tab({ width: 1300, height: 1010 });
    await tab.goto(url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    const b = await tab.box('#screen');
    const at = async (x, y) => tab.move(b.x + (x + 0.5) * b.width / 640,
                                        b.y + (y + 0.5) * b.height / 480);
    await at(630, 470);
    await tab.press('Enter');
    await ctrl(tab, 'z');
    await says(tab, /nothing to go back to/, 'Back before the first diagram');
    for (const t of ['2.8', '4', '101', '1']) {
      await tab.type(t);
      await tab.press('Enter');
    }
    for (const k of ['Tab', 'Tab', 'Tab', 'Enter']) await tab.press(k);
    await tab.waitFor(() => window.kolvaro.timings.length === 1, null, kDiagramMs);
    const first = await sameAsSession(tab, 'the first diagram');
    await at(240, 400);
    await tab.down();
    await at(280, 200);
    await tab.up();
    // "Berechnen:" by Return: a button held over it would compute again for
    // as long as the page is slow to report its release.
    await tab.press('Enter');
    await tab.waitFor(() => window.kolvaro.timings.length === 2, null, kDiagramMs);
    const zoomed = await sameAsSession(tab, 'the zoomed diagram');

    await ctrl(tab, 'z');
    await says(tab, /Back: diagram 1 of 2/, 'Ctrl+Z');
    await sameAsReplay(tab, first, `${engine}: Ctrl+Z shows the first diagram`, work);
    await sameAsSession(tab, 'Ctrl+Z as recorded');
    await tab.click('#back');
    await says(tab, /nothing to go back to/, 'Back at the first diagram');
    if (await tab.eval(() => document.activeElement.id) !== 'screen') {
      fail(`${engine}: the Back button took the focus`);
    }
    await tab.click('#forward');
    await says(tab, /Forward: diagram 2 of 2/, 'the Forward button');
    await sameAsReplay(tab, zoomed, `${engine}: Forward shows the zoomed diagram`, work);
    await tab.click('#back');
    await says(tab, /Back: diagram 1 of 2/, 'the Back button');
    await ctrl(tab, 'z', true);
    await says(tab, /Forward: diagram 2 of 2/, 'Ctrl+Shift+Z');
    await ctrl(tab, 'z');
    await says(tab, /Back: diagram 1 of 2/, 'Ctrl+Z again');
    await ctrl(tab, 'y');
    await says(tab, /Forward: diagram 2 of 2/, 'Ctrl+Y');
    const last = await sameAsSession(tab, 'back and forward as recorded');
    const session = await tab.eval(() => window.kolvaroSessionScript());
    if (!/^back$/m.test(session) || !/^forward$/m.test(session)) {
      fail(`${engine}: the session lacks back or forward:\n${session}`);
    }
    if (/^key (Ctrl\+[zy]|26 |25 )/mi.test(session)) fail(`${engine}: Ctrl+Z reached the program`);

    // The next visit: "Continue" goes on from the kept session.
    await tab.reload();
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    await tab.waitFor(() => !document.getElementById('kept').hidden, null, 30000,
                      'the Continue offer');
    await tab.click('#continue');
    await says(tab, /Going on from the last visit's session/, 'Continue');
    await sameAsReplay(tab, last, `${engine}: Continue shows the last visit's screen`, work);
    // It goes on as the session did: Back reaches the first diagram.
    await tab.click('#back');
    await says(tab, /Back: diagram 1 of 2/, 'Back after Continue');
    await sameAsReplay(tab, first, `${engine}: Back after Continue`, work);
    const errors = tab.errors.filter((e) => !/^Failed to load resource/.test(e));
    if (errors.length) fail(`${engine}: console errors: ${errors.join(' | ')}`);
    await tab.close();
  } finally {
    await browser.close();
  }
  console.log(`history test ${engine}: Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, the buttons, Continue`);
}

// A browser that refuses the storage: the line says so once, and the page runs on.
async function refusedStorage(url) {
  const browser = await launch('chromium');
  try {
    const tab = await browser.tab({ width: 1300, height: 1010 });
    await tab.page.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined });
    });
    await tab.goto(url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    await tab.press('Enter');
    for (const t of ['2.8', '4', '101', '1']) {
      await tab.type(t);
      await tab.press('Enter');
    }
    for (const k of ['Tab', 'Tab', 'Tab', 'Enter']) await tab.press(k);
    await tab.waitFor(() => window.kolvaro.timings.length === 1, null, kDiagramMs);
    await says(tab, /^The session is not kept for the next visit: this browser offers no IndexedDB\. The program goes on\.$/,
               'refused storage');
    await tab.press('Enter');
    await tab.press('Escape');
    if (await tab.eval(() => window.kolvaro.state) !== 'running') fail('refused storage: the page stopped');
    await tab.close();
  } finally {
    await browser.close();
  }
  console.log('history test chromium: refused storage said, the page runs on');
}

await withServedSite(siteArg, async (url) => {
  const engines = (process.env.KD_WEB_ENGINES || 'chromium,firefox').split(',');
  for (const engine of engines) await engineTest(engine, url);
  if (engines.includes('chromium')) await refusedStorage(url);
});
setTimeout(() => process.exit(), 5000).unref();
