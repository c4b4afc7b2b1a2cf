// The language server on large scripts: a keystroke among 10,000 findings,
// document links of 40,000 names and a hover after them each come about as
// fast as --check of the same script. Work that grows with the square of the
// findings or the names (each counted from the text's start, or looked for in
// a list) takes many seconds here.
//   node large_script_test.mjs PELMORAN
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

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pelmoran-large-"));
const servers = [];
process.on("exit", () => {
  for (const s of servers) if (s.exitCode === null && s.signalCode === null) s.kill("SIGKILL");
  fs.rmSync(dir, { recursive: true, force: true });
});

const uriOf = (file) => "file://" + file;

function start() {
  const child = spawn(pelmoran, ["--lsp"], { cwd: dir, stdio: ["pipe", "pipe", "inherit"] });
  servers.push(child);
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
  child.on("exit", () => s.wake());
  s.send = (message) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: "2.0", ...message }));
    child.stdin.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
  };
  s.next = async (fits, seconds) => {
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
  s.reply = (id) => s.next((m) => m.id === id && !m.method, 120);
  s.diagnostics = async (version) =>
    (await s.next((m) => m.method === "textDocument/publishDiagnostics" && m.params.version === version, 120))?.params;
  s.send({ id: 0, method: "initialize", params: { capabilities: {}, locale: "en" } });
  return s;
}

// The time of a step in ms, and --check's median of three of the script.
async function timed(step) {
  const from = Date.now();
  const result = await step();
  return [result, Date.now() - from];
}
function checkTime(script) {
  const times = [0, 1, 2].map(() => {
    const from = Date.now();
    spawnSync(pelmoran, ["--check", script], { cwd: dir });
    return Date.now() - from;
  });
  return times.sort((a, b) => a - b)[1];
}
// A linear server stays within a few times --check; a quadratic one misses
// this by tenfold.
const withinCheck = (ms, check) => ms < 3 * check + 500;

{
  const file = path.join(dir, "FOUND.TXT");
  const text = Array.from({ length: 10000 }, (_, i) => `OUT${i}.HTM=MISSING${i}.TXT\r\n`).join("");
  fs.writeFileSync(file, text);
  const check = checkTime("FOUND.TXT");
  const s = start();
  s.send({ method: "textDocument/didOpen", params: { textDocument: { uri: uriOf(file), languageId: "pelmoran", version: 1, text } } });
  await s.diagnostics(1);
  const [d, ms] = await timed(() => {
    s.send({ method: "textDocument/didChange", params: { textDocument: { uri: uriOf(file), version: 2 },
      contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: "Q" }] } });
    return s.diagnostics(2);
  });
  expect(d?.diagnostics.length === 10000 && withinCheck(ms, check),
    `a change among 10,000 findings: ${d?.diagnostics.length} diagnostics in ${ms} ms, --check takes ${check} ms`);
  s.child.kill("SIGKILL");
}

{
  fs.writeFileSync(path.join(dir, "A.TXT"), "a");
  const file = path.join(dir, "NAMES.TXT");
  const text = "OUT.HTM=A.TXT,\r\n" + "A.TXT,\r\n".repeat(39998) + "A.TXT\r\n";
  fs.writeFileSync(file, text);
  const check = checkTime("NAMES.TXT");
  const s = start();
  s.send({ method: "textDocument/didOpen", params: { textDocument: { uri: uriOf(file), languageId: "pelmoran", version: 1, text } } });
  await s.diagnostics(1);
  const [links, linkMs] = await timed(() => {
    s.send({ id: 1, method: "textDocument/documentLink", params: { textDocument: { uri: uriOf(file) } } });
    return s.reply(1);
  });
  expect(links?.result?.length === 40000 && withinCheck(linkMs, check),
    `document links of 40,000 names: ${links?.result?.length} in ${linkMs} ms, --check takes ${check} ms`);
  const [hover, hoverMs] = await timed(() => {
    s.send({ id: 2, method: "textDocument/hover",
      params: { textDocument: { uri: uriOf(file) }, position: { line: 39999, character: 1 } } });
    return s.reply(2);
  });
  const range = hover?.result?.range;
  expect(range?.start.line === 39999 && range?.end.character === 5 && withinCheck(hoverMs, check),
    `a hover after 40,000 names: ${JSON.stringify(range)} in ${hoverMs} ms, --check takes ${check} ms`);
  s.child.kill("SIGKILL");
}

console.log(failures ? `${failures} FAILED` : "all passed");
process.exit(failures ? 1 : 0);
