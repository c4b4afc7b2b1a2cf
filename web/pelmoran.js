// Pelmoran in WebAssembly: the same program as on the command line, over
// files that live in the module's memory. Nothing is read from or sent to
// anywhere else.
//
//   const tool = await loadPelmoran(fetch("pelmoran.wasm"));  // or the module's bytes
//   const result = tool.run({files, args: ["SITE.TXT"], longNames: true, english: false});
//   // result.files: [{name, bytes, folder, readOnly}], result.console: bytes, result.status,
//   // result.starved: the memory could not grow for a file the run wrote
//
// A file is {name, bytes (Uint8Array), folder, readOnly}; a folder has no
// bytes. A name is a string, taken as UTF-8, or its bytes; names come back
// as strings, with nameBytes next to them. A file that cannot be laid out
// throws a LayoutError, whose message says why in a user's words.

export async function loadPelmoran(source) {
  const given = await source;
  const { instance } = typeof Response !== "undefined" && given instanceof Response
    ? await WebAssembly.instantiateStreaming(given, {})
    : await WebAssembly.instantiate(given, {});
  instance.exports.__wasm_call_ctors();
  return new Pelmoran(instance.exports);
}

// reason: "noRoom", "badName", "nameTaken" or "fileAndFolder"; fileName: the
// file's name.
export class LayoutError extends Error {
  constructor(reason, fileName, message) {
    super(message);
    this.reason = reason;
    this.fileName = fileName;
  }
}

const encoder = new TextEncoder();
const bytesOfName = (name) => (typeof name === "string" ? encoder.encode(name) : name);
const slash = "/".charCodeAt(0);

// The files, and before them every folder their names lead through that is
// not among them. Each folder made here is marked made.
function withFolders(files) {
  const key = (bytes) => bytes.join(",");
  const given = new Set(files.filter((f) => f.folder).map((f) => key(bytesOfName(f.name))));
  const folders = [];
  for (const file of files) {
    const name = bytesOfName(file.name);
    for (let i = 1; i < name.length; ++i) {
      if (name[i] !== slash) continue;
      const folder = name.slice(0, i);
      if (given.has(key(folder))) continue;
      given.add(key(folder));
      folders.push({ name: folder, folder: true, made: true });
    }
  }
  return [...folders, ...files];
}

const shownName = (name) => (typeof name === "string" ? name : new TextDecoder().decode(name));

// What pelmoran_put's codes mean. A name taken by a folder made for the
// names under it is a file and a folder of one name, not two files.
function layoutFailure(code, file, size, made) {
  const name = shownName(file.name);
  if (code === 1) return new LayoutError("noRoom", name, `there is no memory for ${name} (${size} bytes)`);
  if (code === 2) return new LayoutError("badName", name, `the name "${name}" is empty or contains a zero byte`);
  if (made.has(name)) return new LayoutError("fileAndFolder", name, `${name} is a file and a folder of other files`);
  return new LayoutError("nameTaken", name, `two files are named ${name}`);
}

class Pelmoran {
  constructor(exports) {
    this.exports = exports;
  }

  // Lays the files out, runs the command line (the words after the program's
  // name, as a shell would hand them over, or their bytes), and reads
  // everything back.
  run({ files = [], args = [], longNames = true, english = false }) {
    const x = this.exports;
    x.pelmoran_reset();
    const laid = withFolders(files);
    const made = new Set(laid.filter((f) => f.made).map((f) => shownName(f.name)));
    for (const file of laid) {
      const name = bytesOfName(file.name);
      const bytes = file.folder ? new Uint8Array(0) : file.bytes;
      const room = x.pelmoran_room(name.length + bytes.length) >>> 0;
      if (room !== 0) {
        this.#memory().set(name, room);
        this.#memory().set(bytes, room + name.length);
      }
      const put = room === 0 ? 1 : x.pelmoran_put(name.length, bytes.length, file.folder ? 1 : 0, file.readOnly ? 1 : 0);
      if (put !== 0) throw layoutFailure(put, file, bytes.length, made);
    }
    const words = args instanceof Uint8Array ? args : encoder.encode(args.join(" "));
    const room = x.pelmoran_room(words.length) >>> 0;
    if (room === 0) throw new LayoutError("noRoom", "", "there is no memory left for the command line");
    this.#memory().set(words, room);
    const status = x.pelmoran_run(words.length, longNames ? 1 : 0, english ? 1 : 0);
    return {
      status,
      files: this.#files(),
      console: this.#copy(x.pelmoran_console(), x.pelmoran_console_size()),
      starved: x.pelmoran_starved() === 1,
    };
  }

  #memory() {
    return new Uint8Array(this.exports.memory.buffer);
  }

  // The module's addresses and sizes are unsigned 32-bit numbers, which reach
  // JavaScript as signed ones: past 2 GiB they would be negative.
  #copy(at, size) {
    const from = at >>> 0;
    const n = size >>> 0;
    return n === 0 ? new Uint8Array(0) : this.#memory().slice(from, from + n);
  }

  #files() {
    const x = this.exports;
    const files = [];
    for (let i = 0; i < x.pelmoran_entries(); ++i) {
      if (!x.pelmoran_used(i)) continue;
      const nameBytes = this.#copy(x.pelmoran_name(i), x.pelmoran_name_length(i));
      const folder = x.pelmoran_folder(i) === 1;
      files.push({
        name: new TextDecoder().decode(nameBytes),
        nameBytes,
        folder,
        readOnly: x.pelmoran_read_only(i) === 1,
        bytes: folder ? new Uint8Array(0) : this.#copy(x.pelmoran_bytes(i), x.pelmoran_size(i)),
      });
    }
    return files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }
}
