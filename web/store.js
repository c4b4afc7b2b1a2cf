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

// The work kept last, or undefined.
export const loadWork = () => within("readonly", (store) => store.get(kKey));

export const saveWork = (work) => within("readwrite", (store) => store.put(work, kKey));
