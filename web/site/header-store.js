// The precompiled headers that the compiler's Worker made, kept in the
// browser (IndexedDB) for the next pages, which then compile at once
// instead of making them again. They are kept for one compiler: those of
// another (the site rebuilt with a newer one) are dropped when the store
// opens. Where the browser keeps nothing (a page opened from disk, in some
// browsers), every call fails, and the caller makes the headers as before.

const NAME = "exercices-compilateur";
const STORE = "entetes";

// compiler: a text that tells the compiler from any other (its files' names
// and sizes). Returns { get(key), put(key, bytes) }, both promises.
export function headerStore(compiler) {
  const opened = new Promise((resolve, reject) => {
    const request = indexedDB.open(NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }).then(async (database) => {
    const keys = await call(database, "readonly", (store) => store.getAllKeys());
    for (const key of keys.filter((key) => !key.startsWith(`${compiler}\n`))) await call(database, "readwrite", (store) => store.delete(key));
    return database;
  });
  return {
    get: (key) => opened.then((database) => call(database, "readonly", (store) => store.get(`${compiler}\n${key}`))),
    put: (key, bytes) => opened.then((database) => call(database, "readwrite", (store) => store.put(bytes, `${compiler}\n${key}`))),
  };
}

function call(database, mode, act) {
  return new Promise((resolve, reject) => {
    const request = act(database.transaction(STORE, mode).objectStore(STORE));
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}
