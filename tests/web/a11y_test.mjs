// The page for screen readers and the keyboard, in Chromium and Firefox
// ESR: axe-core (run in the page) finds no violation of the WCAG 2.1 A and
// AA rules in the page's own controls, with every panel open and the keys
// shown; and the live region beside the screen says, from the program's
// own texts, what the screen shows: the title box, the start-up query and
// the digits typed, "Falsche Eingabe", the panel's values, the highlighted
// menu button, a diagram drawn, and the readout once the pointer rests.
//   node a11y_test.mjs SITE KOLVARO_REPLAY WORK
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { launch } from './engines.mjs';
import { fail, withServedSite } from './page_check.mjs';

const [siteArg] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node a11y_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const kRules = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

async function axe(tab, what) {
  await tab.eval((src) => { (0, eval)(src); }, axeSource);
  const violations = await tab.eval(async (tags) => {
    const r = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return r.violations.map((v) => `${v.id} (${v.help}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, kRules);
  if (violations.length) fail(`${tab.engine}, ${what}: axe-core finds ${violations.join('; ')}`);
}

// Everything the live region has said, line by line (a screen reader
// reads each change; a later one may follow before the test looks).
function listen(tab) {
  return tab.eval(() => {
    window.kolvaroHeard = [];
    const region = document.getElementById('said');
    const note = () => {
      for (const p of region.querySelectorAll('p')) window.kolvaroHeard.push(p.textContent);
    };
    note();
    new MutationObserver(note).observe(region, { childList: true, subtree: true, characterData: true });
  });
}

async function hear(tab, pattern, what) {
  try {
    await tab.waitFor((p) => window.kolvaroHeard.some((e) => new RegExp(p).test(e)),
                      pattern.source, 30000);
  } catch {
    const heard = await tab.eval(() => window.kolvaroHeard.slice(-12).join(' | '));
    fail(`${tab.engine}, ${what}: the live region said "${heard}", not ${pattern}`);
  }
}

async function engineTest(engine, url) {
  const browser = await launch(engine);
  try {
    const tab = await browser.tab({ width: 1300, height: 1010 });
    await tab.goto(url);
    await tab.waitFor(() => window.kolvaro && window.kolvaro.state === 'running');
    const region = await tab.eval(() => {
      const r = document.getElementById('said');
      return { live: r.getAttribute('aria-live'), inStage: r.parentElement.id === 'stage' };
    });
    if (region.live !== 'polite' || !region.inStage) fail(`${engine}: no live region beside the screen`);
    await listen(tab);
    await hear(tab, /^Kolvaro-Draw 1\.0$/, 'the title box');
    await axe(tab, 'the page as it opens');

    await tab.press('Enter');
    await hear(tab, /^Startwert \(1-4\):$/, 'the start-up query');
    await tab.type('2.8');
    await hear(tab, /^Startwert \(1-4\): 2\.8$/, 'the digits typed');
    await tab.press('Enter');
    await tab.type('5');
    await tab.press('Enter');
    await hear(tab, /^Falsche Eingabe$/, 'an end value out of range');
    for (const v of ['4', '500', '2']) {
      await tab.type(v);
      await tab.press('Enter');
    }
    await hear(tab, /^Genauigkeit: 2$/, 'the panel after the start-up query');
    await hear(tab, /^Endwert: 4$/, 'the panel after the start-up query');
    await hear(tab, /^Highlighted: Start-Endwert:$/, 'the menu as it starts');
    await tab.press('Tab');
    await hear(tab, /^Highlighted: Auflösung:$/, 'Tab in the menu');
    await tab.press('Tab');
    await tab.press('Tab');
    await hear(tab, /^Highlighted: Berechnen:$/, 'Tab in the menu');
    await tab.press('Enter');
    await hear(tab, /^The diagram is drawn\.$/, 'a diagram');

    // The pointer over the diagram, then resting: r and x under it.
    const box = await tab.box('#screen');
    const at = (x, y) => tab.move(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480);
    for (const [x, y] of [[100, 350], [150, 300], [200, 250], [250, 220], [300, 200]]) await at(x, y);
    await hear(tab, /^x: 3\.49\d*$/, 'the pointer at rest');
    await hear(tab, /^y: 0\.66\d*$/, 'the pointer at rest');
    // Not on every move: while the pointer moves, what it makes the screen
    // say waits until it rests, and only the last of it is said.
    const meanwhile = await tab.eval(() => {
      const region = document.getElementById('said');
      const before = region.textContent;
      window.kolvaroLive.said('x: 1.000000');
      window.kolvaroLive.said('x: 2.000000');
      return region.textContent === before;
    });
    if (!meanwhile) fail(`${engine}: the live region follows every move of the pointer`);
    await hear(tab, /^x: 2\.000000$/, 'the pointer at rest after moving');
    if (await tab.eval(() => window.kolvaroHeard.includes('x: 1.000000'))) {
      fail(`${engine}: the live region said a readout the pointer only passed`);
    }

    // Every control of the page at once: the keys, the panels open.
    await tab.click('#keys-toggle');
    for (const s of ['#share summary', '#replay summary', '#help summary']) await tab.click(s);
    await axe(tab, 'the page with its keys and panels');
    await tab.close();
    console.log(`web test a11y ${engine}: no WCAG 2.1 A or AA violation; the live region reads ` +
                'the query, the digits, the error, the panel, the highlight, the diagram, the readout');
  } finally {
    await browser.close();
  }
}

await withServedSite(siteArg, async (url) => {
  for (const engine of (process.env.KD_WEB_ENGINES || 'chromium,firefox').split(',')) {
    if (engine !== 'webkit') await engineTest(engine, url);
  }
});
setTimeout(() => process.exit(), 5000).unref();
