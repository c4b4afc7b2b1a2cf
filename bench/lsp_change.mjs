// The language server on a large script: the time from a change in the
// editor to its diagnostics, and the server's peak resident size, beside
// --check of the same script; then the sizes where work that grows with the
// square shows: a change among as many findings, and document links and a
// hover after 40,000 names, each beside --check of its script.
//   node lsp_change.mjs PELMORAN FOLDER SCRIPT CHANGES
// FOLDER holds SCRIPT and the files it names; each change types a byte into
// the last command's source name, and the next takes it out again. The
// scripts of the sizes are written into FOLDER beside it.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const [pelmoran, folder, scriptName, changesArg] = process.argv.slice(2);
const changes = +changesArg;
const scriptPath = path.resolve(folder, scriptName);
const uri = "file://" + scriptPath;
const text = fs.readFileSync(scriptPath, "utf8");
const lines = text.split("\r\n");
const last = lines.length - 2;

let server, pending, waiting, replies;
function startServer() {
  server = spawn(path.resolve(pelmoran), ["--lsp"], { stdio: ["pipe", "pipe", "inherit"] });
  pending = Buffer.alloc(0);
  waiting = new Map();  // version -> resolve
  replies = new Map();  // id -> resolve
  server.stdout.on("data", (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      const end = pending.indexOf("\r\n\r\n");
      if (end < 0) return;
      const length = +/Content-Length: (\d+)/.exec(pending.subarray(0, end).toString())[1];
      if (pending.length < end + 4 + length) return;
      const message = JSON.parse(pending.subarray(end + 4, end + 4 + length).toString());
      pending = pending.subarray(end + 4 + length);
      if (message.method === "textDocument/publishDiagnostics" && waiting.has(message.params.version)) {
        waiting.get(message.params.version)(message.params.diagnostics);
        waiting.delete(message.params.version);
      }
      if (!message.method && replies.has(message.id)) {
        replies.get(message.id)(message.result);
        replies.delete(message.id);
      }
    }
  });
}
const send = (message) => {
  const body = Buffer.from(JSON.stringify({ jsonrpc: "2.0", ...message }));
  server.stdin.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
};
const diagnosticsOf = (version) => new Promise((resolve) => waiting.set(version, resolve));
const replyOf = (id) => new Promise((resolve) => replies.set(id, resolve));
const since = (started) => Number(process.hrtime.bigint() - started) / 1e6;
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
function checkMs(script) {
  const times = [];
  for (let i = 0; i < 3; ++i) {
    const t = process.hrtime.bigint();
    spawnSync(path.resolve(pelmoran), ["--check", script], { cwd: folder });
    times.push(since(t));
  }
  return median(times);
}

startServer();

send({ id: 1, method: "initialize", params: { capabilities: {}, locale: "en" } });
let started = process.hrtime.bigint();
let reply = diagnosticsOf(1);
send({ method: "textDocument/didOpen", params: { textDocument: { uri, languageId: "pelmoran", version: 1, text } } });
let found = await reply;
const openMs = Number(process.hrtime.bigint() - started) / 1e6;
if (found.length !== 0) throw new Error(`the script has findings: ${JSON.stringify(found[0])}`);

const times = [];
const at = lines[last].length;
for (let version = 2; version < 2 + changes; ++version) {
  const typed = version % 2 === 0;
  const change = typed
    ? { range: { start: { line: last, character: at }, end: { line: last, character: at } }, text: "x" }
    : { range: { start: { line: last, character: at }, end: { line: last, character: at + 1 } }, text: "" };
  started = process.hrtime.bigint();
  reply = diagnosticsOf(version);
  send({ method: "textDocument/didChange", params: { textDocument: { uri, version }, contentChanges: [change] } });
  found = await reply;
  times.push(Number(process.hrtime.bigint() - started) / 1e6);
  if (found.length !== (typed ? 1 : 0)) throw new Error(`change ${version}: ${found.length} diagnostics`);
}
const peak = +/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${server.pid}/status`, "utf8"))[1];
send({ id: 2, method: "shutdown" });
send({ method: "exit" });
await new Promise((resolve) => server.on("exit", resolve));

const checkTimes = [];
for (let i = 0; i < 3; ++i) {
  const t = process.hrtime.bigint();
  spawnSync(path.resolve(pelmoran), ["--check", scriptName], { cwd: folder });
  checkTimes.push(Number(process.hrtime.bigint() - t) / 1e6);
}
const timed = spawnSync("/usr/bin/time", ["-f", "%M", path.resolve(pelmoran), "--check", scriptName], { cwd: folder });
const checkPeak = +timed.stderr.toString().trim().split("\n").pop();
console.log(`language server on ${lines.length - 1} commands: open ${openMs.toFixed(1)} ms, ` +
  `a change to its diagnostics ${median(times).toFixed(1)} ms (median of ${changes}), peak ${peak} KiB`);
console.log(`--check of the same script: ${median(checkTimes).toFixed(1)} ms, peak ${checkPeak} KiB`);

// A script with a finding in each command: a change to its diagnostics.
async function openScript(name, text) {
  fs.writeFileSync(path.join(folder, name), text);
  const fileUri = "file://" + path.resolve(folder, name);
  startServer();
  send({ id: 1, method: "initialize", params: { capabilities: {}, locale: "en" } });
  const opened = diagnosticsOf(1);
  send({ method: "textDocument/didOpen", params: { textDocument: { uri: fileUri, languageId: "pelmoran", version: 1, text } } });
  await opened;
  return fileUri;
}
async function stopServer() {
  send({ id: 9, method: "shutdown" });
  send({ method: "exit" });
  await new Promise((resolve) => server.on("exit", resolve));
}
const foundCommands = lines.length - 1;
{
  const found = Array.from({ length: foundCommands }, (_, i) => `out/F${i}.TXT = src/MISSING${i}.TXT\r\n`).join("");
  const fileUri = await openScript("FOUND.TXT", found);
  const t = process.hrtime.bigint();
  const reply = diagnosticsOf(2);
  send({ method: "textDocument/didChange", params: { textDocument: { uri: fileUri, version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: " " }] } });
  const d = await reply;
  const ms = since(t);
  if (d.length !== foundCommands) throw new Error(`${d.length} diagnostics of ${foundCommands} findings`);
  await stopServer();
  console.log(`a change among ${foundCommands} findings: ${ms.toFixed(1)} ms; --check ${checkMs("FOUND.TXT").toFixed(1)} ms`);
}
{
  const names = 40000;
  const source = lines[0].split("= ")[1];
  const list = `out/ALL.TXT = ${source},\r\n` + `${source},\r\n`.repeat(names - 2) + `${source}\r\n`;
  const fileUri = await openScript("NAMES.TXT", list);
  let t = process.hrtime.bigint();
  let reply = replyOf(2);
  send({ id: 2, method: "textDocument/documentLink", params: { textDocument: { uri: fileUri } } });
  const links = await reply;
  const linkMs = since(t);
  if (links.length !== names) throw new Error(`${links.length} document links of ${names} names`);
  t = process.hrtime.bigint();
  reply = replyOf(3);
  send({ id: 3, method: "textDocument/hover", params: { textDocument: { uri: fileUri }, position: { line: names - 1, character: 1 } } });
  await reply;
  const hoverMs = since(t);
  await stopServer();
  console.log(`${names} names: document links ${linkMs.toFixed(1)} ms, a hover after them ${hoverMs.toFixed(1)} ms; ` +
    `--check ${checkMs("NAMES.TXT").toFixed(1)} ms`);
}
