// The user's work kept in the browser across a reload: the files as the
// editor has them, the script, the mode and the file in view, in IndexedDB,
// which keeps files of any size the browser allows.

const kBase = "pelmoran-playground";
const kStore = "work";
const kKey = "current";

function open() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(kBase, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(kStore);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB cannot be opened"));
  });
}

function within(mode, act) {
  return open().then(
    (base) =>
      new Promise((resolve, reject) => {
        const step = base.transaction(kStore, mode);
        const request = act(step.objectStore(kStore));
        step.oncomplete = () => {
          base.close();
          resolve(request.result);
        };
        step.onerror = step.onabort = () => {
          base.close();
          reject(step.error ?? new Error("the browser refused to keep them"));
        };
      }));
}

// The work kept last, or undefined. Each record carries its version, which
// every save raises by one, so that a tab can tell that another one saved.
export const loadWork = () => within("readonly", (store) => store.get(kKey));

// Keeps the work when the kept record is still of the given version (or
// always, for null): {saved: true, version} with the new version, or
// {saved: false, version} with the one another tab kept in the meantime.
// The test and the write are one transaction, so no other tab comes between.
export function saveWork(work, expected) {
  let outcome = null;
  let refused = null; // what the put threw, which the transaction's abort would not tell
  return within("readwrite", (store) => {
    const request = store.get(kKey);
    request.onsuccess = () => {
      const version = request.result?.version ?? 0;
      if (expected !== null && version !== expected) {
        outcome = { saved: false, version };
        return;
      }
      try {
        store.put({ ...work, version: version + 1 }, kKey);
        outcome = { saved: true, version: version + 1 };
      } catch (error) {
        refused = error;
        store.transaction.abort();
      }
    };
    return request;
  }).then(
    () => outcome,
    (error) => {
      throw refused ?? error;
    });
}
