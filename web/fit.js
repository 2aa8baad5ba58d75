// The screen's size and place on the page. It fills the room it has (the
// window's width on a telephone, the height left by the keys and the
// buttons on a desktop) and stays there while the program loads, so the
// page does not jump. A whole number of device pixels per screen pixel
// where that fills the room nearly (at most a tenth left); elsewhere sharp
// scaling: the canvas a whole number of device pixels, drawn nearest-
// neighbour, so each screen pixel is a block of whole device pixels, the
// blocks differing by one at most. Never less than one device pixel per
// screen pixel. The canvas itself stays 640 x 480. The help lies beside
// the screen only where the room beside it holds the help; elsewhere it
// lies under it, so opening it never shrinks the screen.
'use strict';

(() => {
  const W = 640, H = 480;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('begin');
  const keys = document.getElementById('keys');
  const footer = document.querySelector('footer');
  const help = document.getElementById('help');
  if (!stage || !canvas || !footer) {
    document.documentElement.classList.add('fitted');
    return;
  }

  const kWholeShare = 0.9;    // a whole factor that fills this much of the room stays
  const kHelpBeside = 300;    // the narrowest help beside the screen, CSS px
  const kHelpWidest = 480;

  // The fewest whole CSS pixels that are whole device pixels too (4 at
  // 1.25 or 1.75, 2 at 1.5): browsers put a box on whole CSS pixels (a
  // canvas of 1280 / 3 CSS pixels would be drawn 1279 or 1280 device
  // pixels wide, its last columns slipped).
  function wholeStep(dpr) {
    for (let m = 1; m <= 64; ++m) {
      if (Math.abs(m * dpr - Math.round(m * dpr)) < 1e-6) return m;
    }
    return 1;
  }

  // The screen in a room of roomW x roomH CSS pixels: its size as shown,
  // in CSS pixels, and the transform that gives it where no box of whole
  // CSS pixels is that size.
  function screenSize(roomW, roomH, dpr) {
    const fill = Math.min(roomW * dpr / W, roomH * dpr / H);
    const whole = Math.max(1, Math.floor(fill));
    const step = wholeStep(dpr);
    const k = Math.floor(Math.min(roomW / (4 * step), roomH / (3 * step)));
    const sharp = { width: 4 * step * k, height: 3 * step * k, scale: null };
    if (whole < kWholeShare * fill && sharp.width * dpr >= W) return sharp;
    const width = W * whole / dpr, height = H * whole / dpr;
    if (Number.isInteger(width) && Number.isInteger(height)) return { width, height, scale: null };
    // No box of whole CSS pixels is this size (1920 device pixels at
    // 1.75); a scaled box is, to the device pixel.
    return { width, height, scale: whole / dpr };
  }

  // The height of what lies under the screen with the help closed (the
  // help, open under it, makes the page longer instead).
  let closedFooter = 0;
  function underneath(helpBeside) {
    if (!(help && help.open) || helpBeside) closedFooter = footer.offsetHeight;
    return (keys && !keys.hidden ? keys.offsetHeight : 0) + closedFooter;
  }

  function fit(again = true) {
    const dpr = window.devicePixelRatio || 1;
    const step = wholeStep(dpr);
    const viewW = document.documentElement.clientWidth, viewH = window.innerHeight;
    const wasBeside = document.body.classList.contains('help-beside');
    const hintH = hint ? hint.offsetHeight : 0;
    const roomH = Math.max(0, viewH - underneath(wasBeside) - hintH);
    const s = screenSize(viewW, roomH, dpr);
    const beside = viewW - s.width >= kHelpBeside;
    if (beside !== wasBeside) {
      // The footer changes with it: measured once more.
      document.body.classList.toggle('help-beside', beside);
      if (again) return fit(false);
    }
    const helpOpen = beside && help && help.open;
    document.body.style.setProperty('--help-width', `${Math.min(kHelpWidest, viewW - s.width)}px`);
    // On whole device pixels; to the left where the help lies beside it.
    const left = helpOpen ? 0 : Math.max(0, step * Math.floor((viewW - s.width) / 2 / step));
    if (s.scale === null) {
      canvas.style.transform = '';
      canvas.style.width = `${s.width}px`;
      canvas.style.height = `${s.height}px`;
    } else {
      canvas.style.width = `${W}px`;
      canvas.style.height = `${H}px`;
      canvas.style.transform = `scale(${s.scale})`;
    }
    canvas.style.left = `${left}px`;
    if (hint) {
      hint.style.top = `${s.height}px`;
      hint.style.left = `${left}px`;
    }
    stage.style.height = `${s.height + hintH}px`;
    window.kolvaroFit = { width: s.width, height: s.height, left, beside, dpr };
    document.documentElement.classList.add('fitted');
  }

  function followPixelRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { fit(); followPixelRatio(); }, { once: true });
  }
  window.addEventListener('resize', () => fit());
  if (keys) new ResizeObserver(() => fit()).observe(keys);
  if (help) help.addEventListener('toggle', () => fit());
  followPixelRatio();
  fit();
})();
