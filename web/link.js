// The page's link: "#files=" and, in base64url, the deflated JSON of
// {script, mode, longNames, files: [[name, base64url of the bytes]]}. A link
// is read with its size checked while it unpacks, and every way it can be
// wrong has its own reason, which the page tells.
import { base64url, fromBase64url } from "./text.js";

// The longest address Chromium keeps; Firefox and Safari keep longer ones.
export const kLongestAddress = 2 * 1024 * 1024;
// The most that a link's files may hold, in all.
export const kLargestFiles = 32 * 1024 * 1024;
// The most that a link may unpack to: its files in base64, which is 4/3 of
// them, with room for their names.
export const kLargestUnpacked = 48 * 1024 * 1024;
export const kModes = ["", "--batch", "--strict", "--check", "--list"];

// Why a link cannot be opened: a key of the page's texts, and a number for it.
export class LinkError extends Error {
  constructor(reason, amount = 0) {
    super(reason);
    this.reason = reason;
    this.amount = amount;
  }
}

async function transform(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

// The address for the files; a LinkError "filesTooLarge" when the files are
// more than a link opens with, "linkTooLong" when it is longer than an
// address holds.
export async function makeLink(base, shared) {
  const size = shared.files.reduce((sum, f) => sum + f.bytes.length, 0);
  if (size > kLargestFiles) throw new LinkError("filesTooLarge", size);
  const json = JSON.stringify({
    script: shared.script,
    mode: shared.mode,
    longNames: shared.longNames,
    files: shared.files.map((f) => [f.name, base64url(f.bytes)]),
  });
  const packed = await transform(new TextEncoder().encode(json), new CompressionStream("deflate-raw"));
  const address = `${base}#files=${base64url(packed)}`;
  if (address.length > kLongestAddress) throw new LinkError("linkTooLong", address.length);
  return address;
}

// Unpacks at most kLargestUnpacked bytes, and stops as soon as there are more.
async function inflate(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    let part;
    try {
      part = await reader.read();
    } catch {
      throw new LinkError("linkDamaged");
    }
    if (part.done) break;
    size += part.value.length;
    if (size > kLargestUnpacked) {
      reader.cancel().catch(() => {});
      throw new LinkError("linkUnpacksTooLarge", kLargestUnpacked);
    }
    chunks.push(part.value);
  }
  const json = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    json.set(chunk, at);
    at += chunk.length;
  }
  return json;
}

// Null when the hash is no link of files; the files it holds; or a LinkError.
export async function readLink(hash) {
  if (!hash.startsWith("#files")) return null;
  const packed = hash.startsWith("#files=") ? fromBase64url(hash.slice("#files=".length)) : null;
  if (packed === null || packed.length === 0) throw new LinkError("linkDamaged");
  let shared;
  try {
    shared = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(await inflate(packed)));
  } catch (error) {
    if (error instanceof LinkError) throw error;
    throw new LinkError("linkDamaged");
  }
  const isText = (x) => typeof x === "string";
  if (
    shared === null || typeof shared !== "object" || !Array.isArray(shared.files) || !isText(shared.script) ||
    shared.files.length === 0 ||
    !shared.files.every((f) => Array.isArray(f) && f.length === 2 && isText(f[0]) && f[0] !== "" && isText(f[1]))
  )
    throw new LinkError("linkNotFiles");
  const files = [];
  const names = new Set();
  let size = 0;
  for (const [name, bytes] of shared.files) {
    const decoded = fromBase64url(bytes);
    if (decoded === null || names.has(name)) throw new LinkError("linkNotFiles");
    size += decoded.length;
    if (size > kLargestFiles) throw new LinkError("linkTooLarge", kLargestFiles);
    names.add(name);
    files.push({ name, bytes: decoded });
  }
  return {
    files,
    script: names.has(shared.script) ? shared.script : files[0]?.name ?? "",
    mode: kModes.includes(shared.mode) ? shared.mode : "--strict",
    longNames: shared.longNames !== false,
  };
}
