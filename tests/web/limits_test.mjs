// The web module at sizes a hand-made case never reaches: thousands of files
// laid out and thousands written, with and without long names, give the
// POSIX programs' bytes; a name longer than the tool reads is kept as it is;
// and the module's data stays small, the checker's tables being zeros that
// it does not carry.
//   node limits_test.mjs MODULE POSIX_PROGRAM POSIX_NOLFN_PROGRAM
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { LayoutError, loadPelmoran } from "../../web/pelmoran.js";

const [modulePath, posixProgram, posixNolfn] = process.argv.slice(2);
const tool = await loadPelmoran(readFileSync(modulePath));
const failures = [];
const expect = (ok, what) => {
  if (!ok) failures.push(what);
};
const crlf = (lines) => Buffer.from(lines.map((line) => `${line}\r\n`).join(""), "latin1");
const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// What the POSIX program leaves in a folder of these files, every file read
// back after the run.
function posixRun(program, files, args) {
  const folder = mkdtempSync(join(tmpdir(), "pelmoran-limits-"));
  try {
    for (const f of files) writeFileSync(join(folder, f.name), f.bytes);
    let status = 0;
    let console = Buffer.alloc(0);
    try {
      console = execFileSync(program, args, { cwd: folder, env: { LANG: "en_US.UTF-8" }, maxBuffer: 1 << 28 });
    } catch (error) {
      if (error.status === null) throw error;
      status = error.status;
      console = error.stdout;
    }
    const after = new Map(readdirSync(folder).map((name) => [name, readFileSync(join(folder, name))]));
    return { status, console, after };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function compareWithPosix(what, files, args, longNames) {
  const started = performance.now();
  const web = tool.run({ files, args, longNames, english: true });
  const took = Math.round(performance.now() - started);
  const posix = posixRun(longNames ? posixProgram : posixNolfn, files, args);
  console.log(`${what}: ${web.files.length} files after the run, ${took} ms in the module`);
  expect(!web.starved, `${what}: the module ran out of memory`);
  expect(web.status === posix.status, `${what}: exit status ${web.status}, the POSIX program's ${posix.status}`);
  expect(same(web.console, posix.console), `${what}: the console differs from the POSIX program's`);
  const after = new Map(web.files.map((f) => [f.name, f.bytes]));
  expect(after.size === posix.after.size, `${what}: ${after.size} files, the POSIX program leaves ${posix.after.size}`);
  for (const [name, bytes] of posix.after)
    if (!after.has(name) || !same(after.get(name), bytes)) {
      failures.push(`${what}: ${name} differs from the POSIX program's`);
      break;
    }
}

// 3,000 sources, each copied by a command of its own, and as many literal
// outputs: 9,000 files and more after the run.
const count = 3000;
const number = (i) => String(i).padStart(5, "0");
const inputs = [];
const script = [];
for (let i = 0; i < count; ++i) {
  inputs.push({ name: `I${number(i)}.TXT`, bytes: crlf([`source ${i}`]) });
  script.push(`C${number(i)}.TXT = I${number(i)}.TXT`, `L${number(i)}.TXT = %literal ${i}%`);
}
const files = [{ name: "MANY.TXT", bytes: crlf(script) }, ...inputs];
compareWithPosix("many files, long names", files, ["--batch", "MANY.TXT"], true);
compareWithPosix("many files, short names", files, ["--batch", "MANY.TXT"], false);

// A run that writes a large target again and again, each time through a
// new temporary output in long-name mode, needs the memory of a few copies
// of it, not of every copy: what a replaced file held is taken again.
const large = { name: "BIG", bytes: new Uint8Array(4_000_000).fill(65) };
const replacing = [{ name: "R.TXT", bytes: crlf([...Array(60).fill("T.TXT = BIG"), "DONE.TXT = %done%"]) }, large];
const fresh = await loadPelmoran(readFileSync(modulePath));
const replaced = fresh.run({ files: replacing, args: ["--batch", "R.TXT"], longNames: true });
const memory = fresh.exports.memory.buffer.byteLength;
console.log(`a 4 MB target written 60 times: ${memory >> 20} MiB of memory`);
expect(memory < 32 * 2 ** 20, `a 4 MB target written 60 times takes ${memory >> 20} MiB of memory`);
expect(replaced.status === 0 && replaced.files.some((f) => f.name === "T.TXT" && same(f.bytes, large.bytes)),
  `a 4 MB target written 60 times: exit status ${replaced.status}`);
compareWithPosix("a large target written again and again", replacing, ["--batch", "R.TXT"], true);

// Room past the end of the module's 4 GiB is refused, not reckoned round to
// an address near the start.
fresh.exports.pelmoran_reset();
for (const n of [2 ** 32 - 1, 2 ** 32 - 65536])
  expect(fresh.exports.pelmoran_room(n) === 0, `room for ${n} bytes is given at ${fresh.exports.pelmoran_room(n)}`);

// A name longer than any the tool reads stays next to the run, untouched.
const long = "N".repeat(300) + ".TXT";
const kept = tool.run({
  files: [{ name: "S.TXT", bytes: crlf(["OUT.TXT = %x%"]) }, { name: long, bytes: crlf(["kept"]) }],
  args: ["--batch", "S.TXT"],
  longNames: true,
});
expect(kept.status === 0, `a long name beside the script: exit status ${kept.status}`);
expect(kept.files.some((f) => f.name === long && same(f.bytes, crlf(["kept"]))), "the file of the long name is kept");

// Files the module cannot take say why.
const refused = [
  [[{ name: "A.TXT", bytes: new Uint8Array(1) }, { name: "A.TXT", bytes: new Uint8Array(1) }], "two files are named A.TXT"],
  [[{ name: "", bytes: new Uint8Array(1) }], "is empty or contains a zero byte"],
];
for (const [given, message] of refused) {
  let error = null;
  try {
    tool.run({ files: given, args: ["A.TXT"] });
  } catch (e) {
    error = e;
  }
  expect(error instanceof LayoutError && error.message.includes(message), `${message}: ${error?.message}`);
}

// The module's data: its data section, not the zeros of the tables.
const module = readFileSync(modulePath);
const dataSize = (() => {
  let at = 8;
  const leb = () => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const b = module[at++];
      value += (b & 0x7f) * 2 ** shift;
      if (b < 0x80) return value;
    }
  };
  while (at < module.length) {
    const id = module[at++];
    const size = leb();
    if (id === 11) return size;
    at += size;
  }
  return 0;
})();
console.log(`the module: ${module.length} bytes, ${dataSize} of them data`);
expect(dataSize > 0 && dataSize < 64 * 1024, `the module carries ${dataSize} bytes of data`);

if (failures.length) {
  console.log(failures.join("\n"));
  process.exit(1);
}
console.log("passed");
