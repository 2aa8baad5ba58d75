// The page on the devices people use, in Chromium: a telephone (390 x 844,
// three device pixels a CSS pixel), a tablet (820 x 1180, two) and a
// desktop (1366 x 768, one), and the narrowest page, 320 px. The screen
// fills its room, at a whole factor where one fills it, else sharply
// (every program pixel a block of whole device pixels, nearest-neighbour),
// never under one device pixel a program pixel, the canvas itself 640 x
// 480; the page does not jump while it starts; every control is a finger's
// size on a touch screen; the help fits and never shrinks the screen; the
// line under the screen says how to begin. The README's first steps and
// the English help are on the telephone's page, and the first steps, done
// with taps, give kolvaro-replay's screens.
//   node fit_test.mjs SITE KOLVARO_REPLAY WORK
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  fail, kDiagramMs, playwrightView, replayPng, sameAsReplay, waitScriptPlayed, waitState, watchConsole,
  withSite,
} from './page_check.mjs';
import { decodePngRgba, indexesOfRgba, readPng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node fit_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const work = path.resolve(workArg, 'fit');
mkdirSync(work, { recursive: true });
const golden = 'typical_after_diagram';
const screen = readPng(path.join(root, 'tests', 'golden', golden, 'screen.png')).indexes;

// The layout shifts the page makes by itself (none after input counts), from load on.
const kCountShifts = `
  window.kolvaroShift = 0;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (!e.hadRecentInput) window.kolvaroShift += e.value;
  }).observe({ type: 'layout-shift', buffered: true });`;

function wholeStep(dpr) {
  for (let m = 1; m <= 64; ++m) if (Math.abs(m * dpr - Math.round(m * dpr)) < 1e-6) return m;
  return 1;
}

async function open(browser, url, { width, height, dpr, touch = false, script = null }) {
  const context = await browser.newContext({
    viewport: { width, height }, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch,
  });
  await context.addInitScript(kCountShifts);
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(script ? `${url}?script=scripts/${script}` : url);
  if (script) await waitScriptPlayed(page, kDiagramMs);
  else await waitState(page, 'running', kDiagramMs);
  return { context, page, errors };
}

// The screen's box, the room the page leaves it, and what lies around it.
function measure(page) {
  return page.evaluate(() => {
    const box = (el) => el.getBoundingClientRect().toJSON();
    const c = document.getElementById('screen');
    const keys = document.getElementById('keys');
    const under = (keys.hidden ? 0 : keys.offsetHeight) + document.querySelector('footer').offsetHeight +
                  document.getElementById('begin').offsetHeight;
    // The status line's room is kept from the start; a longer message
    // makes the page longer, it does not shrink the screen.
    const status = document.getElementById('status');
    const grown = Math.max(0, status.offsetHeight - parseFloat(getComputedStyle(status).minHeight));
    return {
      canvas: box(c), backing: [c.width, c.height], crisp: getComputedStyle(c).imageRendering,
      view: [document.documentElement.clientWidth, innerHeight], under: under - grown,
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
    };
  });
}

// The screen at whole device pixels and its aspect; a whole factor where
// one fills nine tenths of the room, else sharp scaling that fills it to a
// step; never below one device pixel a program pixel. Returns the device
// pixels per program pixel.
function checkSize(m, dpr, what) {
  const { canvas: c } = m;
  const deviceW = c.width * dpr, deviceH = c.height * dpr;
  if (m.backing.join() !== '640,480') fail(`${what}: the canvas holds ${m.backing.join(' x ')} pixels`);
  if (m.crisp !== 'pixelated') fail(`${what}: the canvas is drawn ${m.crisp}`);
  for (const v of [c.x * dpr, c.y * dpr, deviceW, deviceH]) {
    if (Math.abs(v - Math.round(v)) > 0.05) fail(`${what}: the canvas is off whole device pixels: ${JSON.stringify(c)}`);
  }
  if (Math.abs(deviceW * 3 - deviceH * 4) > 0.1) fail(`${what}: the screen is ${deviceW} x ${deviceH} device pixels`);
  const scale = Math.round(deviceW) / 640;
  if (scale < 1) fail(`${what}: ${scale} device pixels a program pixel`);
  const roomW = m.view[0], roomH = m.view[1] - m.under;
  const fill = Math.min(roomW * dpr / 640, roomH * dpr / 480);
  const whole = Math.floor(fill);
  const step = wholeStep(dpr);
  if (whole >= 1 && whole >= 0.9 * fill) {
    if (scale !== whole) fail(`${what}: ${scale} device pixels a program pixel where ${whole} fills the room`);
  } else if (fill >= 1 && c.width < roomW - 4 * step && c.height < roomH - 3 * step) {
    fail(`${what}: the screen is ${c.width} x ${c.height} CSS px in a room of ${roomW} x ${roomH}`);
  }
  return scale;
}

// The page's screenshot shows the program's screen, each device pixel the
// program pixel under its middle (where the middle falls on a border,
// either): exact blocks at a whole factor, blocks differing by one at most
// otherwise.
async function checkPixels(page, dpr, what) {
  const box = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  const shot = decodePngRgba(await page.screenshot(), what);
  const left = Math.round(box.x * dpr), top = Math.round(box.y * dpr);
  const w = Math.round(box.width * dpr), h = Math.round(box.height * dpr);
  const pixels = indexesOfRgba(shot.rgba.slice(0), shot.width, shot.height, what, true);
  const under = (d, size, of) => {
    const v = (d + 0.5) * of / size, k = Math.round(v);
    return Math.abs(v - k) < 1e-9 ? [k - 1, k] : [Math.floor(v)];
  };
  const columns = Array.from({ length: w }, (_, x) => under(x, w, 640));
  let n = 0;
  for (let y = 0; y < h; ++y) {
    const rows = under(y, h, 480);
    for (let x = 0; x < w; ++x) {
      const got = pixels[(top + y) * shot.width + left + x];
      if (!rows.some((sy) => columns[x].some((sx) => screen[sy * 640 + sx] === got))) ++n;
    }
  }
  if (n !== 0) {
    await page.screenshot({ path: path.join(work, `${what.replace(/\W+/g, '-')}.png`) });
    fail(`${what}: the page shows the screen wrong in ${n} of ${w * h} device pixels`);
  }
}

// Every control the page shows, with the panels open, a finger's size.
async function checkTargets(page, what) {
  for (const s of ['#share summary', '#replay summary', '#help summary']) await page.click(s);
  await page.click('#copy-link');
  await page.waitForTimeout(100);
  const small = await page.evaluate(() =>
    [...document.querySelectorAll('button, summary, input, textarea, select, a[href]')]
      .filter((el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden')
      .map((el) => ({ name: el.id || el.dataset.key || el.textContent.trim(), ...el.getBoundingClientRect().toJSON() }))
      .filter((r) => r.width < 44 || r.height < 44));
  if (small.length) {
    fail(`${what}: controls under 44 x 44 CSS px: ${small.map((r) => `${r.name} ${r.width} x ${r.height}`).join(', ')}`);
  }
  for (const s of ['#share summary', '#replay summary', '#help summary']) await page.click(s);
}

// The help open: inside the page's width, beside the screen or under it,
// and the screen as it was.
async function checkHelp(page, before, what) {
  await page.click('#help summary');
  await page.waitForTimeout(100);
  const got = await page.evaluate(() => ({
    help: document.querySelector('#help .help-text').getBoundingClientRect().toJSON(),
    canvas: document.getElementById('screen').getBoundingClientRect().toJSON(),
    scrollW: document.documentElement.scrollWidth, viewW: document.documentElement.clientWidth,
    wide: [...document.querySelectorAll('#help .help-text *')].some((el) =>
      el.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5),
  }));
  if (got.help.left < 0 || got.help.right > got.viewW + 0.5 || got.scrollW > got.viewW || got.wide) {
    fail(`${what}: the help is ${got.help.left} to ${got.help.right} in a page ${got.viewW} wide`);
  }
  if (Math.abs(got.canvas.width - before.canvas.width) > 0.01) {
    fail(`${what}: the help shrinks the screen from ${before.canvas.width} to ${got.canvas.width} CSS px`);
  }
  const overlaps = got.help.left < got.canvas.right && got.help.right > got.canvas.left &&
                   got.help.top < got.canvas.bottom && got.help.bottom > got.canvas.top;
  if (overlaps) fail(`${what}: the help lies over the screen`);
  await page.click('#help summary');
}

// The line under the screen says how to begin, outside the screen, while
// the title box waits.
async function checkBegin(page, touch, what) {
  const got = await page.evaluate(() => {
    const b = document.getElementById('begin');
    return { text: b.textContent, shown: b.checkVisibility({ visibilityProperty: true }),
             top: b.getBoundingClientRect().top,
             bottom: document.getElementById('screen').getBoundingClientRect().bottom,
             description: document.querySelector('meta[name="description"]')?.content || '' };
  });
  const want = touch ? 'press any key, or tap Return below' : 'press any key';
  const line = got.text.replace(/\s+/g, ' ');
  if (!got.shown || !line.includes(want) || got.top < got.bottom - 0.5) {
    fail(`${what}: under the screen the page says "${line}" (shown ${got.shown}, at ${got.top}, the screen ends at ${got.bottom})`);
  }
  if (got.description.length < 50) fail(`${what}: the page's description is "${got.description}"`);
}

const kDevices = [
  { what: 'telephone', width: 390, height: 844, dpr: 3, touch: true },
  { what: 'tablet', width: 820, height: 1180, dpr: 2, touch: true },
  { what: 'desktop', width: 1366, height: 768, dpr: 1, touch: false },
  { what: 'narrowest', width: 320, height: 568, dpr: 2, touch: true },
];

async function devices(browser, url) {
  for (const d of kDevices) {
    const what = `${d.what} ${d.width} x ${d.height} at ${d.dpr}`;
    const { context, page, errors } = await open(browser, url, d);
    // Everything the page does by itself while it starts.
    await page.waitForTimeout(1000);
    const shift = await page.evaluate(() => window.kolvaroShift);
    if (!(shift < 0.1)) fail(`${what}: the page jumps while it starts (layout shift ${shift})`);
    const m = await measure(page);
    const scale = checkSize(m, d.dpr, what);
    // (At 320 x 568 the keys and the screen at one device pixel a pixel are
    // taller than the page: it scrolls there, but never sideways.)
    if (m.scroll[0] > m.view[0] || (m.scroll[1] > m.view[1] && d.what !== 'narrowest')) {
      fail(`${what}: the page scrolls: ${m.scroll} in a view of ${m.view}`);
    }
    await checkBegin(page, d.touch, what);
    if (d.touch) await checkTargets(page, what);
    await checkHelp(page, m, what);
    // The status line wraps, however long its message.
    const wraps = await page.evaluate(() => {
      const s = document.getElementById('status');
      s.textContent = 'A long message. '.repeat(30);
      return s.scrollWidth <= s.clientWidth && s.getBoundingClientRect().height > 40;
    });
    if (!wraps) fail(`${what}: a long status line does not wrap`);
    if (errors.length) fail(`${what}: console errors: ${errors.join(' | ')}`);
    await context.close();
    // The screen's picture as the device shows it.
    const shown = await open(browser, url, { ...d, script: `golden-${golden}.script` });
    await checkPixels(shown.page, d.dpr, what);
    await shown.context.close();
    console.log(`web test fit ${what}: the screen ${m.canvas.width} x ${m.canvas.height} CSS px ` +
                `(${scale.toFixed(3)} device pixels a pixel), layout shift ${shift.toFixed(4)}`);
  }
}

// At every device pixel ratio, in a room a whole factor fills and in one
// it does not: whole factors where they fit, sharp scaling elsewhere, the
// picture exact either way; a smaller window changes the size at once.
async function pixelRatios(browser, url) {
  const viewports = [{ width: 1300, height: 1100 }, { width: 500, height: 400 }, { width: 700, height: 600 }];
  const kinds = new Set();
  for (const dpr of [1, 1.25, 1.5, 1.75, 2, 2.25, 3]) {
    // (A small window holds the screen from 1.5 device pixels a CSS pixel.)
    for (const v of viewports.filter((v) => v.width * dpr >= 750)) {
      const what = `ratio ${dpr}, ${v.width} x ${v.height}`;
      const { context, page } = await open(browser, url, { ...v, dpr, script: `golden-${golden}.script` });
      const scale = checkSize(await measure(page), dpr, what);
      kinds.add(Number.isInteger(scale) ? 'whole' : 'sharp');
      await checkPixels(page, dpr, what);
      if (dpr === 1 && v === viewports[0]) {
        await page.setViewportSize({ width: 700, height: 700 });
        await page.waitForFunction(() => document.getElementById('screen').style.width === '640px',
                                   null, { timeout: 5000 });
      }
      await context.close();
    }
  }
  if (kinds.size !== 2) fail(`the ratios gave only ${[...kinds]} scaling`);
  console.log('web test pixel ratios: the page shows the screen exactly at 1 to 3 device pixels a ' +
              'CSS pixel, whole factors where they fit, sharp scaling elsewhere');
}

// Plain text of a Markdown paragraph, as tools/web_help.py shows it.
function plain(markdown) {
  return markdown.replace(/\[([^\]]+)\]\([^)]*\)/g, '$1').replace(/[`*]/g, '').replace(/\s+/g, ' ').trim();
}

// The README's first steps and the help, on the telephone's page, and the
// first steps done there with taps and a finger: the texts the steps name
// come up in the live region, the screens are kolvaro-replay's.
async function firstSteps(browser, url) {
  const readme = readFileSync(path.join(root, 'README.md'), 'utf8');
  const steps = readme.split('\n## First steps\n')[1].split('\n## ')[0];
  const help = readFileSync(path.join(root, 'docs', 'HELP.md'), 'utf8').split('\n## ').slice(1).join('\n## ');
  const paragraphs = (text) => text.split(/\n\s*\n|\n(?=\d+\. |- )/).map(plain)
    .filter((p) => p.length > 0 && !p.startsWith('|') && !p.startsWith('#'));
  const { context, page, errors } = await open(browser, url, kDevices[0]);
  const shown = (await page.evaluate(() => document.querySelector('#help .help-text').textContent))
    .replace(/\s+/g, ' ').replace(/, below/g, '');
  for (const p of [...paragraphs(steps), ...paragraphs(help)]) {
    const words = p.replace(/^(\d+\.|-) /, '');
    const head = words.split('\n')[0].slice(0, 60);
    if (!shown.includes(head)) fail(`telephone: the page's help lacks "${head}"`);
  }
  const cdp = await context.newCDPSession(page);
  let script = '';
  const said = () => page.evaluate(() =>
    [...document.querySelectorAll('#said p')].map((p) => p.textContent).join(' | '));
  const hear = async (text, step) => {
    try {
      await page.waitForFunction((t) => [...document.querySelectorAll('#said p')]
        .some((p) => p.textContent.includes(t)), text, { timeout: 30000 });
    } catch {
      fail(`telephone, first steps ${step}: the live region says "${await said()}", not "${text}"`);
    }
  };
  const key = async (name) => {
    const b = await page.locator(`#keys button[data-key="${name}"]`).boundingBox();
    await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
    script += `key ${name}\n`;
  };
  const at = async (x, y) => {
    const r = await page.locator('#screen').boundingBox();
    return { x: r.x + (x + 0.5) * r.width / 640, y: r.y + (y + 0.5) * r.height / 480 };
  };
  const tap = async (x, y) => {
    const p = await at(x, y);
    await page.touchscreen.tap(p.x, p.y);
    script += `move ${x} ${y}\npress left\nrelease left\n`;
  };
  const type = async (text) => { for (const c of text) await key(c); };
  // 1: the title box waits for Return.
  await key('Return');
  // 2: the start-up query, a value out of range answered, then the classic picture.
  await hear('Startwert (1-4):', 2);
  await type('5');
  await key('Return');
  await hear('Falsche Eingabe', 2);
  for (const v of ['2.8', '4', '500', '2']) {
    await type(v);
    await key('Return');
  }
  await hear('Genauigkeit: 2', 2);
  // 3: a tap on "Berechnen:".
  await tap(567, 357);
  await hear('The diagram is drawn.', 3);
  let r = replayPng(replay, work, script, 'first-steps-diagram');
  await sameAsReplay(playwrightView(page), r.png, 'telephone: first steps, the diagram', work);
  // 5: a finger drawn over a region, then "Berechnen:".
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [await at(435, 400)]);
  await touch('touchMove', [await at(452, 100)]);
  await hear('Zoomen', 5);
  await touch('touchEnd', []);
  script += 'move 435 400\npress left\nmove 452 100\nrelease left\n';
  await hear('Startwert: 3.', 5);
  await tap(567, 357);
  await hear('The diagram is drawn.', 5);
  r = replayPng(replay, work, script, 'first-steps-zoom');
  if (r.status !== 2) fail(`replay should wait for more input: ${r.stderr}`);
  await sameAsReplay(playwrightView(page), r.png, 'telephone: first steps, the zoom', work);
  // 6: "Hilfe:" shows the German help page.
  await tap(567, 382);
  await hear('Tastaturbelegung', 6);
  if (errors.length) fail(`telephone: console errors: ${errors.join(' | ')}`);
  await context.close();
  console.log('web test first steps: the README\'s steps and the help are on a telephone\'s page; ' +
              'done with taps, they give the texts they name and kolvaro-replay\'s screens');
}

await withSite(siteArg, async (browser, url, site) => {
  mkdirSync(path.join(site, 'scripts'), { recursive: true });
  writeFileSync(path.join(site, 'scripts', `golden-${golden}.script`),
                readFileSync(path.join(root, 'tests', 'golden', golden, 'input.script')));
  await devices(browser, url);
  await firstSteps(browser, url);
  await pixelRatios(browser, url);
});
