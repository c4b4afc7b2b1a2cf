// The language server against a JSON-RPC client, as an editor's extension
// drives it: every request it offers, the diagnostics beside --check's own
// lines, and, on raw bytes, messages split and joined, refused ones, a
// client that goes away and an exit without a shutdown.
//   node protocol_test.mjs PACKAGES PELMORAN
// PACKAGES holds vscode-jsonrpc (npm install --prefix PACKAGES
// vscode-jsonrpc@8.2.1); without it the test skips with status 77.
import { spawn, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [packages, program] = process.argv.slice(2);
const pelmoran = path.resolve(program);
let rpc;
try {
  rpc = createRequire(path.join(path.resolve(packages), "package.json"))("vscode-jsonrpc/node");
} catch {
  console.log(`needs vscode-jsonrpc (npm install --prefix ${packages} vscode-jsonrpc@8.2.1)`);
  process.exit(77);
}

let failures = 0;
let finished = false;
// A wait that nothing answers empties node's loop, which would end it with 0.
process.on("exit", () => {
  if (!finished) {
    console.log("FAILED: the test stopped before its end, waiting for the server");
    process.exitCode = 1;
  }
});
function expect(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pelmoran-lsp-"));
process.on("exit", () => fs.rmSync(dir, { recursive: true, force: true }));
const crlf = (...lines) => lines.map((l) => l + "\r\n").join("");
const script = crlf("; a page", "OUT.TXT=HEAD.TPL(who=Eva%), %é% MISSING.TXT");
fs.writeFileSync(path.join(dir, "SITE.TXT"), script);
fs.writeFileSync(path.join(dir, "HEAD.TPL"), "<h1>(%who%)</h1>\n<p>(%title%)</p>\n");
const uri = (name) => "file://" + path.join(dir, name);

// --check's own findings, each as line, column and text.
const checked = spawnSync(pelmoran, ["--check", "SITE.TXT"], { cwd: dir, env: { ...process.env, LANG: "C.UTF-8" } });
const checkLines = checked.stdout.toString().trim().split("\n").map((l) => {
  const m = /^SITE\.TXT:(\d+):(?:(\d+):)? (.*)$/.exec(l);
  return { line: +m[1], column: m[2] ? +m[2] : 0, text: m[3] };
});
expect(checkLines.length === 3, `--check finds three things: ${checked.stdout}`);

// The session, as a client library drives it.
{
  const server = spawn(pelmoran, ["--lsp"], { cwd: os.tmpdir() });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(server.stdout), new rpc.StreamMessageWriter(server.stdin));
  const published = [];
  let wake = () => {};
  connection.onNotification("textDocument/publishDiagnostics", (p) => { published.push(p); wake(); });
  connection.listen();
  const next = async (forUri) => {
    for (;;) {
      const i = published.findIndex((p) => p.uri === forUri);
      if (i >= 0) return published.splice(i, 1)[0];
      await new Promise((resolve) => { wake = resolve; });
    }
  };
  const exited = new Promise((resolve) => server.on("exit", (code) => resolve(code)));

  const init = await connection.sendRequest("initialize", { processId: process.pid, rootUri: null, capabilities: {}, locale: "en" });
  expect(init.capabilities.textDocumentSync.change === 2, "initialize offers incremental sync");
  expect(init.capabilities.definitionProvider && init.capabilities.documentLinkProvider &&
    init.capabilities.hoverProvider && init.capabilities.completionProvider, "initialize offers definitions, links, hover and completion");
  connection.sendNotification("initialized", {});

  connection.sendNotification("textDocument/didOpen",
    { textDocument: { uri: uri("SITE.TXT"), languageId: "pelmoran", version: 1, text: script } });
  let d = await next(uri("SITE.TXT"));
  const lines = script.split("\r\n");
  const asCheck = d.diagnostics.map((x) => {
    // Back from UTF-16 units to bytes, as --check counts.
    const before = lines[x.range.start.line].slice(0, x.range.start.character);
    return { line: x.range.start.line + 1, column: Buffer.byteLength(before) + 1, text: x.message };
  });
  expect(JSON.stringify(asCheck) === JSON.stringify(checkLines),
    `the diagnostics are --check's findings, at the same places: ${JSON.stringify(asCheck)}`);
  expect(d.diagnostics.every((x) => x.severity === 1 && x.source === "pelmoran"), "each finding is an error");
  expect(d.diagnostics.map((x) => x.code).join() === "value-missing,missing-item-comma,source-missing",
    `each has its code: ${d.diagnostics.map((x) => x.code)}`);

  // Mended in the buffer, unsaved: ", title=Hi%" and a comma.
  const at = lines[1].indexOf("), ");
  connection.sendNotification("textDocument/didChange", {
    textDocument: { uri: uri("SITE.TXT"), version: 2 },
    contentChanges: [
      { range: { start: { line: 1, character: at + 6 }, end: { line: 1, character: at + 6 } }, text: "," },
      { range: { start: { line: 1, character: at }, end: { line: 1, character: at } }, text: ", title=Hi%" },
    ],
  });
  d = await next(uri("SITE.TXT"));
  expect(d.version === 2 && d.diagnostics.map((x) => x.code).join() === "source-missing",
    `the mended traps go: ${JSON.stringify(d.diagnostics.map((x) => x.code))}`);
  expect(fs.readFileSync(path.join(dir, "SITE.TXT"), "utf8") === script, "the script on disk is as it was");

  // A template opened in the editor: its unsaved text is what the script is checked against.
  connection.sendNotification("textDocument/didOpen",
    { textDocument: { uri: uri("HEAD.TPL"), languageId: "pelmoran-template", version: 1, text: "(%who%)((%when%)\n" } });
  d = await next(uri("SITE.TXT"));
  expect(d.diagnostics.map((x) => x.code).join() === "first-use,unused-value,source-missing",
    `the script meets the template's unsaved markers: ${d.diagnostics.map((x) => x.code)}`);
  const t = await next(uri("HEAD.TPL"));
  expect(t.diagnostics.length === 1 && t.diagnostics[0].code === "two-opening-parentheses" &&
    t.diagnostics[0].range.start.line === 0 && t.diagnostics[0].range.start.character === 8,
    `the template's own finding is at its line: ${JSON.stringify(t.diagnostics)}`);

  const def = await connection.sendRequest("textDocument/definition",
    { textDocument: { uri: uri("SITE.TXT") }, position: { line: 1, character: 10 } });
  expect(def && def.uri === uri("HEAD.TPL"), `definition leads to the template: ${JSON.stringify(def)}`);
  const none = await connection.sendRequest("textDocument/definition",
    { textDocument: { uri: uri("SITE.TXT") }, position: { line: 0, character: 2 } });
  expect(none === null, "no definition on a comment");
  const links = await connection.sendRequest("textDocument/documentLink", { textDocument: { uri: uri("SITE.TXT") } });
  expect(links.length === 1 && links[0].target === uri("HEAD.TPL") && links[0].range.start.character === 8,
    `one link, on the template's name (the target and the missing source lead nowhere): ${JSON.stringify(links)}`);
  const hover = async (name, line, character) => {
    const h = await connection.sendRequest("textDocument/hover",
      { textDocument: { uri: uri(name) }, position: { line, character } });
    return h === null ? null : h.contents.value;
  };
  // The script's line is now OUT.TXT=HEAD.TPL(who=Eva%, title=Hi%), %é%, MISSING.TXT.
  const onTemplate = await hover("SITE.TXT", 1, 10);
  expect(/^\*\*template\*\* `HEAD\.TPL`/.test(onTemplate) && /asks for the values: `who`/.test(onTemplate) &&
    /this item gives: `who=Eva%`, `title=Hi%`/.test(onTemplate), `hover on a template item: ${onTemplate}`);
  expect(/^\*\*target\*\* `OUT\.TXT`/.test(await hover("SITE.TXT", 1, 2)), "hover on a target");
  expect(/^\*\*literal\*\*.*`é`/.test(await hover("SITE.TXT", 1, 40)), "hover on a literal");
  expect(await hover("SITE.TXT", 0, 3) === null, "no hover on a comment");
  const onMarker = await hover("HEAD.TPL", 0, 2);
  expect(/^\*\*value\*\* `who`/.test(onMarker) && /`SITE\.TXT:2` `Eva`/.test(onMarker),
    `hover on a template's marker tells what each command gives it: ${onMarker}`);
  const complete = async (line, character) => (await connection.sendRequest("textDocument/completion",
    { textDocument: { uri: uri("SITE.TXT") }, position: { line, character } }));
  const parameters = await complete(1, 17);
  expect(parameters.length === 1 && parameters[0].label === "who" && parameters[0].insertText === "who=",
    `completion in a parameter list offers the template's markers: ${JSON.stringify(parameters)}`);
  const files = (await complete(1, 39)).map((i) => i.label).sort();
  expect(files.join() === "HEAD.TPL,SITE.TXT", `completion of a name offers the folder's files: ${files}`);
  try {
    await connection.sendRequest("textDocument/rename", {});
    expect(false, "an unknown request is refused");
  } catch (e) {
    expect(e.code === -32601, `an unknown request is refused: ${e.code} ${e.message}`);
  }
  connection.sendNotification("textDocument/didClose", { textDocument: { uri: uri("HEAD.TPL") } });
  d = await next(uri("SITE.TXT"));
  expect(d.diagnostics.map((x) => x.code).join() === "source-missing", "with the template closed, the disk's is read again");
  expect(await connection.sendRequest("shutdown") === null, "shutdown answers null");
  connection.sendNotification("exit");
  expect(await exited === 0, "exit after shutdown ends with 0");
}

// A keystroke's check reads no unchanged file from the disk again: the
// server's read calls, as the kernel counts them, are its standard input's.
{
  const many = fs.mkdtempSync(path.join(os.tmpdir(), "pelmoran-lsp-many-"));
  const sources = 60;
  let text = "";
  for (let i = 0; i < sources; ++i) {
    fs.writeFileSync(path.join(many, `S${i}.TXT`), "text\n");
    text += `T${i}.TXT=S${i}.TXT\r\n`;
  }
  fs.writeFileSync(path.join(many, "MANY.TXT"), text);
  const server = spawn(pelmoran, ["--lsp"], { cwd: os.tmpdir() });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(server.stdout), new rpc.StreamMessageWriter(server.stdin));
  let got = null;
  connection.onNotification("textDocument/publishDiagnostics", (p) => { got?.(p); });
  connection.listen();
  const diagnostics = () => new Promise((resolve) => { got = resolve; });
  const reads = () => +/syscr: (\d+)/.exec(fs.readFileSync(`/proc/${server.pid}/io`, "utf8"))[1];
  await connection.sendRequest("initialize", { processId: null, rootUri: null, capabilities: {} });
  const manyUri = "file://" + path.join(many, "MANY.TXT");
  let next = diagnostics();
  connection.sendNotification("textDocument/didOpen", { textDocument: { uri: manyUri, languageId: "pelmoran", version: 1, text } });
  await next;
  const before = reads();
  next = diagnostics();
  connection.sendNotification("textDocument/didChange", { textDocument: { uri: manyUri, version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: "; x\r\n" }] });
  const changed = await next;
  const during = reads() - before;
  expect(changed.version === 2 && during < sources / 4,
    `a change reads none of the ${sources} unchanged sources again: ${during} read calls`);
  fs.writeFileSync(path.join(many, "S0.TXT"), "(%marker%)\n");
  next = diagnostics();
  connection.sendNotification("textDocument/didChange", { textDocument: { uri: manyUri, version: 3 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 1, character: 0 } }, text: "" }] });
  const again = await next;
  expect(again.diagnostics.length === 1 && again.diagnostics[0].code === "raw-source-has-marker" &&
    again.diagnostics[0].severity === 3, `a source changed on disk is read again: ${JSON.stringify(again.diagnostics)}`);
  // Each check sees the folder as it is now: a file made since is there.
  next = diagnostics();
  connection.sendNotification("textDocument/didChange", { textDocument: { uri: manyUri, version: 4 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: "N.TXT=new.txt\r\n" }] });
  const before4 = (await next).diagnostics.map((d) => d.code).join();
  fs.writeFileSync(path.join(many, "NEW.TXT"), "x");
  next = diagnostics();
  connection.sendNotification("textDocument/didChange", { textDocument: { uri: manyUri, version: 5 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: "; y\r\n" }] });
  const after5 = (await next).diagnostics.map((d) => d.code).join();
  expect(before4 === "source-missing,raw-source-has-marker" && after5 === "source-other-case,raw-source-has-marker",
    `a file made on disk between two checks is seen: ${before4}; ${after5}`);
  await connection.sendRequest("shutdown");
  connection.sendNotification("exit");
  await new Promise((resolve) => server.on("exit", resolve));
  fs.rmSync(many, { recursive: true, force: true });
}

