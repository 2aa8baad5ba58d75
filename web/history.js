// The session kept in the browser's storage (IndexedDB) for the next
// visit, as kolvaro-draw keeps it in the state folder: the script of the
// way the session is on, given by the program after each checkpoint (see
// src/bin/kolvaro_web.cpp). A browser that refuses the storage (a private
// window, a full disk) is named once, and the page runs on.
'use strict';

(() => {
  const kDatabase = 'kolvaro-draw';
  const kStore = 'sessions';
  const kKey = 'last';
  let opened = null;  // a promise of the database, or of why there is none
  let told = false;

  function open() {
    if (opened) return opened;
    opened = new Promise((resolve, reject) => {
      let request;
      try {
        if (!window.indexedDB) throw new Error('this browser offers no IndexedDB');
        request = indexedDB.open(kDatabase, 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(kStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error || new Error('the storage was refused'));
      request.onblocked = () => reject(new Error('another page holds the storage'));
    });
    return opened;
  }

  function transact(mode, act) {
    return open().then((db) => new Promise((resolve, reject) => {
      const t = db.transaction(kStore, mode);
      const request = act(t.objectStore(kStore));
      t.oncomplete = () => resolve(request.result);
      t.onerror = () => reject(t.error || new Error('the storage failed'));
      t.onabort = () => reject(t.error || new Error('the storage was refused'));
    }));
  }

  window.kolvaroKept = {
    // The kept script's bytes, or null; rejects with the storage's reason.
    load() {
      return transact('readonly', (s) => s.get(kKey)).then((v) => (v ? new Uint8Array(v) : null));
    },
    // Keeps bytes; the first failure is said through say(line), once.
    save(bytes, say) {
      const copy = bytes.slice().buffer;
      return transact('readwrite', (s) => s.put(copy, kKey)).catch((e) => {
        if (told) return;
        told = true;
        say(`The session is not kept for the next visit: ${e.message || e}. The program goes on.`);
      });
    },
  };
})();
