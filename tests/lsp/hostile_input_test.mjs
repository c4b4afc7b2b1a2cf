// The language server against hostile input: messages a careless or broken
// client sends, and documents and names that lead to files which are no
// plain files. After each case the server must answer a request at once;
// its diagnostics must be what --check says of the same bytes.
//   node hostile_input_test.mjs PELMORAN
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { answersAfter, checked, crlf, expect, finish, folder, initialized, pelmoran, uriOf } from "./raw_client.mjs";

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

// A keystroke reads no unchanged file from the disk again: a template with a
// finding, not open in the editor, is opened by the first check alone.
const strace = spawnSync("strace", ["-V"]).status === 0;
if (strace) {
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

finish(!strace);