// Raw bytes: what the server answers, by id or by the error.
async function raw(chunks, { end = true, program = pelmoran } = {}) {
  const server = spawn(program, ["--lsp"]);
  const exited = new Promise((resolve) => server.on("exit", (c) => resolve(c)));
  // Bytes after an exit meet a closed pipe.
  server.stdin.on("error", () => {});
  let out = "";
  server.stdout.on("data", (b) => { out += b.toString("latin1"); });
  for (const c of chunks) {
    server.stdin.write(c);
    await new Promise((r) => setTimeout(r, 5));
  }
  if (end) server.stdin.end();
  const code = await exited;
  const messages = [];
  for (let rest = out; rest.length;) {
    const m = /^Content-Length: (\d+)\r\n\r\n/.exec(rest);
    const start = m[0].length;
    messages.push(JSON.parse(Buffer.from(rest.slice(start, start + +m[1]), "latin1").toString()));
    rest = rest.slice(start + +m[1]);
  }
  return { code, messages };
}
const frame = (o) => { const b = Buffer.from(JSON.stringify(o)); return Buffer.concat([Buffer.from(`Content-Length: ${b.length}\r\n\r\n`), b]); };
const init = frame({ jsonrpc: "2.0", id: 1, method: "initialize", params: { capabilities: {} } });
const shutdown = frame({ jsonrpc: "2.0", id: 2, method: "shutdown" });
const exit = frame({ jsonrpc: "2.0", method: "exit" });

