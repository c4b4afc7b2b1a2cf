// A file as the editor shows it and as the tool gets it. The tool's text is
// 8-bit, one byte a character; the editor shows one character a byte and a
// line break for each line end. A file keeps its own line ends: those it had
// stay where they are, and the line ends typed into it are its choice, CR LF
// or LF. So a file is {name, text, lineEnd, ends}: ends is null when every
// line end is lineEnd, else one letter for each line break of the text ("r"
// CR LF, "n" LF, "c" CR alone).

export const kCrLf = "crlf";
export const kLf = "lf";
const kEndBytes = { r: [13, 10], n: [10], c: [13] };
const kEndLetter = { [kCrLf]: "r", [kLf]: "n" };

// Bytes as characters, without a spread that a large file would overflow.
export function latin1(bytes) {
  let text = "";
  for (let at = 0; at < bytes.length; at += 8192)
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
  return text;
}

function count(text, what) {
  let n = 0;
  for (let at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.length)) ++n;
  return n;
}

// A file's bytes as the editor shows them, with the line ends they have. A
// file without a line end takes the given choice.
export function fromBytes(name, bytes, lineEnd = kCrLf) {
  const raw = latin1(bytes);
  const crlf = count(raw, "\r\n");
  const lf = count(raw, "\n") - crlf;
  const cr = count(raw, "\r") - crlf;
  const text = raw.replace(/\r\n|\r|\n/g, "\n");
  if (cr === 0 && (lf === 0 || crlf === 0)) return { name, text, lineEnd: lf > 0 ? kLf : crlf > 0 ? kCrLf : lineEnd, ends: null };
  const ends = Array.from(raw.matchAll(/\r\n|\r|\n/g), (m) => (m[0] === "\r\n" ? "r" : m[0] === "\n" ? "n" : "c")).join("");
  return { name, text, lineEnd: lf > crlf ? kLf : kCrLf, ends };
}

// The bytes the tool gets: each character its byte, one it cannot hold a ?.
export function fileBytes(file) {
  const { text, ends } = file;
  const breaks = count(text, "\n");
  const own = kEndBytes[kEndLetter[file.lineEnd] ?? "r"];
  let size = text.length - breaks;
  if (ends === null) size += breaks * own.length;
  else for (let i = 0; i < ends.length; ++i) size += kEndBytes[ends[i]].length;
  const bytes = new Uint8Array(size);
  let at = 0;
  let line = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c === 10) {
      for (const b of ends === null ? own : kEndBytes[ends[line]]) bytes[at++] = b;
      ++line;
    } else {
      bytes[at++] = c < 256 ? c : 63;
    }
  }
  return bytes;
}

// A change of the text at the line break numbered line (from 0), of a text
// that had breaks line breaks: it removed some breaks and added others. The
// breaks added take the file's own line end, or, for an undo, the ends given
// back; those before and after stay as they were. Gives the line ends after
// it (null when every one is the file's own) and the ends it removed.
export function endsAfter(ends, lineEnd, { line, breaks, removed, added, restored = null }) {
  const own = kEndLetter[lineEnd];
  if (ends === null && (restored === null || restored.split(own).join("") === "")) return { ends, removed: null };
  const all = ends ?? own.repeat(breaks);
  const next = all.slice(0, line) + (restored ?? own.repeat(added)) + all.slice(line + removed);
  return { ends: next.split(own).join("") === "" ? null : next, removed: all.slice(line, line + removed) };
}

// The file with every line end its choice.
export function withLineEnd(file, lineEnd) {
  return { ...file, lineEnd, ends: null };
}

// What the file's line ends are, for the page to show: kCrLf, kLf, "mixed",
// or "none" for a file of one line without a line end.
export function lineEndsOf(file) {
  if (file.ends !== null) return "mixed";
  return file.text.includes("\n") ? file.lineEnd : "none";
}

// The places of the characters the tool's 8-bit text cannot hold, each
// {line, column, character}, the first `limit` of them.
export function unheldPlaces(text, limit = 20) {
  const places = [];
  const unheld = /[^\x00-\xff]/gu;
  let line = 1;
  let lineStart = 0;
  let seen = 0;
  for (let m; places.length < limit && (m = unheld.exec(text)) !== null; ) {
    for (let at = text.indexOf("\n", seen); at >= 0 && at < m.index; at = text.indexOf("\n", at + 1)) {
      ++line;
      lineStart = at + 1;
    }
    seen = m.index;
    places.push({ line, column: m.index - lineStart + 1, character: m[0] });
  }
  return places;
}

// base64url in blocks, for bytes of any size.
export function base64url(bytes) {
  let text = "";
  for (let at = 0; at < bytes.length; at += 3 * 8192) text += btoa(latin1(bytes.subarray(at, at + 3 * 8192)));
  return text.replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// Null when the text is no base64url.
export function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
