// On-screen keys for a device without a keyboard: every key the program
// reads (the title box, the start-up query, the dialogs, the menu). A key
// goes the way a physical one does, as a keydown on the screen for the
// page's keyboard handler, so the program gets the same BIOS keystroke.
// The keys never take the focus from the screen. Shown at first on touch
// devices; the "Keys" button shows or hides them anywhere, and the page
// remembers that choice.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const pad = document.getElementById('keys');
  const toggle = document.getElementById('keys-toggle');
  if (!canvas || !pad || !toggle) return;

  // NAME as docs/SCRIPTS.md spells it, what the key says, and the
  // KeyboardEvent a keyboard would send.
  // (page_parts.css lays them out as a keypad.)
  const kKeys = [
    ['0'], ['1'], ['2'], ['3'], ['4'], ['5'], ['6'], ['7'], ['8'], ['9'],
    ['.', '.', 'Period', '.'], ['Backspace', '⌫', 'Backspace', 'Backspace'],
    ['Shift+Tab', '⇤ Tab', 'Tab', 'Tab', true], ['Tab', 'Tab ⇥', 'Tab', 'Tab'],
    ['Return', 'Return ⏎', 'Enter', 'Enter'],
  ];

  for (const [name, label = name, code = `Digit${name}`, key = name, shift = false] of kKeys) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.key = name;
    b.textContent = label;
    b.tabIndex = -1;
    b.setAttribute('aria-label', name);
    const send = () => {
      canvas.focus({ preventScroll: true });
      canvas.dispatchEvent(new KeyboardEvent('keydown', {
        key, code, shiftKey: shift, bubbles: true, cancelable: true,
      }));
    };
    // A key goes when the finger that pressed it lifts on it: a browser
    // makes no click of a tap while another finger is on the screen (one
    // holding the mouse's button in a drag). A press on a key must not
    // move the focus off the screen.
    const pressed = new Set();
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      pressed.add(e.pointerId);
    });
    b.addEventListener('pointercancel', (e) => pressed.delete(e.pointerId));
    b.addEventListener('pointerup', (e) => {
      if (!pressed.delete(e.pointerId)) return;
      const r = b.getBoundingClientRect();
      if (e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top &&
          e.clientY <= r.bottom) {
        send();
      }
    });
    // A click no pointer made (assistive technology, a script).
    b.addEventListener('click', (e) => {
      if (e.detail === 0) send();
    });
    pad.appendChild(b);
  }

  const kStore = 'kolvaro-draw.keys';
  function stored() {
    try {
      return localStorage.getItem(kStore);
    } catch {
      return null;  // storage may be off; the default serves
    }
  }
  function show(on, remember) {
    pad.hidden = !on;
    toggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (remember) {
      try {
        localStorage.setItem(kStore, on ? 'shown' : 'hidden');
      } catch {
        // not remembered, still shown
      }
    }
  }
  const touch = matchMedia('(pointer: coarse), (any-pointer: coarse)').matches;
  show(stored() ? stored() === 'shown' : touch, false);
  toggle.addEventListener('pointerdown', (e) => e.preventDefault());
  toggle.addEventListener('click', () => {
    show(pad.hidden, true);
    canvas.focus({ preventScroll: true });
  });

  // A finger the browser takes over (a system gesture) lets go of the
  // button where it last was, as a lifted one does.
  // (Each finger's own place: another may be down too.)
  const last = new Map();
  for (const type of ['pointerdown', 'pointermove']) {
    canvas.addEventListener(type, (e) => last.set(e.pointerId, { x: e.clientX, y: e.clientY }));
  }
  canvas.addEventListener('pointerup', (e) => last.delete(e.pointerId));
  canvas.addEventListener('pointercancel', (e) => {
    const at = last.get(e.pointerId) || { x: e.clientX, y: e.clientY };
    canvas.dispatchEvent(new PointerEvent('pointerup', {
      pointerId: e.pointerId, pointerType: e.pointerType, clientX: at.x, clientY: at.y,
      buttons: 0, bubbles: true,
    }));
  });
})();
