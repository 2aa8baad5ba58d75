// The session as a script (docs/SCRIPTS.md), as kolvaro-draw --record
// writes it: the program's web build records each run (see
// src/bin/kolvaro_web.cpp). "Save session" downloads it; "Copy link" gives
// the page's address with #script= and the script as base64url (RFC 4648
// section 5, no padding) of its raw DEFLATE stream (RFC 1951), which
// kolvaro-replay --link makes as well. Opening such a link plays it, as
// ?script= does. A script is bytes, as kolvaro-replay reads them: a link
// holds them as they are, UTF-8 or not.
'use strict';

(() => {
  const kPrefix = '#script=';
  // A link cannot make the page hold more than this: what kolvaro-replay
  // reads, and what a session is kept to.
  const kMaxScriptBytes = 64 << 20;
  // The longest link every engine opens (Firefox's; Chromium and WebKit
  // open longer ones), as kolvaro-replay --link has it (kMaxLinkChars in
  // src/bin/script_link.h). A test sets window.kolvaroLinkLimit lower.
  const kMaxLinkChars = 1048572;
  function linkLimit() {
    return Number(window.kolvaroLinkLimit) || kMaxLinkChars;
  }

  function toBase64url(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 32768) {
      s += String.fromCharCode(...bytes.subarray(i, i + 32768));
    }
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  class TooLong extends Error {}

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
      throw new Error('not base64url');
    }
    const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(s, (c) => c.charCodeAt(0));
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  async function inflate(bytes) {
    const reader = new Blob([bytes]).stream()
      .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kMaxScriptBytes) {
        reader.cancel();
        throw new TooLong(`The link's script is over ${kMaxScriptBytes >> 20} MiB`);
      }
      parts.push(value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  // The page's own address, without a script of its own.
  function pageAddress() {
    const u = new URL(location.href);
    u.hash = '';
    u.searchParams.delete('script');
    return u.href;
  }

  async function linkFor(script) {
    return pageAddress() + kPrefix + toBase64url(await deflate(new TextEncoder().encode(script)));
  }

  function isLink(hash) {
    return hash.startsWith(kPrefix);
  }

  // The link's script as bytes, or an error that says what is wrong with it.
  async function scriptOf(hash) {
    const damaged = (why) => new Error(`The link's script is damaged: ${why}`);
    let packed;
    try {
      packed = fromBase64url(hash.slice(kPrefix.length));
    } catch (e) {
      throw damaged('it is not base64url');
    }
    try {
      return await inflate(packed);
    } catch (e) {
      if (e instanceof TooLong) throw e;
      throw damaged(`its compressed data is not valid (${String(e.message || e).replace(/\.$/, '')})`);
    }
  }

  // Why a link cannot be shared ('' where it can): longer than browsers open.
  function tooLong(link) {
    const most = linkLimit();
    if (link.length <= most) return '';
    return `This session's link would have ${link.length} characters, and browsers open ` +
           `links of at most ${most}: "Save session" keeps it as a file to share instead ` +
           '(kolvaro-replay plays it, and the page by ?script=).';
  }

  // kolvaro.js plays a link's script when the page opens.
  window.kolvaroLink = { isLink, scriptOf, tooLong };
  window.kolvaroSessionLink = () => linkFor(window.kolvaroSessionScript());

  function stamp(d) {
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
           `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  function save() {
    const text = window.kolvaroSessionScript();
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = `kolvaro-draw-session-${stamp(new Date())}.script`;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  const saveButton = document.getElementById('save-session');
  const linkButton = document.getElementById('copy-link');
  const linkBox = document.getElementById('link');
  if (saveButton) saveButton.addEventListener('click', save);
  if (linkButton && linkBox) {
    linkButton.addEventListener('click', async () => {
      const link = await window.kolvaroSessionLink();
      const why = tooLong(link);
      if (why !== '') {
        linkBox.value = '';
        linkBox.hidden = true;
        const status = document.getElementById('status');
        if (status) status.textContent = why;
        return;
      }
      linkBox.value = link;
      try {
        await navigator.clipboard.writeText(link);
        linkBox.hidden = true;
        linkButton.textContent = 'Link copied';
        setTimeout(() => { linkButton.textContent = 'Copy link'; }, 2000);
      } catch {
        // No clipboard here: the link stands beside the button to copy by hand.
        linkBox.hidden = false;
        linkBox.select();
      }
    });
  }

  // A link opened in this very tab changes only the address's end.
  window.addEventListener('hashchange', async () => {
    if (!isLink(location.hash) || !window.kolvaroPlayBytes) return;
    try {
      window.kolvaroPlayBytes(await scriptOf(location.hash));
    } catch (e) {
      const status = document.getElementById('status');
      if (status) status.textContent = String(e.message || e);
    }
  });
})();
