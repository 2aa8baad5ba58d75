// The keyboard's way out of the screen and back. Tab and Shift+Tab belong
// to the program (its menu), so Escape, which the program has no use for
// (its title box takes any key), leaves the screen for the page's own
// controls and never reaches the program. After one of the page's buttons
// (Screenshot, Play, ...) the focus goes back to the screen, so the next
// key is the program's again.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const footer = document.querySelector('footer');
  if (!canvas || !footer) return;

  function pageControls() {
    return [...footer.querySelectorAll('button, summary, textarea, input, a[href]')]
      .filter((el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0);
  }

  // Before the page's keyboard handler (on window, bubbling) sees it.
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    const onPage = e.target instanceof HTMLElement && e.target !== canvas &&
                   e.target !== document.body;
    if (onPage) return;  // the page's own controls keep their Escape
    e.stopImmediatePropagation();
    e.preventDefault();
    const first = pageControls()[0];
    if (first) first.focus();
  }, true);

  document.addEventListener('click', (e) => {
    const control = e.target instanceof Element ? e.target.closest('button, summary') : null;
    if (!control || !footer.contains(control)) return;
    // A panel opened from the keyboard is for reading on with the keyboard.
    if (control.tagName === 'SUMMARY' && e.detail === 0) return;
    canvas.focus({ preventScroll: true });
  });
})();