{
  const all = Buffer.concat([init, shutdown, exit]);
  const split = [...all].map((b) => Buffer.from([b]));
  const r = await raw(split);
  expect(r.code === 0 && r.messages.map((m) => m.id).join() === "1,2", "messages split into single bytes are read");
  const joined = await raw([all]);
  expect(joined.code === 0 && joined.messages.map((m) => m.id).join() === "1,2", "messages joined in one read are read");
}
{
  const r = await raw([init, Buffer.from("Content-Length: 3\r\n\r\n{x}"), Buffer.from("Content-Type: a\r\n\r\n"), shutdown, exit]);
  const errors = r.messages.filter((m) => m.error);
  expect(errors.length === 2 && errors[0].id === null && errors[0].error.code === -32700 &&
    /not JSON/.test(errors[0].error.message) && /no Content-Length/.test(errors[1].error.message),
    `malformed messages are answered with an error: ${JSON.stringify(errors)}`);
  expect(r.code === 0 && r.messages.some((m) => m.id === 2), "and the server keeps running");
}
{
  const big = 64 * 1024 * 1024 + 1;
  const r = await raw([init, Buffer.from(`Content-Length: ${big}\r\n\r\n`), Buffer.alloc(big, 32), shutdown, exit]);
  const error = r.messages.find((m) => m.error);
  expect(error && /longer than the 64 MiB/.test(error.error.message) && r.messages.some((m) => m.id === 2) && r.code === 0,
    `an oversized message is refused and skipped: ${JSON.stringify(error)}`);
}
{
  const before = await raw([frame({ jsonrpc: "2.0", id: 7, method: "shutdown" }), init]);
  expect(before.messages[0].error.code === -32002, "a request before initialize is refused");
  const gone = await raw([init]);
  expect(gone.code === 1, "a client that goes away without shutdown leaves status 1");
  const noShutdown = await raw([init, exit], { end: false });
  expect(noShutdown.code === 1, "exit without shutdown ends with 1");
  // A second initialize, and one after shutdown, is an invalid request.
  const again = frame({ jsonrpc: "2.0", id: 3, method: "initialize", params: { capabilities: {} } });
  const twice = await raw([init, again, shutdown, again, exit]);
  const codes = twice.messages.filter((m) => m.id === 3).map((m) => m.error?.code).join();
  expect(codes === "-32600,-32600" && twice.code === 0, `initialize twice and after shutdown is refused: ${codes}`);
}

