// The page on a telephone without a keyboard: Chromium emulating a
// 390 x 844 touch screen at three device pixels a CSS pixel. The
// on-screen keys are there at once, big enough for a finger, and the
// screen and the keys fit without scrolling; the typical run and a zoom
// are made with taps and a finger drag alone, and the canvas is what
// kolvaro-replay shows for the same input. One finger is the mouse: a
// second during a drag is no part of it, and a key tapped while a finger
// holds the button reaches the program. (The workers build: the other
// page tests run the one-thread build.)
//   node touch_test.mjs SITE KOLVARO_REPLAY WORK
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fail, playwrightView, replayPng, sameAsReplay, waitState, watchConsole, withSite,
} from './page_check.mjs';

const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node touch_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const work = path.resolve(workArg, 'touch');
mkdirSync(work, { recursive: true });

const kNames = ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', 'Backspace', 'Shift+Tab',
  'Tab', 'Return'];

async function fits(page) {
  const got = await page.evaluate(() => {
    const box = (el) => el.getBoundingClientRect().toJSON();
    return {
      keys: [...document.querySelectorAll('#keys button')].map((b) => ({
        name: b.dataset.key, tabIndex: b.tabIndex, ...box(b),
      })),
      canvas: box(document.getElementById('screen')),
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      view: [innerWidth, innerHeight],
    };
  });
  const names = got.keys.map((k) => k.name);
  if (names.sort().join() !== [...kNames].sort().join()) fail(`the keys are ${names.join(' ')}`);
  const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= got.view[0] + 0.01 &&
                        b.bottom <= got.view[1] + 0.01;
  for (const k of got.keys) {
    if (k.width < 44 || k.height < 44) fail(`key ${k.name} is ${k.width} x ${k.height} CSS px`);
    if (k.tabIndex !== -1) fail(`key ${k.name} is in the Tab order`);
    if (!inside(k)) fail(`key ${k.name} is off the screen: ${JSON.stringify(k)}`);
  }
  if (!inside(got.canvas)) fail(`the canvas is off the screen: ${JSON.stringify(got.canvas)}`);
  if (got.scroll[0] > got.view[0] || got.scroll[1] > got.view[1]) {
    fail(`the page scrolls: ${got.scroll} in a view of ${got.view}`);
  }
}

