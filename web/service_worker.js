// glowtessera web: keeps the page and its soundtrack for visits without a
// network. The build writes its version and file lists below; a new build
// has a new version, whose cache replaces the old one.
'use strict';

const version = '@VERSION@';
const shell = @SHELL@;
const soundtrack = @SOUNDTRACK@;
// One cache per copy of the page (its scope) and build: another copy on the
// same site keeps its own.
const cachePrefix = `glowtessera ${self.registration.scope} `;
const cacheName = cachePrefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll([...shell, ...soundtrack])).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  const old = (name) => name.startsWith(cachePrefix) && name !== cacheName;
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter(old).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// This build's files from its cache, anything else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
