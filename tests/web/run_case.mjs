// Runs one end-to-end case against the web program under node, and compares
// what it leaves with what the case expects, as the POSIX runner does: the
// status, the console, every expected file, the absent ones, the inputs
// unchanged and no other file. A case that needs what the module has
// not (a real disk, a device, standard input, another user, the fault host)
// is skipped with the reason, exit status 77.
//   node run_case.mjs CASE_JSON_TOOL SOURCE_DIR MODULE CASE_FILE
// With --sort, it writes the list of the cases the module can run, one name
// a line, and the others as comments with the reason, which the build
// registers as tests in place of cases that would only skip:
//   node run_case.mjs --sort LIST CASE_JSON_TOOL SOURCE_DIR CASE_FILE...
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { basename } from "node:path";
import { loadPelmoran } from "../../web/pelmoran.js";

const readCase = (caseJson, sourceDir, caseFile) =>
  JSON.parse(execFileSync(caseJson, [sourceDir, caseFile], { encoding: "latin1", maxBuffer: 1 << 30 }));

const bytes = (base64) => new Uint8Array(Buffer.from(base64, "base64"));
// The case's names are bytes; the module takes them as they are.
const nameBytes = (name) => Uint8Array.from(name, (ch) => ch.charCodeAt(0));
const nameOf = (b) => String.fromCharCode(...b);
// A file without a write permission bit, which the module marks read-only.
const readOnly = (f) => f.mode >= 0 && (f.mode & 0o222) === 0;

// What the run's environment says of the language, as the POSIX program
// reads it; a case that sets none speaks Czech, as under the other runners.
function english(env) {
  const settings = Object.fromEntries(env.map((e) => [e.slice(0, e.indexOf("=")), e.slice(e.indexOf("=") + 1)]));
  const named = ["LC_ALL", "LC_MESSAGES", "LANG"].filter((k) => k in settings);
  if (named.length === 0) return false;
  const locale = named.map((k) => settings[k]).find((v) => v);
  return !locale || locale.split(/[_.@]/)[0] !== "cs";
}

function whyNot(c) {
  if (c.web) return c.web;
  if (c.dos === "only") return "a case of the DOS program alone";
  if (c.run.startsWith("fault")) return "needs the fault-injecting host";
  if (c.stdin && c.stdin !== "/dev/null") return "needs standard input from a file";
  if (c.stdout !== "file") return "needs a console that fails";
  if (c.errors) return "expects standard error, which joins the console on the page";
  if (c.fifos.length || c.links.length) return "needs FIFOs or links of a real file system";
  if (c.needs) return `needs ${c.needs}`;
  if (c.fsize >= 0) return "needs a file-size limit";
  if (c.drive) return "a case of drive letters";
  const settings = c.env.filter((e) => !/^(LC_ALL|LC_MESSAGES|LANG|LANGUAGE)=/.test(e));
  if (settings.length) return `needs the setting ${settings[0]}`;
  // The module keeps a read-only mark and no other permission or owner.
  const attributes = [...c.files, ...c.expected].find(
    (f) => f.uid >= 0 || (f.mode >= 0 && !readOnly(f) && f.mode !== 0o644));
  if (attributes) return `needs the permissions or owner of ${attributes.name}`;
  if ([...c.files, ...c.expected, ...c.absent.map((name) => ({ name }))].some((f) => f.name.startsWith("/")))
    return "needs a file outside the case's folder";
  const device = (text) => /\/dev\/|\/proc\//.test(text);
  if (c.args.some(device) || c.files.some((f) => device(Buffer.from(f.bytes, "base64").toString("latin1"))))
    return "needs the machine's devices";
  return "";
}

if (process.argv[2] === "--sort") {
  const [list, caseJson, sourceDir, ...caseFiles] = process.argv.slice(3);
  const lines = ["# The cases the web program runs; after a # the ones its host cannot hold, and why."];
  for (const caseFile of caseFiles) {
    const reason = whyNot(readCase(caseJson, sourceDir, caseFile));
    lines.push(reason ? `# ${basename(caseFile, ".case")}: ${reason}` : basename(caseFile, ".case"));
  }
  writeFileSync(list, lines.join("\n") + "\n");
  process.exit(0);
}

const [caseJson, sourceDir, modulePath, caseFile] = process.argv.slice(2);
const c = readCase(caseJson, sourceDir, caseFile);
const reason = whyNot(c);
if (reason) {
  console.log(`skipped: ${reason}`);
  process.exit(77);
}

const files = [];
for (const dir of c.dirs) files.push({ name: nameBytes(dir.replace(/\/$/, "")), folder: true });
const inputs = new Map();
// The module makes every folder on the way to a file, as the POSIX runner does.
for (const f of c.files) {
  inputs.set(f.name, bytes(f.bytes));
  files.push({ name: nameBytes(f.name), bytes: bytes(f.bytes), readOnly: readOnly(f) });
}

const tool = await loadPelmoran(readFileSync(modulePath));
const result = tool.run({ files, args: c.args, longNames: c.run === "lfn", english: english(c.env) });

const failures = [];
const visible = (b) =>
  Array.from(b, (x) => (x === 10 ? "\\n\n" : x === 13 ? "\\r" : x < 32 || x >= 127 ? `\\x${x.toString(16).padStart(2, "0")}` : String.fromCharCode(x))).join("");
const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
function compare(what, got, want) {
  if (!same(got, want)) failures.push(`${what} differs\ngot:\n${visible(got)}\nwanted:\n${visible(want)}`);
}

if (result.status !== c.status) failures.push(`exit status ${result.status}, wanted ${c.status}`);
compare("console", result.console, bytes(c.console));
const after = new Map(result.files.filter((f) => !f.folder).map((f) => [nameOf(f.nameBytes), f.bytes]));
const checked = new Set();
for (const f of c.expected) {
  checked.add(f.name);
  if (!after.has(f.name)) failures.push(`${f.name} is missing`);
  else compare(`file ${f.name}`, after.get(f.name), bytes(f.bytes));
  if (f.mode >= 0) {
    const entry = result.files.find((e) => nameOf(e.nameBytes) === f.name);
    if (entry && entry.readOnly !== readOnly(f)) failures.push(`${f.name} lost its read-only mark`);
  }
}
for (const name of c.absent) {
  checked.add(name);
  if (after.has(name)) failures.push(`${name} should not exist`);
}
for (const [name, b] of inputs) {
  if (checked.has(name)) continue;
  checked.add(name);
  if (!after.has(name)) failures.push(`input ${name} is gone`);
  else compare(`input ${name}`, after.get(name), b);
}
for (const name of after.keys()) if (!checked.has(name)) failures.push(`unexpected file ${name}`);

if (failures.length) {
  console.log(failures.join("\n"));
  process.exit(1);
}
console.log("passed");
