// Tells a screen reader in text what the screen says: the program's own
// texts as it draws them (src/hosts/web/web_said.h reads them), into a live
// region beside the screen. The prompt and the digits typed, the messages,
// the panel's values, the button the highlight moved to, at once; the
// readout under the pointer only once the pointer rests, not on every
// move. While the title box waits, the line under the screen says how to
// begin.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const region = document.getElementById('said');
  const hint = document.getElementById('begin');
  if (!canvas || !region) return;

  const kRestMs = 600;
  let moved = false;    // the last input was the pointer moving
  let resting = 0;      // the timer of what a moving pointer made the screen say
  let restingParts = null;

  canvas.addEventListener('pointermove', () => { moved = true; });
  for (const type of ['pointerdown', 'pointerup']) {
    canvas.addEventListener(type, () => { moved = false; });
  }
  // The on-screen keys come as keydown events too.
  window.addEventListener('keydown', () => { moved = false; }, true);

  function text(lang, words) {
    const span = document.createElement('span');
    if (lang) span.lang = lang;
    span.textContent = words;
    return span;
  }

  // One line of the program's: a text (German, as on the screen), a button
  // the highlight moved to after \x01, a diagram just drawn as \x02.
  function part(line) {
    const p = document.createElement('p');
    if (line === '\x02') {
      p.append(text('', 'The diagram is drawn.'));
    } else if (line.startsWith('\x01')) {
      p.append(text('', 'Highlighted: '), text('de', line.slice(1)));
    } else {
      p.append(text('de', line));
    }
    return p;
  }

  function show(parts) {
    region.replaceChildren(...parts);
  }

  window.kolvaroLive = {
    said(lines) {
      const all = lines.split('\n');
      if (hint) hint.classList.toggle('done', !all.some((l) => l.startsWith('Kolvaro-Draw')));
      const parts = all.map(part);
      if (moved) {
        // The readout follows the pointer: said once it rests.
        restingParts = parts;
        clearTimeout(resting);
        resting = setTimeout(() => { show(restingParts); restingParts = null; }, kRestMs);
        return;
      }
      clearTimeout(resting);
      show(restingParts ? [...restingParts, ...parts] : parts);
      restingParts = null;
    },
  };
})();
