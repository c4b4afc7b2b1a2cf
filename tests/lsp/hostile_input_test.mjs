// The language server against hostile input: messages a careless or broken
// client sends, documents and names that lead to files which are no plain
// files, and sizes that a keystroke must still answer. After each case the
// server must answer a request at once; its diagnostics must be what
// --check says of the same bytes.
//   node hostile_input_test.mjs PELMORAN
// Not run by the suite yet: each case that fails here is a fault found.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const pelmoran = path.resolve(process.argv[2]);
let failures = 0;
function expect(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
}

const folders = [];
function folder() {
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

const frame = (body) => {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(JSON.stringify(body));
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`), bytes]);
};
const crlf = (...lines) => lines.map((l) => l + "\r\n").join("");
const uriOf = (file) => "file://" + file;

// A server with a raw stream, in a folder, its memory limited or its opens
// traced into a file where asked.
function start(cwd, { memoryKiB, trace, fifo } = {}) {
  // A FIFO as standard input where asked, as a client that speaks over a
  // pipe gives it (node's own pipes to a child are sockets).
  const input = fifo ? fs.openSync(fifo, "r+") : "pipe";
  const stdio = [input, "pipe", "inherit"];
  const child = memoryKiB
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

async function initialized(cwd, options = {}) {
  const s = start(cwd, options);
  s.request(0, "initialize", { processId: null, rootUri: null, capabilities: {}, locale: "en" });
  await s.reply(0, 10);
  s.notify("initialized", {});
  return s;
}

// After the case, a request of a method the server does not offer must be
// answered, and the server must still run.
async function answersAfter(s, what, seconds = 5) {
  s.request("probe", "probe/after");
  const reply = await s.reply("probe", seconds);
  const running = s.child.exitCode === null && s.child.signalCode === null;
  expect(reply !== null && reply.error?.code === -32601 && running,
    `${what}: the server still answers (${running ? "running" : `ended with ${s.child.signalCode ?? s.child.exitCode}`}, ` +
    `${reply ? `answered ${JSON.stringify(reply).slice(0, 120)}` : "no answer"})`);
  s.child.kill("SIGKILL");
}

// --check's findings of a script in its folder, as file, line and text.
function checked(dir, script) {
  const run = spawnSync(pelmoran, ["--check", script], { cwd: dir, env: { ...process.env, LANG: "C.UTF-8" } });
  return run.stdout.toString().trim().split("\n").filter(Boolean).map((l) => {
    const m = /^([^:]*):(\d+):(?:\d+:)? (?:note: )?(.*)$/.exec(l);
    return m ? `${m[1]}:${m[2]}: ${m[3]}` : l;
  }).sort();
}

// Messages that break the server's reading of a request.
const messages = [
  ["a jsonrpc member that is a number", '{"jsonrpc":2,"id":1,"method":"shutdown"}'],
  ["a number too large for a double", '{"jsonrpc":"2.0","id":1,"method":"probe/x","params":{"n":1e400}}'],
  ["parameters nested 100,000 deep",
    '{"jsonrpc":"2.0","method":"initialized","params":' + "[".repeat(100000) + "]".repeat(100000) + "}"],
];
for (const [what, body] of messages) {
  const s = await initialized(os.tmpdir());
  s.send(Buffer.from(body));
  await answersAfter(s, what);
}

// A request whose id is of a kind the server does not take is still answered
// (an invalid request, with a null id), so that the client stops waiting.
for (const [what, id] of [["a fractional id", 1.5], ["an object as id", { a: 1 }], ["an array as id", [1]]]) {
  const s = await initialized(os.tmpdir());
  s.send({ jsonrpc: "2.0", id, method: "textDocument/hover", params: {} });
  const reply = await s.next((m) => !m.method && (m.id === null || JSON.stringify(m.id) === JSON.stringify(id)), 3);
  expect(reply !== null, `${what}: the request is answered`);
  s.child.kill("SIGKILL");
}

// Names that lead to a FIFO, to the server's own standard input, to a huge
// file, and a document whose name is the root folder. A check refuses them
// or reads them in bounded blocks; so must every other reading of the server.
{
  const dir = folder();
  spawnSync("mkfifo", [path.join(dir, "PIPE.TPL"), path.join(dir, "PIPE.TXT")]);
  fs.symlinkSync("/proc/self/fd/0", path.join(dir, "STDIN.TPL"));
  const huge = path.join(dir, "HUGE.TXT");
  fs.writeFileSync(huge, "(%a");
  fs.truncateSync(huge, 3 * 2 ** 29);  // 1.5 GiB, sparse
  fs.symlinkSync("HUGE.TXT", path.join(dir, "HUGE.TPL"));
  const hoverAt = (file, character) => ({ textDocument: { uri: uriOf(file) }, position: { line: 0, character } });
  const script = path.join(dir, "SITE.TXT");
  const cases = [
    ["a document that is a FIFO, sent with LF line ends", (s) => s.open(path.join(dir, "PIPE.TXT"), "A=%x%\nB=%y%\n")],
    ["hover on a template that is a FIFO", (s) => {
      s.open(script, crlf("OUT.HTM=PIPE.TPL(a=1%)"));
      s.request(1, "textDocument/hover", hoverAt(script, 10));
    }],
    ["completion in the parameters of a template that is a FIFO", (s) => {
      s.open(script, crlf("OUT.HTM=PIPE.TPL(a=1%)"));
      s.request(1, "textDocument/completion", hoverAt(script, 17));
    }],
    ["hover on a template linked to the server's standard input", (s) => {
      s.open(script, crlf("OUT.HTM=STDIN.TPL(a=1%)"));
      s.request(1, "textDocument/hover", hoverAt(script, 10));
    }],
    ["a document of 1.5 GiB, sent with LF line ends, in 1 GiB of memory", (s) => s.open(huge, "A=%x%\nB=%y%\n"), 1 << 20, 30],
    ["a template of 1.5 GiB with a finding, in 1 GiB of memory", (s) => s.open(script, crlf("OUT.HTM=HUGE.TPL(a=1%)")), 1 << 20, 60],
    ["a document named by the root folder", (s) => s.open("/", crlf("OUT.HTM=%x%"))],
  ];
  for (const [n, [what, act, memoryKiB, seconds]] of cases.entries()) {
    // A FIFO of its own for each server: bytes one never read stay in it.
    const fifo = path.join(dir, `INPUT${n}`);
    spawnSync("mkfifo", [fifo]);
    const s = await initialized(dir, { memoryKiB, fifo });
    act(s);
    await answersAfter(s, what, seconds);
  }
}

// A name with ".." after a link leads where the kernel takes it, as --check
// run there reads it.
{
  const dir = folder();
  fs.mkdirSync(path.join(dir, "real", "deep"), { recursive: true });
  fs.symlinkSync("real/deep", path.join(dir, "link"));
  fs.writeFileSync(path.join(dir, "real", "HEAD.TPL"), "(%who%)");
  const text = crlf("OUT.HTM=HEAD.TPL(who=Eva%)");
  fs.writeFileSync(path.join(dir, "real", "SITE.TXT"), text);
  const s = await initialized(dir);
  const spelled = path.join(dir, "link") + "/../SITE.TXT";
  s.open(spelled, text);
  const d = await s.diagnostics(spelled);
  const got = (d?.diagnostics ?? ["no diagnostics"]).map((x) => x.message).sort();
  const want = checked(path.join(dir, "real"), "SITE.TXT").map((l) => l.replace(/^[^ ]* /, ""));
  expect(JSON.stringify(got) === JSON.stringify(want),
    `a document named through a link and "..": ${JSON.stringify(got)} is --check's ${JSON.stringify(want)}`);
  s.child.kill("SIGKILL");
}

// A keystroke in a script of 10,000 commands, each with a finding, answers
// about as fast as --check of it; document links of 20,000 names come at once.
{
  const dir = folder();
  const file = path.join(dir, "SITE.TXT");
  const text = Array.from({ length: 10000 }, (_, i) => `OUT${i}.HTM=MISSING${i}.TXT\r\n`).join("");
  fs.writeFileSync(file, text);
  let from = Date.now();
  spawnSync(pelmoran, ["--check", "SITE.TXT"], { cwd: dir });
  const checkTime = Date.now() - from;
  const s = await initialized(dir);
  s.open(file, text);
  await s.diagnostics(file, 120);
  from = Date.now();
  s.notify("textDocument/didChange", { textDocument: { uri: uriOf(file), version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: "Q" }] });
  const d = await s.diagnostics(file, 120);
  const changeTime = Date.now() - from;
  expect(d?.diagnostics.length === 10000 && changeTime < 3 * checkTime + 500,
    `a change among 10,000 findings: diagnostics in ${changeTime} ms, --check takes ${checkTime} ms`);
  s.child.kill("SIGKILL");

  fs.writeFileSync(path.join(dir, "A.TXT"), "a");
  const list = "OUT.HTM=A.TXT,\r\n" + "A.TXT,\r\n".repeat(19999) + "A.TXT\r\n";
  const t = await initialized(dir);
  t.open(file, list);
  await t.diagnostics(file, 120);
  from = Date.now();
  t.request(1, "textDocument/documentLink", { textDocument: { uri: uriOf(file) } });
  const links = await t.reply(1, 120);
  const linkTime = Date.now() - from;
  expect(links?.result?.length === 20001 && linkTime < 1000, `document links of 20,000 names in ${linkTime} ms`);
  t.child.kill("SIGKILL");
}

