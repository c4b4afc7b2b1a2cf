// The tool off the page's thread: each message is a check or a run of the
// page's files, and the answer is what the run printed and what it changed,
// so that typing never waits for either.
//   {id, files: [{name, text, lineEnd, ends}], args, longNames, english}
//   -> {id, status, console, changed: [{name, bytes, text, lineEnds}], gone: [names], starved}
//   -> {id, error: {kind: "load" | "layout" | "fault", message, and for a layout reason and name}}
// Every message is answered, whatever fails, so that the page never waits
// for an answer that does not come.
import { LayoutError, loadPelmoran } from "./pelmoran.js";
import { fileBytes, fromBytes, latin1, lineEndsOf } from "./text.js";

let tool = null;

const same = (a, b) => a !== undefined && a.length === b.length && a.every((x, i) => x === b[i]);

async function answer({ id, files, args, longNames, english }) {
  if (tool === null) {
    try {
      tool = await loadPelmoran(fetch("pelmoran.wasm"));
    } catch (error) {
      return { id, error: { kind: "load", message: error.message } };
    }
  }
  // Names and the command line are the tool's 8-bit text, as the files' bytes are.
  const eightBit = (text) => fileBytes({ text, lineEnd: "lf", ends: null });
  let laid;
  let result;
  try {
    laid = files.map((f) => ({ name: f.name, nameBytes: eightBit(f.name), bytes: fileBytes(f) }));
    const given = laid.map((f) => ({ name: f.nameBytes, bytes: f.bytes }));
    result = tool.run({ files: given, args: eightBit(args.join(" ")), longNames, english });
    for (const f of result.files) f.name = latin1(f.nameBytes);
  } catch (error) {
    if (error instanceof LayoutError)
      return { id, error: { kind: "layout", reason: error.reason, name: error.fileName, message: error.message } };
    // A fault inside the module leaves its memory as it stood: start afresh.
    tool = null;
    return { id, error: { kind: "fault", message: error.message } };
  }
  const before = new Map(laid.map((f) => [f.name, f.bytes]));
  const after = new Set(result.files.map((f) => f.name));
  const changed = result.files
    .filter((f) => !f.folder && !same(before.get(f.name), f.bytes))
    .map((f) => {
      const shown = fromBytes(f.name, f.bytes);
      return { name: f.name, bytes: f.bytes, text: shown.text, lineEnds: lineEndsOf(shown) };
    });
  return {
    id,
    status: result.status,
    console: latin1(result.console).replace(/\r\n/g, "\n"),
    changed,
    gone: laid.filter((f) => !after.has(f.name)).map((f) => f.name),
    starved: result.starved,
  };
}

async function reply(data) {
  let message;
  try {
    message = await answer(data);
  } catch (error) {
    tool = null;
    message = { id: data?.id, error: { kind: "fault", message: error.message } };
  }
  try {
    self.postMessage(message, (message.changed ?? []).map((f) => f.bytes.buffer));
  } catch (error) {
    self.postMessage({ id: data?.id, error: { kind: "fault", message: error.message } });
  }
}

// One message at a time, in order.
let queue = Promise.resolve();
self.addEventListener("message", ({ data }) => {
  queue = queue.then(() => reply(data));
});
