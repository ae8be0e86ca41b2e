// Keeps the page's files so that it opens again without a network: each
// request goes to the network first, and the copy kept from the last answer
// stands in when the network fails. Only this page's own files pass here.
'use strict';

const store = 'alembra-page';
const files = ['./', 'index.html', 'style.css', 'app.js', 'worker.js', 'alembra/index.js',
  'alembra/engine.js', 'alembra/alembra.wasm', 'favicon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(store);
    await cache.addAll(files);
    await self.skipWaiting();
  })());
});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(store);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (e) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    }
  })());
});
