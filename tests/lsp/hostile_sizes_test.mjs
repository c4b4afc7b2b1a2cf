// The language server at sizes a keystroke must still answer: a change
// among 10,000 findings, the document links of 40,000 names and a hover
// after them, each about as fast as --check of the same script. Work that
// grows with the square of the findings or the names (each placed by
// counting from the text's start, or looked for in a list) takes seconds.
//   node hostile_sizes_test.mjs PELMORAN
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { expect, finish, folder, initialized, pelmoran, uriOf } from "./raw_client.mjs";

// --check's median of three of the script, in ms; a linear server stays
// within a few times that, a quadratic one misses it tenfold.
function checkTime(dir, script) {
  const times = [0, 1, 2].map(() => {
    const from = Date.now();
    spawnSync(pelmoran, ["--check", script], { cwd: dir });
    return Date.now() - from;
  });
  return times.sort((a, b) => a - b)[1];
}
const withinCheck = (ms, check) => ms < 3 * check + 500;

{
  const dir = folder();
  const file = path.join(dir, "SITE.TXT");
  const text = Array.from({ length: 10000 }, (_, i) => `OUT${i}.HTM=MISSING${i}.TXT\r\n`).join("");
  fs.writeFileSync(file, text);
  const check = checkTime(dir, "SITE.TXT");
  const s = await initialized(dir);
  s.open(file, text);
  await s.diagnostics(file, 120);
  const from = Date.now();
  s.notify("textDocument/didChange", { textDocument: { uri: uriOf(file), version: 2 },
    contentChanges: [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, text: "Q" }] });
  const d = await s.diagnostics(file, 120);
  const ms = Date.now() - from;
  expect(d?.diagnostics.length === 10000 && withinCheck(ms, check),
    `a change among 10,000 findings: ${d?.diagnostics.length} diagnostics in ${ms} ms, --check takes ${check} ms`);
  s.child.kill("SIGKILL");
}

{
  const dir = folder();
  fs.writeFileSync(path.join(dir, "A.TXT"), "a");
  const file = path.join(dir, "SITE.TXT");
  const text = "OUT.HTM=A.TXT,\r\n" + "A.TXT,\r\n".repeat(39998) + "A.TXT\r\n";
  fs.writeFileSync(file, text);
  const check = checkTime(dir, "SITE.TXT");
  const s = await initialized(dir);
  s.open(file, text);
  await s.diagnostics(file, 120);
  let from = Date.now();
  s.request(1, "textDocument/documentLink", { textDocument: { uri: uriOf(file) } });
  const links = await s.reply(1, 120);
  const linkMs = Date.now() - from;
  expect(links?.result?.length === 40000 && withinCheck(linkMs, check),
    `document links of 40,000 names: ${links?.result?.length} in ${linkMs} ms, --check takes ${check} ms`);
  from = Date.now();
  s.request(2, "textDocument/hover", { textDocument: { uri: uriOf(file) }, position: { line: 39999, character: 1 } });
  const hover = await s.reply(2, 120);
  const hoverMs = Date.now() - from;
  const range = hover?.result?.range;
  expect(range?.start.line === 39999 && range?.end.character === 5 && withinCheck(hoverMs, check),
    `a hover after 40,000 names: ${JSON.stringify(range)} in ${hoverMs} ms, --check takes ${check} ms`);
  s.child.kill("SIGKILL");
}

finish();
