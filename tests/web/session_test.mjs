// The session in the page: kolvaroSessionScript() is a script that
// kolvaro-replay plays to the page's very screen; "Save session" downloads
// it; kolvaroSessionLink() and "Copy link" give the page's address with
// #script= (base64url of the raw DEFLATE of the script), which a fresh
// page plays to the same pixels, as it plays the links kolvaro-replay
// --link makes of a desktop script. A script that cannot be fetched or a
// damaged link is named, and the program starts without it.
//   node session_test.mjs SITE KOLVARO_REPLAY WORK
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateRawSync } from 'node:zlib';
import {
  fail, kDiagramMs, playwrightView, replayPng, sameAsReplay, waitState, watchConsole, withSite,
} from './page_check.mjs';
import { withoutSession } from './png.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const [siteArg, replay, workArg] = process.argv.slice(2);
if (!siteArg || !replay || !workArg) {
  console.error('usage: node session_test.mjs SITE KOLVARO_REPLAY WORK');
  process.exit(1);
}
const work = path.resolve(workArg, 'session');
mkdirSync(work, { recursive: true });

// The script a link holds, read as the format says.
function scriptOfLink(link, site) {
  const m = /^(.*)#script=([A-Za-z0-9_-]*)$/.exec(link);
  if (!m) fail(`not a script link: ${link}`);
  if (m[1] !== site) fail(`the link is for ${m[1]}, not ${site}`);
  return inflateRawSync(Buffer.from(m[2], 'base64url')).toString('utf8');
}

async function playsLink(browser, link, expectedPng, wantStatus, what) {
  const page = await browser.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(link);
  // A script that runs out hands the program over ('yours'); one that ends it ends it.
  await waitState(page, wantStatus === 2 ? 'yours' : 'ended', kDiagramMs);
  const k = await page.evaluate(() => window.kolvaro);
  if (k.status !== wantStatus) fail(`${what}: status ${k.status} (${k.message})`);
  const png = Buffer.from(await page.evaluate(() => Array.from(window.kolvaroScreenPNG())));
  if (!withoutSession(png).equals(withoutSession(readFileSync(expectedPng)))) {
    fail(`${what}: the screen is not replay's PNG`);
  }
  await sameAsReplay(playwrightView(page), expectedPng, what, work);
  if (errors.length) fail(`${what}: console errors: ${errors.join(' | ')}`);
  await page.close();
}