// Taps and drags, and the same input as script lines for kolvaro-replay.
class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.script = '';
  }
  async key(name) {
    const b = await this.page.locator(`#keys button[data-key="${name}"]`).boundingBox();
    await this.page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
    this.script += `key ${name}\n`;
  }
  async keys(...names) {
    for (const n of names) await this.key(n);
  }
  // The CSS point at the middle of screen pixel (x, y).
  async at(x, y) {
    const r = await this.page.locator('#screen').boundingBox();
    return { x: r.x + (x + 0.5) * r.width / 640, y: r.y + (y + 0.5) * r.height / 480 };
  }
  async tap(x, y) {
    const p = await this.at(x, y);
    await this.page.touchscreen.tap(p.x, p.y);
    this.script += `move ${x} ${y}\npress left\nrelease left\n`;
  }
  touch(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
  async drag(from, to) {
    await this.touch('touchStart', [await this.at(...from)]);
    await this.touch('touchMove', [await this.at(...to)]);
    await this.touch('touchEnd', []);
    this.script += `move ${from[0]} ${from[1]}\npress left\nmove ${to[0]} ${to[1]}\n` +
                   'release left\n';
  }
  // A drag from, over mid, to, while a second finger lands on the screen
  // at other, moves, stays after the first lifts and moves on: only the
  // first is the mouse.
  async dragWithSecond(from, mid, to, other) {
    const one = async (x, y) => ({ ...(await this.at(x, y)), id: 1 });
    const two = async (x, y) => ({ ...(await this.at(x, y)), id: 2 });
    await this.touch('touchStart', [await one(...from)]);
    await this.touch('touchMove', [await one(...mid)]);
    await this.touch('touchStart', [await one(...mid), await two(...other)]);
    await this.touch('touchMove', [await one(...mid), await two(other[0] + 40, other[1] - 60)]);
    await this.touch('touchMove', [await one(...to), await two(other[0] + 40, other[1] - 60)]);
    await this.touch('touchEnd', [await two(other[0] + 40, other[1] - 60)]);
    await this.touch('touchMove', [await two(other[0] - 30, other[1] + 20)]);
    await this.touch('touchEnd', []);
    this.script += `move ${from[0]} ${from[1]}\npress left\nmove ${mid[0]} ${mid[1]}\n` +
                   `move ${to[0]} ${to[1]}\nrelease left\n`;
  }
  // A drag the browser takes over (the touches cancelled) while a second
  // finger is down: the button is let go where the first finger was.
  async dragCancelled(from, to, other) {
    const one = async (x, y) => ({ ...(await this.at(x, y)), id: 1 });
    const two = async (x, y) => ({ ...(await this.at(x, y)), id: 2 });
    await this.touch('touchStart', [await one(...from)]);
    await this.touch('touchMove', [await one(...to)]);
    await this.touch('touchStart', [await one(...to), await two(...other)]);
    await this.touch('touchMove', [await one(...to), await two(other[0] + 30, other[1] + 30)]);
    await this.touch('touchCancel', []);
    this.script += `move ${from[0]} ${from[1]}\npress left\nmove ${to[0]} ${to[1]}\n` +
                   'release left\n';
  }
  // A finger held on the screen at (x, y) while another taps key name.
  async keyWhileHeld([x, y], name) {
    const b = await this.page.locator(`#keys button[data-key="${name}"]`).boundingBox();
    const held = { ...(await this.at(x, y)), id: 1 };
    const key = { x: b.x + b.width / 2, y: b.y + b.height / 2, id: 2 };
    await this.touch('touchStart', [held]);
    await this.touch('touchStart', [held, key]);
    await this.touch('touchEnd', [held]);
    await this.touch('touchEnd', []);
    this.script += `move ${x} ${y}\npress left\nkey ${name}\nrelease left\n`;
  }
}

await withSite(siteArg, async (browser, url) => {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3,
  });
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(url);
  await waitState(page, 'running');
  const variant = await page.evaluate(() => window.kolvaro.variant);
  if (variant !== 'workers') fail(`the page runs ${variant}`);
  if (await page.locator('#keys').isHidden()) fail('a touch screen shows no keys at first');
  await fits(page);

  const f = new Finger(page, await context.newCDPSession(page));
  const check = async (what) => {
    const r = replayPng(replay, work, f.script, what);
    if (r.status !== 2) fail(`replay should wait for more input: ${r.stderr}`);
    await sameAsReplay(playwrightView(page), r.png, `touch: ${what}`, work);
  };
  // A mistyped digit taken back, and Shift+Tab on the way to "Berechnen:";
  // a key tapped while another finger holds the mouse's button.
  await f.keys('Return');
  await f.keyWhileHeld([200, 300], '2');
  await f.keys('.', '8', '8', 'Backspace', 'Return', '4', 'Return');
  await f.keys('5', '0', '0', 'Return', '2', 'Return');
  await f.keys('Tab', 'Tab', 'Tab', 'Shift+Tab', 'Tab', 'Return');
  await check('typical');
  await f.drag([435, 400], [452, 100]);
  await f.tap(567, 357);
  await check('zoom');
  // A second finger during a drag is no part of it.
  await f.dragWithSecond([100, 420], [160, 300], [180, 150], [400, 380]);
  await f.tap(567, 357);
  await check('zoom with two fingers');
  await f.dragCancelled([300, 400], [350, 120], [60, 300]);
  await f.tap(567, 357);
  await check('zoom cancelled with two fingers');
  // The keys left the focus on the screen.
  if (!(await page.evaluate(() => document.activeElement.id === 'screen'))) {
    fail('after the keys the focus is not on the screen');
  }
  await fits(page);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
  console.log('web test touch: the keys fit a telephone; taps and a drag give replay\'s screens');
}, { isolated: true });
