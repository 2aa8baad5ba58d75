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
  // Back and Forward belong to a running program (and leave the room of
  // "Start again" to it once it has ended).
  const historyButtons = document.getElementById('history');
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
    // loading, running, ended; yours once a script has played (to its end,
    // or to just before the action that would end the program) and the
    // program goes on with the page's keyboard and mouse
    state: 'loading',
    status: null,      // 0 ended by the program, 2 a script handed over, 1 an error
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
  let kept = null;          // a kept session the next run goes on from, once
  let continuing = false;   // whether this run does
  // The text the "Play a script" box was given for those bytes: Play plays
  // the bytes themselves while the box still holds it (a text shown is
  // not always the bytes: broken UTF-8).
  let scriptShown = null;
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

  // The screen's size and place on the page: web/fit.js.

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
      continuing = kept !== null;
      const bytes = continuing ? kept : script;
      kept = null;
      kolvaro.runs += 1;
      kolvaro.state = 'running';
      kolvaro.status = null;
      kolvaro.message = '';
      kolvaro.sessionFull = false;
      againButton.hidden = true;
      historyButtons.hidden = false;
      if (scriptProblem !== '') {
        say(`${scriptProblem}. Kolvaro-Draw starts without it: the keyboard and the mouse ` +
            `go to the program. ${buildLine()}`);
        scriptProblem = '';
      } else {
        say((continuing ? 'Going on from the last visit\'s session.'
          : script !== null ? 'Playing a script…'
          : 'Running: the keyboard and the mouse go to the program.') + ' ' +
            (kolvaro.keptLeft ? 'The address\'s script comes before the last visit\'s ' +
                                'session, which is kept until this one replaces it. ' : '') +
            buildLine());
        kolvaro.keptLeft = false;
      }
      return bytes;
    },
    // The session is kept to 64 MiB, what kolvaro-replay reads; a test
    // sets window.kolvaroSessionCap to a smaller number of bytes to reach it.
    sessionCap() {
      return Number(window.kolvaroSessionCap) || 0;
    },
    note(text) {
      say(text);
    },
    continues() {
      return continuing;
    },
    keep(bytes) {
      if (window.kolvaroKept) window.kolvaroKept.save(bytes, say);
    },
    sessionFull(cap) {
      kolvaro.sessionFull = true;
      const size = cap >= 1 << 20 ? `${cap / (1 << 20)} MiB` : `${cap} bytes`;
      say(`The session is too long to record further: "Save session" and "Copy link" keep ` +
          `its first ${size}; the program goes on. ${buildLine()}`);
    },
    // longest: the most busy pumps (one a column, and the waits for the
    // workers) between two of the browser's turns.
    computed(ms, yieldedMs, turns, longest) {
      kolvaro.timings.push(ms);
      kolvaro.yields.push({ ms: yieldedMs, turns, longest });
    },
    // The last line is cut and escaped by the program, as its own messages
    // show outside text.
    ended(status, message, last) {
      kolvaro.state = 'ended';
      kolvaro.status = status;
      kolvaro.message = message;
      if (status === 0) {
        say('Kolvaro-Draw has ended ("Ende:").');
      } else if (status === 2) {
        say(`The script ran out: ${message}. Its last line: "${last}". ` +
            'The screen is the last one it reached.');
      } else {
        say(`Kolvaro-Draw stopped: ${message}`);
      }
      againButton.hidden = false;
      historyButtons.hidden = true;
    },
    // The script has played (run out while the program waits for input, or
    // stopped before the action that would end the program): the program
    // is the person's from the screen it reached.
    handedOver(message, last) {
      kolvaro.state = 'yours';
      kolvaro.status = 2;
      kolvaro.message = message;
      say(`The script has played (${message.replace(/: the program waits.*$/, '')}, ` +
          `"${last}"). The program is yours now: the keyboard, the mouse and touch go on ` +
          `from this screen. ${buildLine()}`);
      againButton.hidden = false;
      canvas.focus();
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
    if (script === null || scriptBox.value !== scriptShown) {
      script = scriptBox.value.trim() === '' ? null : new TextEncoder().encode(scriptBox.value);
      scriptShown = scriptBox.value;
    }
    restart();
  });

  // A script's text in the "Play a script" box; one of megabytes is not
  // shown (the page would hold it twice more), Start again plays it.
  const kShownBytes = 1 << 20;
  function showScript(bytes) {
    if (bytes.length <= kShownBytes) {
      scriptBox.value = new TextDecoder().decode(bytes);
    } else {
      scriptBox.value = '';
      scriptBox.placeholder = `(The address's script, ${(bytes.length / (1 << 20)).toFixed(1)} ` +
                              'MiB, is too long to show here; "Start again" plays it again.)';
    }
    scriptShown = scriptBox.value;
  }
  // A link opened in this very tab (web/session.js): its bytes play at once.
  window.kolvaroPlayBytes = (bytes) => {
    script = bytes;
    showScript(bytes);
    restart();
  };
  shotButton.addEventListener('click', screenshot);

  // Back and Forward, as Ctrl+Z and Ctrl+Y: buttons that leave the focus
  // where it is (on the screen, for the program's keys).
  for (const [id, back] of [['back', 1], ['forward', 0]]) {
    const button = document.getElementById(id);
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      if (!module) return;
      module._kd_web_step(back);
      wake();
    });
  }

  // The last visit's session, offered beside "Start afresh"; a script the
  // address names comes first, and the line says so.
  async function offerKept() {
    const offer = document.getElementById('kept');
    if (!window.kolvaroKept) return;
    let bytes = null;
    try {
      bytes = await window.kolvaroKept.load();
    } catch (e) {
      scriptProblem = scriptProblem ||
        `The last visit's session cannot be read (${e.message || e})`;
      return;
    }
    if (!bytes || bytes.length === 0) return;
    if (script !== null || scriptProblem !== '') {
      kolvaro.keptLeft = true;
      return;
    }
    offer.hidden = false;
    document.getElementById('continue').addEventListener('click', () => {
      offer.hidden = true;
      kept = bytes;
      restart();
    });
    document.getElementById('afresh').addEventListener('click', () => {
      offer.hidden = true;
      canvas.focus();
    });
  }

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
  // reporting outside the canvas until the buttons are released. One
  // pointer is the mouse: the one that pressed while none held a button (a
  // mouse, the first finger down), or a mouse or pen hovering then. Other
  // fingers meanwhile are not the mouse (they would press, jump and release
  // it), nor are they after the first lifts.
  let mouseId = null;
  let mouseHeld = false;
  function pointer(e) {
    if (!module || e.pointerId !== mouseId) return;
    const r = canvas.getBoundingClientRect();
    const x = Math.min(W - 1, Math.max(0, Math.floor((e.clientX - r.left) * W / r.width)));
    const y = Math.min(H - 1, Math.max(0, Math.floor((e.clientY - r.top) * H / r.height)));
    module._kd_web_pointer(x, y, e.buttons & 7);
    wake();
  }
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (mouseHeld && e.pointerId !== mouseId) return;
    mouseId = e.pointerId;
    mouseHeld = true;
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pointer(e);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!mouseHeld && e.buttons === 0) mouseId = e.pointerId;
    pointer(e);
  });
  // (web/touch_keys.js turns a finger the browser takes over into an up.)
  canvas.addEventListener('pointerup', (e) => {
    pointer(e);
    if (e.pointerId === mouseId && (e.buttons & 7) === 0) mouseHeld = false;
  });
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

  // What kolvaro-replay reads (kMaxScriptBytes, src/hosts/script/script_size.h).
  const kMaxScriptBytes = 64 << 20;
  // A server that never answers, or sends without end, must not keep the
  // page loading: the headers come within 30 s, the whole body within 5
  // minutes and the cap. A test asks for shorter times ({ headersMs,
  // bodyMs }, as JSON) by the tab's sessionStorage, which every engine's
  // driver can set before the page loads.
  function fetchLimits() {
    let wish = {};
    try {
      wish = JSON.parse(sessionStorage.getItem('kolvaro-draw-fetch-limits')) || {};
    } catch (e) {
      // No storage, or not JSON: the limits stand.
    }
    return { headersMs: Number(wish.headersMs) || 30000, bodyMs: Number(wish.bodyMs) || 300000 };
  }

  // A script's bytes as the file holds them: the program reads them as
  // kolvaro-replay does (a byte-order mark, a NUL byte, broken UTF-8). They
  // are read as they come, into one array where the server says their
  // length, and never past the cap.
  async function loadScript(url) {
    class Failed extends Error {}
    const failed = (why) => new Failed(`The script ${shown(url)} could not be fetched: ${why}`);
    const limits = fetchLimits();
    const controller = new AbortController();
    const within = (promise, until, why) => {
      let timer = 0;
      const late = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(failed(why)), Math.max(0, until - Date.now()));
      });
      return Promise.race([promise, late]).finally(() => clearTimeout(timer));
    };
    const seconds = (ms) => `${Math.round(ms / 100) / 10} s`;
    try {
      const response = await within(fetch(url, { signal: controller.signal }),
                                    Date.now() + limits.headersMs,
                                    `no answer within ${seconds(limits.headersMs)}`);
      if (!response.ok) throw failed(`HTTP ${response.status}`);
      const tooLarge = failed(`too large: scripts are read up to ${kMaxScriptBytes >> 20} MiB`);
      if (!response.body) return new Uint8Array(0);
      const declared = Number(response.headers.get('Content-Length'));
      if (declared > kMaxScriptBytes) throw tooLarge;
      let whole = declared > 0 ? new Uint8Array(declared) : null;
      const parts = [];
      let size = 0;
      const reader = response.body.getReader();
      const until = Date.now() + limits.bodyMs;
      for (;;) {
        const { done, value } = await within(reader.read(), until,
                                             `not all of it came within ${seconds(limits.bodyMs)}`);
        if (done) break;
        if (size + value.length > kMaxScriptBytes) throw tooLarge;
        if (whole && size + value.length <= whole.length) {
          whole.set(value, size);
        } else {
          if (whole) parts.push(whole.subarray(0, size));
          whole = null;
          parts.push(value);
        }
        size += value.length;
      }
      if (whole) return size === whole.length ? whole : whole.slice(0, size);
      const bytes = new Uint8Array(size);
      let at = 0;
      for (let i = 0; i < parts.length; ++i) {
        bytes.set(parts[i], at);
        at += parts[i].length;
        parts[i] = null;
      }
      return bytes;
    } catch (e) {
      throw e instanceof Failed ? e : failed(e.message || e);
    } finally {
      // Whatever is still coming is not wanted (a no-op once it has all come).
      controller.abort();
    }
  }

  // The script the address names (#script= or ?script=), or null; one that
  // cannot be had is named, and the program starts on the keyboard and mouse.
  async function addressScript() {
    try {
      let bytes = null;
      if (window.kolvaroLink && window.kolvaroLink.isLink(location.hash)) {
        bytes = await window.kolvaroLink.scriptOf(location.hash);
      } else if (params.has('script')) {
        bytes = await loadScript(params.get('script'));
      }
      if (bytes !== null) showScript(bytes);
      return bytes;
    } catch (e) {
      scriptProblem = String(e.message || e);
    }
    return null;
  }

  // The workers build's files: tools/web_site.sh writes what the toolchain
  // made into this line (a workers' script of its own before Emscripten
  // 3.1.58, none after).
  const kWorkersBuild = ['kolvaro-web-mt.js', 'kolvaro-web-mt.wasm'];

  // Why a file of the site cannot be had, or '' where it can (its body
  // is not read).
  async function unavailable(name) {
    const stop = new AbortController();
    try {
      const response = await fetch(name, { signal: stop.signal });
      return response.ok ? '' : `${name}: HTTP ${response.status}`;
    } catch (e) {
      return `${name} cannot be fetched: ${e.message || e}`;
    } finally {
      stop.abort();
    }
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
  // The files the worker could not keep, as it names them (web/sw.js);
  // without the workers build's, only one thread can run.
  let siteLacks = [];
  // (Of the workers build's module the kernel takes: a module of the other
  // kernel missing is no loss.)
  const workersLack = () => siteLacks.filter((f) =>
    f.startsWith(`${window.kolvaroKernel.module('kolvaro-web-mt')}.`) ||
    f === 'kolvaro-web-mt.worker.js');
  async function serviceWorker() {
    if (!window.isSecureContext) return 'service workers need HTTPS or localhost';
    const noWorker = 'the browser runs no service worker here';
    if (!('serviceWorker' in navigator)) return noWorker;
    navigator.serviceWorker.addEventListener('message', (e) => {
      if (e.data && e.data.kolvaroDraw === 'missing') siteLacks = e.data.files.map(String);
    });
    navigator.serviceWorker.startMessages();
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
    // One whose install failed is gone at once; without the workers build
    // the isolation is of no use.
    const worker = registration.installing || registration.waiting || registration.active;
    const until = Date.now() + kTakeOverMs;
    let activeSince = 0;
    while (!navigator.serviceWorker.controller && Date.now() < until) {
      if (workersLack().length > 0) break;
      if (worker && worker.state === 'redundant') {
        return 'its service worker could not install' +
               (siteLacks.length > 0 ? `: the site lacks ${siteLacks.join(', ')}` : '');
      }
      if (!activeSince && registration.active && registration.active.state === 'activated') {
        activeSince = Date.now();
      }
      if (activeSince && Date.now() - activeSince > 500) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (workersLack().length > 0) return '';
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
      if (workersLack().length > 0) {
        kolvaro.variant = 'single-thread';
        kolvaro.why = `the site lacks its workers build's ${workersLack().join(', ')}`;
      } else if (kolvaro.variant !== 'workers' && helper !== '') {
        kolvaro.why += ` (${helper})`;
      }
      script = await addressScript();
      await offerKept();
      // Fresh for each build: a module takes its options object as its own.
      const options = () => ({
        kolvaroPage: page,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      });
      // Build NAME with the chosen kernel, or the plain one where the
      // fused module will not load.
      const kernel = window.kolvaroKernel;
      const create = async (name) => {
        if (kernel.fused) {
          try {
            await loadBuild(kernel.module(name));
            return await window.createKolvaro(options());
          } catch (e) {
            const wasm = `${kernel.module(name)}.wasm`;
            const noWasm = await unavailable(wasm);
            kernel.fallBack(`the fused kernel's ${wasm} did not load (${noWasm || e.message || e})`);
          }
        }
        await loadBuild(name);
        return window.createKolvaro(options());
      };
      if (kolvaro.variant === 'workers') {
        // A workers' script of its own is needed only at the first
        // diagram, too late to choose the build: small files, looked for
        // first.
        let noWorkerScript = '';
        const modules = /^kolvaro-web-mt(-relaxed)?\.(js|wasm)$/;
        for (const name of kWorkersBuild.filter((n) => !modules.test(n))) {
          noWorkerScript = noWorkerScript || await unavailable(name);
        }
        try {
          if (noWorkerScript !== '') throw new Error(noWorkerScript);
          module = await create('kolvaro-web-mt');
        } catch (e) {
          // Never a dead page: the one-thread build runs anywhere. Its
          // module names a missing .wasm only as a failed fetch.
          kolvaro.variant = 'single-thread';
          const wasm = `${kernel.module('kolvaro-web-mt')}.wasm`;
          const noWasm = noWorkerScript === '' ? await unavailable(wasm) : '';
          kolvaro.why = `the workers build failed (${noWasm || e.message || e})`;
        }
      }
      if (!module) {
        module = await create('kolvaro-web');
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
