// The page's Screenshot holds the session that draws it, as every PNG of
// the program does: the chunk "Kolvaro-Draw session" read back from the
// downloaded file is the page's kolvaroSessionScript(), and
// kolvaro-replay --verify finds the picture to be what that session draws.
//   node picture_test.mjs SITE KOLVARO_REPLAY WORK
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import { fail, kDiagramMs, waitScriptPlayed, watchConsole, withSite } from './page_check.mjs';

const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node picture_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const work = path.resolve(workArg, 'picture');
mkdirSync(work, { recursive: true });

// The text of the iTXt chunk of keyword, read as the PNG format says, or null.
function itxt(png, keyword) {
  let at = 8;
  while (at + 12 <= png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'iTXt' && data.toString('latin1', 0, keyword.length + 1) === `${keyword}\0`) {
      let i = keyword.length + 1;
      const compressed = data[i] === 1;
      i += 2;
      i = data.indexOf(0, i) + 1;  // the language tag
      i = data.indexOf(0, i) + 1;  // the translated keyword
      const text = data.subarray(i);
      return (compressed ? inflateSync(text) : text).toString('utf8');
    }
    if (type === 'IEND') break;
    at += 12 + length;
  }
  return null;
}

await withSite(siteArg, async (browser, url) => {
  // A diagram by a link, then the picture the Screenshot button gives.
  const script = 'key Return\ntype 2.8\nkey Return\ntype 4\nkey Return\ntype 200\nkey Return\n' +
                 'type 1\nkey Return\nclick 567 357\nmove 300 200\n';
  const made = spawnSync(replay, ['--link', '--site', url, '-'], { input: script, encoding: 'utf8' });
  if (made.status !== 0) fail(`kolvaro-replay --link: ${made.status} ${made.stderr}`);
  const context = await browser.newContext({ viewport: { width: 1300, height: 1010 },
                                             acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(made.stdout.trim());
  await waitScriptPlayed(page, kDiagramMs);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }),
                                        page.locator('#shot').click()]);
  const file = path.join(work, download.suggestedFilename());
  await download.saveAs(file);
  const png = readFileSync(file);
  const session = await page.evaluate(() => window.kolvaroSessionScript());
  if (session === '') fail('the page has no session');
  const held = itxt(png, 'Kolvaro-Draw session');
  if (held === null) fail(`${file} holds no session`);
  if (held !== session) fail(`${file} holds another session:\n${held}\nnot\n${session}`);
  const verified = spawnSync(replay, ['--verify', file], { encoding: 'utf8' });
  if (verified.status !== 0 ||
      verified.stdout.trim() !== 'verified: the picture is what its session draws') {
    fail(`kolvaro-replay --verify ${file}: ${verified.status} ${verified.stdout}${verified.stderr}`);
  }
  const checked = spawnSync('pngcheck', ['-q', file], { encoding: 'utf8' });
  if (checked.error === undefined && checked.status !== 0) {
    fail(`pngcheck ${file}: ${checked.stdout}${checked.stderr}`);
  }
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
  console.log('web test picture: the Screenshot holds its session and verifies');
});
