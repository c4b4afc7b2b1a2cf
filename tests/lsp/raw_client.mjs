// A raw client of the language server for the tests of hostile input: a
// server in a folder of the test's own, its messages as they come, and the
// end of the test, which ends the servers that still run by their pids and
// removes the folders.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const pelmoran = path.resolve(process.argv[2]);
let failures = 0;
export function expect(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
}

const folders = [];
export function folder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pelmoran-hostile-"));
  folders.push(dir);
  return dir;
}
const servers = new Set();
process.on("exit", () => {
  // A server that hangs is ended here, by its own pid.
  for (const s of servers) if (s.exitCode === null && s.signalCode === null) s.kill("SIGKILL");
  for (const dir of folders) fs.rmSync(dir, { recursive: true, force: true });
});

export const frame = (body) => {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(JSON.stringify(body));
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`), bytes]);
};
export const crlf = (...lines) => lines.map((l) => l + "\r\n").join("");
export const uriOf = (file) => "file://" + file;

// A server with a raw stream, in a folder, its memory limited or its opens
// traced into a file where asked. A server built with the address sanitizer
// maps terabytes of shadow memory at its start, so no limit can be set on it.
const limitable = !process.env.PELMORAN_SANITIZED;
export function start(cwd, { memoryKiB, trace, fifo } = {}) {
  // A FIFO as standard input where asked, as a client that speaks over a
  // pipe gives it (node's own pipes to a child are sockets).
  const input = fifo ? fs.openSync(fifo, "r+") : "pipe";
  const stdio = [input, "pipe", "inherit"];
  const child = memoryKiB && limitable
    ? spawn("sh", ["-c", `ulimit -v ${memoryKiB} && exec "$0" --lsp`, pelmoran], { cwd, stdio })
    : trace
      ? spawn("strace", ["-f", "-qq", "-o", trace, "-e", "trace=open,openat", pelmoran, "--lsp"], { cwd, stdio })
      : spawn(pelmoran, ["--lsp"], { cwd, stdio });
  servers.add(child);
  const s = { child, messages: [], wake: () => {}, pending: Buffer.alloc(0) };
  child.stdout.on("data", (chunk) => {
    s.pending = Buffer.concat([s.pending, chunk]);
    for (;;) {
      const end = s.pending.indexOf("\r\n\r\n");
      if (end < 0) break;
      const length = Number(/Content-Length: (\d+)/i.exec(s.pending.subarray(0, end).toString())[1]);
      if (s.pending.length < end + 4 + length) break;
      s.messages.push(JSON.parse(s.pending.subarray(end + 4, end + 4 + length).toString()));
      s.pending = s.pending.subarray(end + 4 + length);
    }
    s.wake();
  });
  if (fifo) fs.closeSync(input);
  const writer = fifo ? fs.openSync(fifo, "r+") : null;
  if (!fifo) child.stdin.on("error", () => {});
  child.on("exit", () => {
    if (writer !== null) fs.closeSync(writer);
    s.wake();
  });
  s.send = (body) => (writer !== null ? fs.writeSync(writer, frame(body)) : child.stdin.write(frame(body)));
  s.request = (id, method, params) => s.send({ jsonrpc: "2.0", id, method, params });
  s.notify = (method, params) => s.send({ jsonrpc: "2.0", method, params });
  s.open = (file, text, languageId = "pelmoran") =>
    s.notify("textDocument/didOpen", { textDocument: { uri: uriOf(file), languageId, version: 1, text } });
  // The first message that fits, within the seconds given; null after them.
  s.next = async (fits, seconds = 5) => {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const i = s.messages.findIndex(fits);
      if (i >= 0) return s.messages.splice(i, 1)[0];
      if (Date.now() >= until || child.exitCode !== null || child.signalCode !== null) return null;
      await new Promise((resolve) => {
        s.wake = resolve;
        setTimeout(resolve, Math.min(100, until - Date.now()));
      });
    }
  };
  s.reply = (id, seconds) => s.next((m) => m.id === id && !m.method, seconds);
  // The parameters of the next diagnostics of the file.
  s.diagnostics = async (file, seconds) =>
    (await s.next((m) => m.method === "textDocument/publishDiagnostics" && m.params.uri === uriOf(file), seconds))?.params ?? null;
  return s;
}

export async function initialized(cwd, options = {}) {
  const s = start(cwd, options);
  s.request(0, "initialize", { processId: null, rootUri: null, capabilities: {}, locale: "en" });
  await s.reply(0, 10);
  s.notify("initialized", {});
  return s;
}

// After the case, a request of a method the server does not offer must be
// answered, and the server must still run.
export async function answersAfter(s, what, seconds = 5) {
  s.request("probe", "probe/after");
  const reply = await s.reply("probe", seconds);
  const running = s.child.exitCode === null && s.child.signalCode === null;
  expect(reply !== null && reply.error?.code === -32601 && running,
    `${what}: the server still answers (${running ? "running" : `ended with ${s.child.signalCode ?? s.child.exitCode}`}, ` +
    `${reply ? `answered ${JSON.stringify(reply).slice(0, 120)}` : "no answer"})`);
  s.child.kill("SIGKILL");
}

// --check's findings of a script in its folder, as file, line and text.
export function checked(dir, script) {
  const run = spawnSync(pelmoran, ["--check", script], { cwd: dir, env: { ...process.env, LANG: "C.UTF-8" } });
  return run.stdout.toString().trim().split("\n").filter(Boolean).map((l) => {
    const m = /^([^:]*):(\d+):(?:\d+:)? (?:note: )?(.*)$/.exec(l);
    return m ? `${m[1]}:${m[2]}: ${m[3]}` : l;
  }).sort();
}

// The status is 77, which ctest takes as a skip, where every case passed but
// one needed what the machine lacks.
export function finish(skipped = false) {
  console.log(failures ? `${failures} FAILED` : skipped ? "passed, one case skipped" : "all passed");
  process.exit(failures ? 1 : skipped ? 77 : 0);
}