// pelmoran-nolfn's server checks as pelmoran-nolfn does: an empty target
// is a finding only where the output is made as VYSTUP.$$$ first.
{
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), "pelmoran-lsp-empty-"));
  fs.writeFileSync(path.join(empty, "E.TXT"), "=%x%\r\n");
  const open = frame({ jsonrpc: "2.0", method: "textDocument/didOpen", params: { textDocument: {
    uri: "file://" + path.join(empty, "E.TXT"), languageId: "pelmoran", version: 1, text: "=%x%\r\n" } } });
  const codes = async (program) => (await raw([init, open, shutdown, exit], { program }))
    .messages.filter((m) => m.method === "textDocument/publishDiagnostics")
    .flatMap((m) => m.params.diagnostics.map((d) => d.code)).join();
  const withLongNames = await codes(pelmoran);
  const without = await codes(path.join(path.dirname(pelmoran), "pelmoran-nolfn"));
  expect(withLongNames === "empty-target" && without === "",
    `each program's server checks as it does: "${withLongNames}" and "${without}"`);
  // Without its server beside it, the program says so.
  fs.copyFileSync(pelmoran, path.join(empty, "pelmoran"));
  fs.chmodSync(path.join(empty, "pelmoran"), 0o755);
  const alone = spawnSync(path.join(empty, "pelmoran"), ["--lsp"], { env: { ...process.env, LANG: "C.UTF-8" } });
  expect(alone.status === 2 && alone.stderr.toString() ===
    "pelmoran: cannot start the language server pelmoran-lsp next to this program\n",
    `a program without its server beside it says so: ${alone.status} ${alone.stderr}`);
  fs.rmSync(empty, { recursive: true, force: true });
}

finished = true;
console.log(failures === 0 ? "all passed" : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