await withSite(siteArg, async (browser, url) => {
  const context = await browser.newContext({ viewport: { width: 1300, height: 1010 },
                                             acceptDownloads: true });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  const page = await context.newPage();
  const errors = [];
  watchConsole(page, errors);
  await page.goto(url);
  await waitState(page, 'running');
  // A session by keyboard and mouse: the query, "Berechnen:" by Tab, a zoom
  // dragged with the pointer, its diagram by a click.
  const b = await page.locator('#screen').boundingBox();
  const at = (x, y) => [b.x + (x + 0.5) * b.width / 640, b.y + (y + 0.5) * b.height / 480];
  await page.mouse.move(...at(630, 470));
  await page.keyboard.press('Enter');
  for (const t of ['2.8', '4', '500', '2']) {
    await page.keyboard.type(t);
    await page.keyboard.press('Enter');
  }
  for (const k of ['Tab', 'Tab', 'Tab', 'Enter']) await page.keyboard.press(k);
  await page.waitForFunction(() => window.kolvaro.timings.length === 1, null,
                             { timeout: kDiagramMs });
  await page.mouse.move(...at(435, 400), { steps: 4 });
  await page.mouse.down();
  await page.mouse.move(...at(452, 100), { steps: 8 });
  await page.mouse.up();
  await page.mouse.move(...at(567, 357), { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
  await page.mouse.move(...at(630, 470), { steps: 4 });
  await page.waitForFunction(() => window.kolvaro.timings.length === 2, null,
                             { timeout: kDiagramMs });

  const session = await page.evaluate(() => window.kolvaroSessionScript());
  if (!/^key Tab$/m.test(session) || !/^press left$/m.test(session)) {
    fail(`the session lacks the keys or the clicks:\n${session}`);
  }
  const r = replayPng(replay, work, session, 'page-session');
  if (r.status !== 2) fail(`the session should replay and wait for more: ${r.stderr}`);
  await sameAsReplay(playwrightView(page), r.png, 'the session replayed', work);

  await page.locator('#share summary').click();
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: kDiagramMs }),
                                        page.locator('#save-session').click()]);
  if (readFileSync(await download.path(), 'utf8') !== session) fail('"Save session" saved another text');
  if (!/^kolvaro-draw-session-\d{8}-\d{6}\.script$/.test(download.suggestedFilename())) {
    fail(`the session is named ${download.suggestedFilename()}`);
  }

  const link = await page.evaluate(() => window.kolvaroSessionLink());
  if (scriptOfLink(link, url) !== session) fail('the link holds another script than the session');
  await page.locator('#copy-link').click();
  await page.waitForFunction(() => document.getElementById('copy-link').textContent !== 'Copy link' ||
                                   !document.getElementById('link').hidden, null, { timeout: kDiagramMs });
  const copied = await page.evaluate(async () => {
    const box = document.getElementById('link');
    return box.hidden ? navigator.clipboard.readText() : box.value;
  });
  if (copied !== link) fail(`"Copy link" gave ${copied}`);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();

  // The link in a fresh page: the same screen.
  await playsLink(browser, link, r.png, 2, 'the session link');

  // A desktop script's link from kolvaro-replay --link, opened in the page.
  const typical = path.join(root, 'examples', 'typical_run.script');
  const made = spawnSync(replay, ['--link', '--site', url, typical], { encoding: 'utf8' });
  if (made.status !== 0) fail(`kolvaro-replay --link: ${made.status} ${made.stderr}`);
  const desktopLink = made.stdout.trim();
  if (scriptOfLink(desktopLink, url) !== readFileSync(typical, 'utf8')) {
    fail('kolvaro-replay --link holds another script');
  }
  // It ends by "Ende:": the page hands over on the screen before that click.
  const typicalText = readFileSync(typical, 'utf8');
  if (!typicalText.endsWith('\nclick 567 407\n')) fail('typical_run.script no longer ends by "Ende:"');
  const expected = replayPng(replay, work, typicalText.replace(/click 567 407\n$/, 'move 567 407\n'),
                             'typical-link');
  await playsLink(browser, desktopLink, expected.png, 2, 'kolvaro-replay --link');
  // A script is bytes, UTF-8 or not, to kolvaro-replay and to the page.
  const latin1 = Buffer.from('# Gr\xfc\xdfe aus Z\xfcrich\nkey Return\ntype 2.8\nkey Return\n', 'latin1');
  const latin1Path = path.join(work, 'latin1.script');
  writeFileSync(latin1Path, latin1);
  const latin1Link = spawnSync(replay, ['--link', '--site', url, latin1Path], { encoding: 'utf8' });
  if (latin1Link.status !== 0) fail(`--link of a Latin-1 script: ${latin1Link.stderr}`);
  const latin1Png = path.join(work, 'latin1.png');
  spawnSync(replay, [latin1Path, '-o', latin1Png]);
  await playsLink(browser, latin1Link.stdout.trim(), latin1Png, 2, 'a link of a Latin-1 script');
  // A link longer than browsers open is refused, and the script file offered.
  const random = [];
  for (let i = 0; i < 24000; ++i) random.push(`# ${randomBytes(48).toString('base64')}`);
  const longPath = path.join(work, 'long-link.script');
  writeFileSync(longPath, `${random.join('\n')}\nkey Return\n`);
  const long = spawnSync(replay, ['--link', longPath], { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (long.status !== 1 || long.stdout !== '' ||
      !/: the link would have \d+ characters, and browsers open links of at most 1048572: share the script file instead/.test(long.stderr)) {
    fail(`--link of a script too long for a link: ${long.status} ${long.stderr}`);
  }
  const bare = spawnSync(replay, ['--link', typical], { encoding: 'utf8' });
  if (!bare.stdout.startsWith('http://127.0.0.1:8640/#script=')) {
    fail(`the default site: ${bare.stdout}`);
  }

  // A script the address names but the page cannot have is named under the
  // screen, and the program starts on the keyboard and mouse as ever: its
  // title takes a key and the start-up query comes. A fetch that fails
  // leaves the browser's own log of it, and only that.
  const fetchLog = /^Failed to load resource/;
  const startUp = replayPng(replay, work, 'move 630 470\nkey Return\n', 'broken-start-up');
  if (startUp.status !== 2) fail(`the start-up query should replay and wait: ${startUp.stderr}`);
  // A port nothing listens on: one the system gave and took back.
  const closed = await new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
  const broken = [
    ['a script that is not there', '?script=scripts/missing.script',
     /^The script scripts\/missing\.script could not be fetched: HTTP 404\. /, fetchLog],
    ['a server that cannot be reached', `?script=http://127.0.0.1:${closed}/x.script`,
     /^The script http:\/\/127\.0\.0\.1:\d+\/x\.script could not be fetched: \w/, fetchLog],
    ['a link that is not base64url', '#script=not*base64url',
     /^The link's script is damaged: it is not base64url\. /, null],
    ['a link that is not compressed data', '#script=__8',
     /^The link's script is damaged: its compressed data is not valid \(/, null],
  ];
  for (const [what, address, says, allowed] of broken) {
    const p = await browser.newPage({ viewport: { width: 1300, height: 1010 } });
    const errs = [];
    watchConsole(p, errs);
    await p.goto(url + address);
    await waitState(p, 'running');
    const line = await p.locator('#status').textContent();
    if (!says.test(line) || !/starts without it: the keyboard and the mouse/.test(line)) {
      fail(`${what}: the page says "${line}"`);
    }
    const b = await p.locator('#screen').boundingBox();
    await p.mouse.move(b.x + 630.5 * b.width / 640, b.y + 470.5 * b.height / 480);
    await p.keyboard.press('Enter');
    await sameAsReplay(playwrightView(p), startUp.png, `${what}: the start-up query`, work);
    const left = errs.filter((e) => !(allowed && allowed.test(e)));
    if (left.length) fail(`${what}: console errors: ${left.join(' | ')}`);
    await p.close();
  }
  // A session is kept to a cap (64 MiB, what kolvaro-replay reads; 4 KiB
  // here): recording stops before the pump that would pass it, the page
  // says so, and what was kept is whole lines that replay.
  const kCap = 4096;
  const capped = await browser.newPage({ viewport: { width: 1300, height: 1010 } });
  const cappedErrors = [];
  watchConsole(capped, cappedErrors);
  await capped.addInitScript((cap) => { window.kolvaroSessionCap = cap; }, kCap);
  await capped.goto(url);
  await waitState(capped, 'running');
  const cb = await capped.locator('#screen').boundingBox();
  const wiggle = async () => {
    await capped.mouse.move(cb.x + 10, cb.y + 10, { steps: 40 });
    await capped.mouse.move(cb.x + cb.width - 10, cb.y + cb.height - 10, { steps: 40 });
  };
  // About 13 bytes a pointer move: the cap is some 300 moves away.
  for (let i = 0; i < 60 && !(await capped.evaluate(() => window.kolvaro.sessionFull)); ++i) {
    await wiggle();
  }
  const fullLine = await capped.locator('#status').textContent();
  if (!/^The session is too long to record further: .* its first 4096 bytes; /.test(fullLine)) {
    fail(`at the session's cap the page says "${fullLine}"`);
  }
  const kept = await capped.evaluate(() => window.kolvaroSessionScript());
  if (kept.length > kCap || kept.length < kCap - 200 || !kept.endsWith('\n')) {
    fail(`the capped session holds ${kept.length} bytes, ending "${kept.slice(-20)}"`);
  }
  await wiggle();
  if ((await capped.evaluate(() => window.kolvaroSessionScript())) !== kept) {
    fail('the session grew past its cap');
  }
  const keptReplay = replayPng(replay, work, kept, 'capped-session');
  if (keptReplay.status !== 2 || !/script ended after line \d+: the program waits/.test(keptReplay.stderr)) {
    fail(`the capped session should replay to its end: ${keptReplay.status} ${keptReplay.stderr}`);
  }
  if ((await capped.evaluate(() => window.kolvaro.state)) !== 'running') {
    fail('the program stopped at the session\'s cap');
  }
  if (cappedErrors.length) fail(`at the session's cap: console errors: ${cappedErrors.join(' | ')}`);
  await capped.close();

  // "Copy link" of a session whose link would be longer than browsers open
  // (100 characters here) offers the session file instead.
  const longer = await browser.newPage({ viewport: { width: 1300, height: 1010 } });
  await longer.addInitScript(() => { window.kolvaroLinkLimit = 100; });
  await longer.goto(url);
  await waitState(longer, 'running');
  await longer.locator('#share summary').click();
  await longer.locator('#copy-link').click();
  await longer.waitForFunction(() => /would have/.test(document.getElementById('status').textContent),
                               null, { timeout: kDiagramMs });
  const longLine = await longer.locator('#status').textContent();
  if (!/^This session's link would have \d+ characters, and browsers open links of at most 100: "Save session" keeps it as a file/.test(longLine) ||
      !(await longer.evaluate(() => document.getElementById('link').hidden))) {
    fail(`"Copy link" of a link too long says "${longLine}"`);
  }
  await longer.close();

  // A link hands over where it runs out: a tap on "Berechnen:" draws the
  // diagram from the values it typed.
  const values = 'key Return\ntype 2.8\nkey Return\ntype 4\nkey Return\ntype 500\nkey Return\n' +
                 'type 2\nkey Return\n';
  const valuesPath = path.join(work, 'values.script');
  writeFileSync(valuesPath, values);
  const valuesLink = spawnSync(replay, ['--link', '--site', url, valuesPath], { encoding: 'utf8' });
  const touch = await browser.newContext({ viewport: { width: 1300, height: 1010 }, hasTouch: true });
  const tapped = await touch.newPage();
  const tapErrors = [];
  watchConsole(tapped, tapErrors);
  await tapped.goto(valuesLink.stdout.trim());
  await waitState(tapped, 'yours', kDiagramMs);
  const handed = await tapped.locator('#status').textContent();
  if (!/^The script has played \(script ended after line 9, "key Return"\)\. The program is yours now/.test(handed) ||
      await tapped.evaluate(() => document.getElementById('again').hidden)) {
    fail(`a link that handed over says "${handed}"`);
  }
  const tb = await tapped.locator('#screen').boundingBox();
  await tapped.touchscreen.tap(tb.x + 567.5 * tb.width / 640, tb.y + 357.5 * tb.height / 480);
  const afterTap = replayPng(replay, work, `${values}move 567 357\npress left\nrelease left\n`, 'tapped');
  if (afterTap.status !== 2) fail(`the tapped diagram should replay and wait: ${afterTap.stderr}`);
  await sameAsReplay(playwrightView(tapped), afterTap.png, 'a tap after a link handed over', work);
  // The run's session holds the script's input and the person's after it.
  const handedSession = await tapped.evaluate(() => window.kolvaroSessionScript());
  const replayed = replayPng(replay, work, handedSession, 'handed-session');
  // (Each picture holds its own session: the screens are compared.)
  const samePicture = withoutSession(readFileSync(replayed.png))
    .equals(withoutSession(readFileSync(afterTap.png)));
  if (replayed.status !== 2 || !samePicture) {
    fail(`the session of a handed-over run does not replay to its screen: ${replayed.stderr}`);
  }
  if (tapErrors.length) fail(`after the hand-over: console errors: ${tapErrors.join(' | ')}`);
  await touch.close();

  // A link opened in the same tab changes only the address's end: it plays too.
  const page3 = await browser.newPage();
  await page3.goto(url);
  await waitState(page3, 'running');
  await page3.evaluate((h) => { location.hash = h; }, new URL(desktopLink).hash);
  await page3.waitForFunction(() => window.kolvaro.runs === 2 && window.kolvaro.state === 'yours',
                              null, { timeout: kDiagramMs });
  await sameAsReplay(playwrightView(page3), expected.png, 'a link opened in the same tab', work);
  await page3.close();

  // A recorded session that ends by "Ende:" (as --record and the page's
  // "Save session" write it: the press on it ends the program, and the
  // rest of the click comes no more) hands over before that press; the
  // person's click on "Berechnen:" then draws the diagram.
  const recorded = '# A session of kolvaro-draw; replay it with kolvaro-replay FILE.\n' +
                   'move 630 470\nwait 3\n' + values + 'move 567 407\nwait 9\n';
  const recordedEnd = 'press left\nwait 3\nrelease left\nwait 2\n';
  const recordedPath = path.join(work, 'recorded-ende.script');
  writeFileSync(recordedPath, recorded + recordedEnd);
  if (spawnSync(replay, [recordedPath]).status !== 0) fail('the recorded session should end the program');
  const recordedLink = spawnSync(replay, ['--link', '--site', url, recordedPath], { encoding: 'utf8' });
  const lesson = await browser.newPage({ viewport: { width: 1300, height: 1010 } });
  const lessonErrors = [];
  watchConsole(lesson, lessonErrors);
  await lesson.goto(recordedLink.stdout.trim());
  await waitState(lesson, 'yours', kDiagramMs);
  const stopLine = recorded.split('\n').length;  // the press's line
  const stopped = await lesson.locator('#status').textContent();
  if (!stopped.startsWith(`The script has played (stopped before line ${stopLine}, which would ` +
                          'end the program, "press left"). The program is yours now') ||
      await lesson.evaluate(() => document.getElementById('again').hidden)) {
    fail(`a recorded session that ends by "Ende:" says "${stopped}"`);
  }
  const beforeEnde = replayPng(replay, work, recorded, 'recorded-before-ende');
  await sameAsReplay(playwrightView(lesson), beforeEnde.png, 'a recorded session before "Ende:"', work);
  const lb = await lesson.locator('#screen').boundingBox();
  await lesson.mouse.move(lb.x + 567.5 * lb.width / 640, lb.y + 357.5 * lb.height / 480, { steps: 4 });
  await lesson.mouse.down();
  await lesson.mouse.up();
  const computed = replayPng(replay, work, `${recorded}move 567 357\npress left\nrelease left\n`,
                             'recorded-then-berechnen');
  if (computed.status !== 2) fail(`the diagram after the hand-over should replay and wait: ${computed.stderr}`);
  await sameAsReplay(playwrightView(lesson), computed.png, 'a click on "Berechnen:" after a recorded session', work);
  if ((await lesson.evaluate(() => window.kolvaro.state)) !== 'yours') fail('the program ended after the hand-over');
  if (lessonErrors.length) fail(`after a recorded session: console errors: ${lessonErrors.join(' | ')}`);
  await lesson.close();

  // A link that ends in the middle of a zoom's drag lets go of the button
  // where its pointer is when it hands over: the person's click on
  // "Berechnen:" is a click, not the end of the link's drag over the menu.
  const dragged = `${values}click 567 357\nmove 230 350\npress left\nwait 4\nmove 290 390\nwait 4\n`;
  const draggedPath = path.join(work, 'held.script');
  writeFileSync(draggedPath, dragged);
  const draggedLink = spawnSync(replay, ['--link', '--site', url, draggedPath], { encoding: 'utf8' });
  const held = await browser.newPage({ viewport: { width: 1300, height: 1010 } });
  await held.goto(draggedLink.stdout.trim());
  await waitState(held, 'yours', kDiagramMs);
  const hb = await held.locator('#screen').boundingBox();
  await held.mouse.move(hb.x + 567.5 * hb.width / 640, hb.y + 357.5 * hb.height / 480, { steps: 4 });
  await held.mouse.down();
  await held.mouse.up();
  const letGo = replayPng(replay, work, `${dragged}release left\nmove 567 357\npress left\nrelease left\n`,
                          'held-let-go');
  const draggedOn = replayPng(replay, work, `${dragged}move 567 357\npress left\nrelease left\n`,
                              'held-dragged-on');
  if (letGo.status !== 2 || draggedOn.status !== 2 ||
      withoutSession(readFileSync(letGo.png)).equals(withoutSession(readFileSync(draggedOn.png)))) {
    fail('letting go of the drag should change what the click does');
  }
  await sameAsReplay(playwrightView(held), letGo.png, 'a click after a link that held a button', work);
  await held.close();
  console.log('web test session: the session replays, saves and links; --link links play in the page ' +
              'and hand over, before "Ende:" too');
});
