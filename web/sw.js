// The page's service worker: every file the game needs is kept, so it starts without a network
// after the first visit. Files come from the network first (asking the server each time, whatever
// the browser's own cache holds) and fall back to the kept copy, so a new build is picked up on
// the next start whenever the server can be reached.
const BUILD = "@MT_BUILD_STAMP@";
const CACHE = "munchtown-" + BUILD;
const FILES = ["./", "index.html", "page.js", "munchtown.js", "munchtown.wasm", "munchtown.data",
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("munchtown-") && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request, {cache: "no-cache"}).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true})));
});
