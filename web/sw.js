// The site's own service worker. It puts the cross-origin isolation headers
// on the site's responses, so the page can compute on workers from any
// static host that sends no headers of its own, and keeps the whole site in
// a cache, so the page opens and runs without network. Each version of the
// site has a cache of its own, named from a hash of its files; a new
// version replaces the old one on the next visit.
'use strict';

// tools/web_site.sh writes the site's version and files into this line.
const kSite = { version: 'unversioned', files: [] };
const kPrefix = 'kolvaro-draw-';
const kCache = kPrefix + kSite.version;

function siteUrl(name) {
  return new URL(name, self.registration.scope).href;
}
const kSiteFiles = new Set(kSite.files.map(siteUrl));

// Tells the site's pages, controlled or not (the one that installs this).
async function tell(message) {
  for (const client of await self.clients.matchAll({ includeUncontrolled: true })) {
    client.postMessage(message);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Past the browser's HTTP cache, so the files are this version's.
    const missing = [];
    await Promise.all(kSite.files.map(async (name) => {
      try {
        const response = await fetch(new Request(siteUrl(name), { cache: 'reload' }));
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        await cache.put(siteUrl(name), response);
      } catch (e) {
        missing.push(`${name} (${e.message || e})`);
      }
    }));
    // What the site lacks is named to its pages. The first version keeps
    // the rest, so the page opens offline as far as it can; a later one
    // comes whole or not at all (the kept one goes on, the next visit
    // tries again).
    if (missing.length > 0) {
      missing.sort();
      await tell({ kolvaroDraw: 'missing', files: missing });
      if (self.registration.active) {
        await caches.delete(kCache);
        throw new Error(`the site lacks ${missing.join(', ')}`);
      }
    }
    // The first version takes over at once; a later one waits until the
    // pages of the old one have loaded all they load (they say so below),
    // so no page gets half its files from each.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'kolvaro-draw-loaded') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function isolated(response) {
  if (response.type === 'opaque' || response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText,
                                       headers });
}

// What the page fetched besides the site (a script of ?script=) is kept
// as it comes, while the page reads it too: the page gets the response at
// its headers, never after the whole body. A body past the script cap
// (what kolvaro-replay reads) or slower than the page waits is not kept.
const kMaxKeptBytes = 64 << 20;
const kKeepMs = 300000;  // the page's own limit for a script's body
async function keep(cache, request, response) {
  if (!response.body) return;
  const reader = response.body.getReader();
  const parts = [];
  let size = 0;
  let whole = false;
  let timer = 0;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, kKeepMs); });
  try {
    for (;;) {
      const next = await Promise.race([reader.read(), late]);
      if (!next) return;
      if (next.done) break;
      size += next.value.length;
      if (size > kMaxKeptBytes) return;
      parts.push(next.value);
    }
    whole = true;
  } finally {
    clearTimeout(timer);
    if (!whole) reader.cancel().catch(() => {});
  }
  await cache.put(request, new Response(new Blob(parts), {
    status: response.status, statusText: response.statusText, headers: response.headers }));
}

// The network first, so a page online is always the server's (the site's
// files revalidated: a static host's heuristic freshness would give the
// last version from the browser's HTTP cache); the cache when the network
// is gone. A script the page fetched is kept too, so it plays offline as
// well.
async function respond(request, event) {
  const cache = await caches.open(kCache);
  const url = new URL(request.url);
  url.search = '';
  try {
    const response = kSiteFiles.has(url.href) ? await fetch(request, { cache: 'no-cache' })
                                              : await fetch(request);
    if (response.ok && !kSiteFiles.has(url.href)) {
      event.waitUntil(keep(cache, request, response.clone()).catch(() => {}));
    }
    return isolated(response);
  } catch (error) {
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    if (kept) return isolated(kept);
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request, event));
});
