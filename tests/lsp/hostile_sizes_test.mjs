// The language server at sizes a keystroke must still answer: a change
// among 10,000 findings about as fast as --check of the script, document
// links of 20,000 names at once.
//   node hostile_sizes_test.mjs PELMORAN
// Not run by the suite yet: each case that fails here is a fault found.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { expect, finish, folder, initialized, pelmoran, uriOf } from "./raw_client.mjs";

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

finish();