// A keystroke reads no unchanged file from the disk again: a template with a
// finding, not open in the editor, is opened by the first check alone.
if (spawnSync("strace", ["-V"]).status === 0) {
  const dir = folder();
  fs.writeFileSync(path.join(dir, "HEAD.TPL"), "<h1>(%who</h1>\n");
  const file = path.join(dir, "SITE.TXT");
  const text = crlf("OUT.HTM=HEAD.TPL(who=Eva%)");
  const trace = path.join(dir, "trace");
  const opens = () => fs.readFileSync(trace, "utf8").split("\n").filter((l) => l.includes("HEAD.TPL")).length;
  const s = await initialized(dir, { trace });
  s.open(file, text);
  await s.diagnostics(file);
  const opensBefore = opens();
  for (let version = 2; version < 7; version++) {
    s.notify("textDocument/didChange", { textDocument: { uri: uriOf(file), version },
      contentChanges: [{ range: { start: { line: 1, character: 0 }, end: { line: 1, character: 0 } }, text: " " }] });
    await s.next((m) => m.method === "textDocument/publishDiagnostics" && m.params.version === version);
  }
  s.request(1, "probe/x");
  await s.reply(1);
  const more = opens() - opensBefore;
  expect(more === 0, `five keystrokes open the unchanged template ${more} more times`);
  // The server ends by itself, not strace alone.
  s.notify("exit");
  s.child.stdin.end();
  await s.next(() => false, 5);
} else {
  console.log("skipped: the count of a keystroke's reads needs strace");
}

console.log(failures ? `${failures} FAILED` : "all passed");
process.exit(failures ? 1 : 0);
