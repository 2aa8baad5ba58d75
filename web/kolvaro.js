// The page around the program: loads the WebAssembly build that suits the
// page (workers where the browser gives shared memory, one thread
// otherwise), shows
// its screen, hands it the keyboard and the pointer, plays scripts and
// offers the screen as PNG. The program's side is src/hosts/web/.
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

  // Workers need shared WebAssembly memory: a cross-origin isolated page
  // and a browser that then offers SharedArrayBuffer (WebKit may not).
  // Returns why they cannot run here, or '' where they can.
  function whyNoWorkers() {
    if (self.crossOriginIsolated !== true) return 'the page is not cross-origin isolated';
    if (typeof SharedArrayBuffer !== 'function') return 'this browser offers no SharedArrayBuffer';
    try {
      const memory = new WebAssembly.Memory({ initial: 1, maximum: 1, shared: true });
      if (!(memory.buffer instanceof SharedArrayBuffer)) throw new Error('not shared');
    } catch (e) {
      return 'this browser offers no shared WebAssembly memory';
    }
    return '';
  }

  // What tests and the benchmark read: the state of the run and timings.
  const noWorkers = whyNoWorkers();
  const kolvaro = {
    variant: noWorkers === '' ? 'workers' : 'single-thread',
    why: noWorkers,    // why the page runs on one thread, '' on workers
    state: 'loading',  // loading, running, ended
    status: null,      // 0 ended by the program, 2 a script ran out, 1 an error
    message: '',
    runs: 0,
    sessionFull: false,  // the run's session has stopped at its cap
    // Each computation: ms from the input that started it to its last
    // column, and the ms and turns the browser had meanwhile.
    timings: [],
    yields: [],
  };
  window.kolvaro = kolvaro;

  let module = null;
  let script = null;  // the bytes a run plays, or null for the keyboard and mouse
  let waiter = null;
  // Why the script the address names is not played ('' when it is): the
  // program starts on the keyboard and mouse instead, and its first run says why.
  let scriptProblem = '';

  function say(text) {
    statusLine.textContent = text;
    statusLine.title = text;
  }

  // Which build runs, and why, for the status line.
  function buildLine() {
    return (kolvaro.variant === 'workers'
      ? `(Computing on ${navigator.hardwareConcurrency || 1} workers`
      : `(Computing on one thread: ${kolvaro.why}`) + `; ${window.kolvaroKernel.line()}.)`;
  }

  function wake() {
    if (waiter) {
      const w = waiter;
      waiter = null;
      w();
    }
  }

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

  // The largest whole number of device pixels per screen pixel that fits,
  // centred on whole device pixels (the stage begins on one), so every
  // screen pixel covers the same square of them.
  function fit() {
    const stage = canvas.parentElement;
    const dpr = window.devicePixelRatio || 1;
    const roomX = stage.clientWidth * dpr, roomY = stage.clientHeight * dpr;
    const scale = Math.max(1, Math.floor(Math.min(roomX / W, roomY / H)));
    const step = wholeStep(dpr);
    const margin = (room, size) =>
      Math.max(0, step * Math.floor((room - scale * size) / dpr / 2 / step));
    const left = margin(roomX, W), top = margin(roomY, H);
    if (Number.isInteger(W * scale / dpr) && Number.isInteger(H * scale / dpr)) {
      canvas.style.transform = '';
      canvas.style.width = (W * scale / dpr) + 'px';
      canvas.style.height = (H * scale / dpr) + 'px';
    } else {
      // No box of whole CSS pixels is this size (1920 device pixels at
      // 1.75); a scaled box is, to the device pixel.
      canvas.style.width = W + 'px';
      canvas.style.height = H + 'px';
      canvas.style.transform = `scale(${scale / dpr})`;
    }
    canvas.style.marginLeft = left + 'px';
    canvas.style.marginTop = top + 'px';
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
  // This run so far as a script (web/session.js saves and links it). A
  // direct call: ccall answers with a promise while the program waits.
  window.kolvaroSessionScript = () =>
    module ? module.UTF8ToString(module._kd_web_session()) : '';

  // The program's doors into the page (see src/hosts/web/web_host.cpp).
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
      kolvaro.sessionFull = false;
      againButton.hidden = true;
      if (scriptProblem !== '') {
        say(`${scriptProblem}. Kolvaro-Draw starts without it: the keyboard and the mouse ` +
            `go to the program. ${buildLine()}`);
        scriptProblem = '';
      } else {
        say((script !== null ? 'Playing a script…'
                             : 'Running: the keyboard and the mouse go to the program.') +
            ' ' + buildLine());
      }
      return script;
    },
    // The session is kept to 64 MiB, what kolvaro-replay reads; a test
    // sets window.kolvaroSessionCap to a smaller number of bytes to reach it.
    sessionCap() {
      return Number(window.kolvaroSessionCap) || 0;
    },
    sessionFull(cap) {
      kolvaro.sessionFull = true;
      const size = cap >= 1 << 20 ? `${cap / (1 << 20)} MiB` : `${cap} bytes`;
      say(`The session is too long to record further: "Save session" and "Copy link" keep ` +
          `its first ${size}; the program goes on. ${buildLine()}`);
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
        // Cut and escaped by the program, as its own messages show outside text.
        const last = m && script !== null
          ? module.ccall('kd_web_script_line', 'string', ['number'], [Number(m[1])]) : '';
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
    script = scriptBox.value.trim() === '' ? null : new TextEncoder().encode(scriptBox.value);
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
    // A direct call: while the program waits, ccall answers with a promise
    // (never the owner, so every key was kept from the browser) and keeps
    // its argument's stack space.
    const size = module.lengthBytesUTF8(e.code) + 1;
    const code = module._malloc(size);
    module.stringToUTF8(e.code, code, size);
    const owner = module._kd_web_key(code, typed, modifiers);
    module._free(code);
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

  // An address from outside, as the native messages show outside text: at
  // most 40 characters, anything but printable ASCII escaped. (The program's
  // own escaping is not loaded yet when a script cannot be fetched.)
  function shown(text) {
    const chars = Array.from(text);
    const cut = chars.length > 40 ? chars.slice(0, 40) : chars;
    const escaped = cut.map((c) => (/^[\x20-\x7e]$/.test(c) ? c :
      `\\u{${c.codePointAt(0).toString(16)}}`)).join('');
    return chars.length > 40 ? `${escaped}...` : escaped;
  }

  // A script's bytes as the file holds them: the program reads them as
  // kolvaro-replay does (a byte-order mark, a NUL byte, broken UTF-8).
  async function loadScript(url) {
    const failed = (why) => new Error(`The script ${shown(url)} could not be fetched: ${why}`);
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw failed(e.message || e);
    }
    if (!response.ok) throw failed(`HTTP ${response.status}`);
    try {
      return new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      throw failed(e.message || e);
    }
  }

  // The script the address names (#script= or ?script=), or null; one that
  // cannot be had is named, and the program starts on the keyboard and mouse.
  async function addressScript() {
    try {
      if (window.kolvaroLink && window.kolvaroLink.isLink(location.hash)) {
        const text = await window.kolvaroLink.scriptOf(location.hash);
        scriptBox.value = text;
        return new TextEncoder().encode(text);
      }
      if (params.has('script')) {
        const bytes = await loadScript(params.get('script'));
        scriptBox.value = new TextDecoder().decode(bytes);
        return bytes;
      }
    } catch (e) {
      scriptProblem = String(e.message || e);
    }
    return null;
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

  // The site's service worker (web/sw.js) puts the isolation headers on
  // the site's responses and keeps the site for offline use. It serves the
  // page from its next load on, so a page it could isolate reloads itself
  // once the worker has taken over: once only (a flag in sessionStorage,
  // for a browser that will not isolate even so), and not at all where no
  // service worker can run (neither HTTPS nor localhost). Resolves to why
  // it cannot help ('' where it need not), or null when the page reloads.
  const kReloadFlag = 'kolvaro-draw-isolation-reload';
  let swRegistration = null;
  const kTakeOverMs = 10000;
  async function serviceWorker() {
    if (!window.isSecureContext) return 'service workers need HTTPS or localhost';
    const noWorker = 'the browser runs no service worker here';
    if (!('serviceWorker' in navigator)) return noWorker;
    let flagged = true;
    try {
      flagged = sessionStorage.getItem(kReloadFlag) !== null;
      if (kolvaro.variant === 'workers') sessionStorage.removeItem(kReloadFlag);
    } catch (e) {
      // No storage, so no guard against a loop: no reload either.
    }
    let registration;
    try {
      registration = await navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });
      swRegistration = registration;
    } catch (e) {
      return `the service worker could not start: ${e.message || e}`;
    }
    if (!registration) return noWorker;
    // Isolated already (the server's headers), or isolated without shared
    // memory (WebKit): a reload gives nothing.
    if (self.crossOriginIsolated === true) return '';
    if (navigator.serviceWorker.controller) return 'the browser does not isolate it';
    const notYet = 'the service worker has not taken over the page';
    if (flagged) return notYet;
    // One try a session, whatever comes of it.
    sessionStorage.setItem(kReloadFlag, '1');
    say('Loading Kolvaro-Draw: its service worker takes over, then the page loads once more…');
    // The worker claims the page as it activates; one that is active and
    // has not, will not (a browser that runs it but lets it serve nothing).
    const until = Date.now() + kTakeOverMs;
    let activeSince = 0;
    while (!navigator.serviceWorker.controller && Date.now() < until) {
      if (!activeSince && registration.active && registration.active.state === 'activated') {
        activeSince = Date.now();
      }
      if (activeSince && Date.now() - activeSince > 500) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (!navigator.serviceWorker.controller) return notYet;
    location.reload();
    return null;
  }

  // A new version of the site waits until this page has loaded its build;
  // then it may take over (the next visit is the new version).
  function letNewVersionIn() {
    const registration = swRegistration;
    if (!registration) return;
    const loaded = () => {
      if (registration.waiting) registration.waiting.postMessage('kolvaro-draw-loaded');
    };
    const watch = (worker) => {
      if (worker) worker.addEventListener('statechange', loaded);
    };
    loaded();
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
    // Offline the check fails, and the kept version goes on.
    registration.update().catch(() => {});
  }

  async function start() {
    try {
      const helper = await serviceWorker();
      if (helper === null) return;
      if (kolvaro.variant !== 'workers' && helper !== '') kolvaro.why += ` (${helper})`;
      script = await addressScript();
      const options = {
        kolvaroPage: page,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      };
      if (kolvaro.variant === 'workers') {
        try {
          await loadBuild(window.kolvaroKernel.module('kolvaro-web-mt'));
          module = await window.createKolvaro(options);
        } catch (e) {
          // Never a dead page: the one-thread build runs anywhere.
          kolvaro.variant = 'single-thread';
          kolvaro.why = `the workers build failed (${e.message || e})`;
        }
      }
      if (!module) {
        await loadBuild(window.kolvaroKernel.module('kolvaro-web'));
        module = await window.createKolvaro(options);
      }
      letNewVersionIn();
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
