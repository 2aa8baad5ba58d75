// The page around the program: loads the WebAssembly build that suits the
// page (workers when cross-origin isolated, one thread otherwise), shows
// its screen, hands it the keyboard and the pointer, plays scripts and
// offers the screen as PNG. The program's side is src/platform/web/.
'use strict';

(() => {
  const W = 640, H = 480;
  const canvas = document.getElementById('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const shotButton = document.getElementById('shot');
  const scriptBox = document.getElementById('script');
  const playButton = document.getElementById('play');
  const params = new URLSearchParams(location.search);

  // What tests and the benchmark read: the state of the run and timings.
  const kolvaro = {
    variant: self.crossOriginIsolated === true ? 'workers' : 'single-thread',
    state: 'loading',  // loading, running, ended
    status: null,      // 0 ended by the program, 2 a script ran out, 1 an error
    message: '',
    runs: 0,
    // Each computation: ms from the input that started it to its last
    // column, and the ms and turns the browser had meanwhile.
    timings: [],
    yields: [],
  };
  window.kolvaro = kolvaro;

  let module = null;
  let script = null;  // the text a run plays, or null for the keyboard and mouse
  let waiter = null;

  function say(text) {
    statusLine.textContent = text;
  }

  function wake() {
    if (waiter) {
      const w = waiter;
      waiter = null;
      w();
    }
  }

  // The largest whole number of device pixels per screen pixel that fits.
  function fit() {
    const stage = canvas.parentElement;
    const dpr = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * dpr / W,
                                                  stage.clientHeight * dpr / H)));
    canvas.style.width = (W * scale / dpr) + 'px';
    canvas.style.height = (H * scale / dpr) + 'px';
  }
  function followPixelRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { fit(); followPixelRatio(); }, { once: true });
  }
  new ResizeObserver(fit).observe(canvas.parentElement);
  followPixelRatio();
  fit();

  // The program names the file as the desktop does.
  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // The screen as the desktop writes it: a PNG file's bytes, or null.
  let lastPng = null;
  window.kolvaroScreenPNG = () => {
    if (!module) return null;
    lastPng = null;
    module._kd_web_png(0);
    return lastPng;
  };
  function screenshot() {
    if (module) module._kd_web_png(1);
  }

  function lineOf(text, number) {
    const lines = text.split('\n');
    return number >= 1 && number <= lines.length ? lines[number - 1].trim() : '';
  }

  // The program's doors into the page (see src/platform/web/web_host.cpp).
  const page = {
    show(rgba, x, y, width, height) {
      ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), x, y);
    },
    cursor(visible) {
      canvas.style.cursor = visible ? 'default' : 'none';
    },
    waitEvent(ms) {
      return new Promise((resolve) => {
        let timer = 0;
        waiter = () => { clearTimeout(timer); resolve(); };
        if (ms >= 0) timer = setTimeout(wake, ms);
      });
    },
    yieldNow() {
      // A message, not a timer: timers are clamped to several milliseconds.
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },
    script() {
      kolvaro.runs += 1;
      kolvaro.state = 'running';
      kolvaro.status = null;
      kolvaro.message = '';
      againButton.hidden = true;
      say(script !== null ? 'Playing a script…'
                          : 'Running: the keyboard and the mouse go to the program.');
      return script;
    },
    computed(ms, yieldedMs, turns) {
      kolvaro.timings.push(ms);
      kolvaro.yields.push({ ms: yieldedMs, turns });
    },
    ended(status, message) {
      kolvaro.state = 'ended';
      kolvaro.status = status;
      kolvaro.message = message;
      if (status === 0) {
        say('Kolvaro-Draw has ended ("Ende:").');
      } else if (status === 2) {
        const m = /after line (\d+)/.exec(message);
        const last = m && script !== null ? lineOf(script, Number(m[1])) : '';
        say(`The script ran out: ${message}. Its last line: "${last}". ` +
            'The screen is the last one it reached.');
      } else {
        say(`Kolvaro-Draw stopped: ${message}`);
      }
      againButton.hidden = false;
    },
    png(bytes, name, toFile) {
      if (toFile) {
        download(bytes, name);
      } else {
        lastPng = bytes;
      }
    },
  };

  function restart() {
    if (!module) return;
    module._kd_web_restart();
    wake();
    canvas.focus();
  }
  againButton.addEventListener('click', restart);
  playButton.addEventListener('click', () => {
    script = scriptBox.value.trim() === '' ? null : scriptBox.value;
    restart();
  });
  shotButton.addEventListener('click', screenshot);

  // The keyboard: everything typed outside the page's own controls.
  function forProgram(target) {
    return !(target instanceof HTMLTextAreaElement || target instanceof HTMLInputElement ||
             target instanceof HTMLButtonElement || target instanceof HTMLElement &&
             target.closest('summary'));
  }
  window.addEventListener('keydown', (e) => {
    if (!module || e.isComposing || !forProgram(e.target)) return;
    const typed = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                      (e.metaKey ? 8 : 0);
    const owner = module.ccall('kd_web_key', 'number', ['string', 'number', 'number'],
                               [e.code, typed, modifiers]);
    if (owner !== 0) {
      e.preventDefault();
      wake();
    }
  });

  // The pointer, in screen pixels, with the buttons held; a drag keeps
  // reporting outside the canvas until the buttons are released.
  function pointer(e) {
    if (!module) return;
    const r = canvas.getBoundingClientRect();
    const x = Math.min(W - 1, Math.max(0, Math.floor((e.clientX - r.left) * W / r.width)));
    const y = Math.min(H - 1, Math.max(0, Math.floor((e.clientY - r.top) * H / r.height)));
    module._kd_web_pointer(x, y, e.buttons & 7);
    wake();
  }
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pointer(e);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('pointerup', pointer);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  async function loadScript(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot load the script ${url}: HTTP ${response.status}`);
    return response.text();
  }

  function loadBuild(name) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = name + '.js';
      tag.onload = resolve;
      tag.onerror = () => reject(new Error(`cannot load ${name}.js`));
      document.head.appendChild(tag);
    });
  }

  async function start() {
    try {
      if (params.has('script')) {
        script = await loadScript(params.get('script'));
        scriptBox.value = script;
      }
      const name = kolvaro.variant === 'workers' ? 'kolvaro-web-mt' : 'kolvaro-web';
      await loadBuild(name);
      module = await window.createKolvaro({
        kolvaroPage: page,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      });
      canvas.focus();
    } catch (e) {
      kolvaro.state = 'ended';
      kolvaro.status = 1;
      kolvaro.message = String(e.message || e);
      say(`Kolvaro-Draw could not start: ${kolvaro.message}`);
    }
  }
  start();
})();
