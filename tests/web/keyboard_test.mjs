// The page with a keyboard: Escape leaves the screen without reaching the
// program, Shift+Tab comes back; after the page's own buttons (clicked or
// pressed) the focus is on the screen again, so Return after "Screenshot"
// is the program's. On a desktop the on-screen keys wait for the "Keys"
// button and then serve a mouse as a finger. The English help beside the
// screen is README's "First steps" and docs/HELP.md, escaped.
//   node keyboard_test.mjs SITE KOLVARO_REPLAY WORK
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  fail, playwrightView, replayPng, sameAsReplay, waitState, watchConsole, withSite,
} from './page_check.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node keyboard_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const work = path.resolve(workArg, 'keyboard');
mkdirSync(work, { recursive: true });

const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);

async function keyboard(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1300, height: 1010 },
                                             acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  let downloads = 0;
  page.on('download', () => { downloads += 1; });
  await page.goto(url);
  await waitState(page, 'running');
  let script = '';
  const same = async (what) => {
    const r = replayPng(replay, work, script, what);
    if (r.status !== 2) fail(`${what}: replay should wait for more input: ${r.stderr}`);
    await sameAsReplay(playwrightView(page), r.png, `keyboard: ${what}`, work);
  };
  if ((await focused(page)) !== 'screen') fail('the screen has no focus at first');
  // The browser's shortcuts stay the browser's; the program's keys are kept from it.
  await page.evaluate(() => {
    window.kept = [];
    window.addEventListener('keydown', (e) => window.kept.push(`${e.key}:${e.defaultPrevented}`));
  });
  for (const k of ['Control+KeyF', 'Alt+KeyD', 'Shift']) await page.keyboard.press(k);
  const kept = (await page.evaluate(() => window.kept)).join(' ');
  if (kept !== 'Control:false f:false Alt:false d:false Shift:false') {
    fail(`keys the browser should keep: ${kept}`);
  }

  // Escape: out to the first of the page's buttons; the title box, which
  // any key the program gets closes, stays.
  await page.keyboard.press('Escape');
  if ((await focused(page)) !== 'shot') fail(`Escape went to ${await focused(page)}`);
  await page.waitForTimeout(300);
  await same('escape');
  await page.keyboard.press('Shift+Tab');
  if ((await focused(page)) !== 'screen') fail(`Shift+Tab went to ${await focused(page)}`);
  await page.keyboard.press('Enter');
  script += 'key Return\n';

  // A click on "Screenshot", then Return: a screenshot, and the program's key.
  await page.locator('#shot').click();
  await page.keyboard.type('2.8');
  await page.keyboard.press('Enter');
  script += 'type 2.8\nkey Return\n';
  // The same from the keyboard: Escape, Return on "Screenshot", a value.
  await page.keyboard.press('Escape');
  await page.keyboard.press('Enter');
  if ((await focused(page)) !== 'screen') fail(`after Return on Screenshot: ${await focused(page)}`);
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  script += 'type 4\nkey Return\n';
  await same('buttons');
  if (downloads !== 2) fail(`${downloads} screenshots downloaded, expected 2`);

  // A desktop with a mouse: the keys come with the "Keys" button, a click
  // on one is the key, and the focus stays on the screen.
  if (!(await page.locator('#keys').isHidden())) fail('a desktop shows the keys at first');
  await page.locator('#keys-toggle').click();
  if (await page.locator('#keys').isHidden()) fail('"Keys" does not show the keys');
  for (const k of ['5', '0', '0', 'Return']) {
    await page.locator(`#keys button[data-key="${k}"]`).click();
    if ((await focused(page)) !== 'screen') fail(`the key ${k} took the focus`);
  }
  script += 'key 5\nkey 0\nkey 0\nkey Return\n';
  await same('mouse keys');
  await page.locator('#keys-toggle').click();
  if (!(await page.locator('#keys').isHidden())) fail('"Keys" does not hide the keys');
  // The session knows nothing of Escape.
  const session = await page.evaluate(() => window.kolvaroSessionScript());
  if (/Escape/.test(session)) fail(`Escape was recorded: ${session}`);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
}

// The panel holds README's first steps and docs/HELP.md, as text.
async function help(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.locator('#help summary').click();
  const text = (await page.locator('#help').innerText()).replace(/\s+/g, ' ');
  const readme = readFileSync(path.join(root, 'README.md'), 'utf8');
  const helpMd = readFileSync(path.join(root, 'docs', 'HELP.md'), 'utf8');
  const plain = (s) => s.replace(/\s+/g, ' ').trim();
  const wanted = [
    plain(/^1\. (.*)$/m.exec(readme.split('## First steps')[1])[1]),
    ...helpMd.split(/\n\s*\n/).filter((p) => /^[A-Z]/.test(p)).map(plain),
  ];
  for (const w of wanted) if (!text.includes(w)) fail(`the help panel lacks "${w}"`);
  if (/[*`]|\]\(/.test(text)) fail('the help panel shows Markdown');
  await page.close();

  // Text is escaped: markup in the Markdown stays text.
  const dir = path.join(work, 'help');
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, 'README.md'), '## First steps\n\n1. <b>bold</b> & "q"\n');
  writeFileSync(path.join(dir, 'HELP.md'), '# T\n\n| a | <i> |\n|---|---|\n| x&y | `<s>` |\n');
  writeFileSync(path.join(dir, 'page.html'), '<div>\n<!-- help: here -->\n</div>\n');
  const r = spawnSync('python3', [path.join(root, 'tools', 'web_help.py'),
    path.join(dir, 'page.html'), path.join(dir, 'README.md'), path.join(dir, 'HELP.md')]);
  if (r.status !== 0) fail(`web_help.py: ${r.stderr}`);
  const out = readFileSync(path.join(dir, 'page.html'), 'utf8');
  for (const w of ['&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;', '<th>&lt;i&gt;</th>',
    '<td>x&amp;y</td>', '<code>&lt;s&gt;</code>']) {
    if (!out.includes(w)) fail(`web_help.py wrote ${out}, without ${w}`);
  }
}

await withSite(siteArg, async (browser, url) => {
  await keyboard(browser, url);
  await help(browser, url);
  console.log('web test keyboard: Escape out, focus back after buttons, keys by mouse, help panel');
});
