// The precompiled headers that the compiler's Worker made, kept in the
// browser (IndexedDB) for the next pages, which then compile at once
// instead of making them again. They are kept for one compiler, named by
// the digest of its files: those of another (the site rebuilt with a newer
// one) are dropped when the store opens. Each header is kept with the
// digest of its bytes, and one that no longer matches it when read is
// dropped: a damaged header must not fail every build after it. At most
// KEPT headers are kept (about 11 MB each), the oldest dropped first. Where
// the browser keeps nothing (a page opened from disk, in some browsers),
// every call fails, and the caller makes the headers as before.

const NAME = "exercices-compilateur";
const STORE = "entetes";
// When each header was kept, by the same keys: read without the headers.
const TIMES = "dates";
const KEPT = 8;

const digestOf = async (bytes) => new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
const same = (a, b) => a.length === b.length && a.every((byte, index) => byte === b[index]);

// compiler: the digest of the compiler's files. Returns { get(key),
// put(key, bytes), drop(key) }, all promises; get resolves to the bytes,
// or undefined when none are kept or those kept are damaged.
export function headerStore(compiler) {
  const opened = new Promise((resolve, reject) => {
    const request = indexedDB.open(NAME, 2);
    request.onupgradeneeded = () => {
      // The first version of the store kept its headers unchecked.
      for (const name of [...request.result.objectStoreNames]) request.result.deleteObjectStore(name);
      request.result.createObjectStore(STORE);
      request.result.createObjectStore(TIMES);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }).then(async (database) => {
    const keys = await call(database, TIMES, "readonly", (store) => store.getAllKeys());
    for (const key of keys.filter((key) => !key.startsWith(`${compiler}\n`))) await remove(database, key);
    return database;
  });
  const full = (key) => `${compiler}\n${key}`;
  const drop = (key) => opened.then((database) => remove(database, full(key)));
  return {
    async get(key) {
      const database = await opened;
      const kept = await call(database, STORE, "readonly", (store) => store.get(full(key)));
      if (kept === undefined) return undefined;
      if (kept?.bytes instanceof Uint8Array && kept.digest instanceof Uint8Array && same(await digestOf(kept.bytes), kept.digest)) return kept.bytes;
      await drop(key);
      return undefined;
    },
    async put(key, bytes) {
      const database = await opened;
      const digest = await digestOf(bytes);
      await call(database, STORE, "readwrite", (store) => store.put({ bytes, digest }, full(key)));
      await call(database, TIMES, "readwrite", (store) => store.put(Date.now(), full(key)));
      const keys = await call(database, TIMES, "readonly", (store) => store.getAllKeys());
      const times = await call(database, TIMES, "readonly", (store) => store.getAll());
      const oldest = keys.map((key, index) => [key, times[index]]).sort((a, b) => a[1] - b[1]);
      for (const [old] of oldest.slice(0, Math.max(0, oldest.length - KEPT))) await remove(database, old);
    },
    drop,
  };
}

async function remove(database, key) {
  await call(database, STORE, "readwrite", (store) => store.delete(key));
  await call(database, TIMES, "readwrite", (store) => store.delete(key));
}

function call(database, name, mode, act) {
  return new Promise((resolve, reject) => {
    const request = act(database.transaction(name, mode).objectStore(name));
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}
