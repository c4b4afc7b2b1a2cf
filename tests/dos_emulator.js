// Runs one DOS case under DOSBox-X compiled to WebAssembly (the npm package
// "emulators"), which offers the long-file-name API of DOS 7.10:
//   node dos_emulator.js EMULATORS DRIVE HARNESS LFN [CPU]
// EMULATORS is the package's folder, DRIVE the case's files, laid out as C:,
// HARNESS the folder with PELMORAN.COM, STDIN.IN and RUN.BAT, which becomes
// C:\PELHARN; LFN is "true" or "false", CPU the processor to emulate (8086,
// 286, ...; the emulator's choice when left out). When the batch file is done, DRIVE
// holds every file of C: as the run left it (long names kept) and HARNESS its
// CONSOLE.OUT and STATUS.TXT. Exits 0 when the run ended, else 1 with a reason,
// having changed nothing.
"use strict";
const fs = require("fs");
const path = require("path");

const [emulatorsDir, drive, harness, lfn, cpu = "auto"] = process.argv.slice(2);
const kHarness = "PELHARN";
const kDone = "DONE.TXT";
const kTimeoutMs = 60000;

// Files become files of C:; a folder without files is made by the batch start.
function walk(dir, prefix, files, folders) {
  const entries = fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1));
  if (entries.length === 0 && prefix !== "") folders.push(prefix);
  for (const entry of entries) {
    const rel = prefix === "" ? entry.name : prefix + "/" + entry.name;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(full, rel, files, folders);
    else files.push({ path: rel, contents: new Uint8Array(fs.readFileSync(full)) });
  }
}

function config(folders) {
  const made = folders.map((f) => `md "${f.replace(/\//g, "\\")}"`).join("\n");
  return `[sdl]
autolock=false
[dosbox]
memsize=16
[cpu]
cycles=fixed 1000000
cputype=${cpu}
[dos]
ver=7.1
lfn=${lfn}
[autoexec]
mount c .
c:
${made}
call ${kHarness}\\RUN.BAT
echo done> ${kHarness}\\${kDone}
`;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function find(nodes, name) {
  return (nodes || []).find((node) => node.name === name);
}

// Every folder and file of C: but the harness and the emulator's own config,
// read whole before anything of DRIVE is changed.
async function readBack(ci, nodes, prefix, found) {
  for (const node of nodes || []) {
    const rel = prefix === "" ? node.name : prefix + "/" + node.name;
    if (rel === kHarness || rel === ".jsdos") continue;
    if (node.nodes !== null) {
      found.push({ path: rel, folder: true });
      await readBack(ci, node.nodes, rel, found);
    } else {
      found.push({ path: rel, contents: await ci.fsReadFile(rel) });
    }
  }
}

async function main() {
  require(path.join(emulatorsDir, "dist", "emulators.js"));
  global.emulators.pathPrefix = path.join(emulatorsDir, "dist") + "/";
  const files = [];
  const folders = [];
  walk(drive, "", files, folders);
  for (const name of fs.readdirSync(harness))
    files.push({ path: kHarness + "/" + name, contents: new Uint8Array(fs.readFileSync(path.join(harness, name))) });

  const ci = await global.emulators.dosboxXNode([config(folders), ...files]);
  const deadline = Date.now() + kTimeoutMs;
  let tree = await ci.fsTree();
  while (!find(find(tree.nodes, kHarness)?.nodes, kDone)) {
    if (Date.now() > deadline) throw new Error("the batch file did not finish");
    await sleep(100);
    tree = await ci.fsTree();
  }
  const found = [];
  await readBack(ci, tree.nodes, "", found);
  const results = [];
  for (const name of ["CONSOLE.OUT", "STATUS.TXT"]) results.push([name, await ci.fsReadFile(kHarness + "/" + name)]);
  fs.rmSync(drive, { recursive: true, force: true });
  fs.mkdirSync(drive);
  for (const entry of found) {
    const full = path.join(drive, entry.path);
    if (entry.folder) fs.mkdirSync(full, { recursive: true });
    else fs.writeFileSync(full, entry.contents);
  }
  for (const [name, contents] of results) fs.writeFileSync(path.join(harness, name), contents);
  // The process ends at once: the results are written, and the emulator's
  // own exit could still crash and make them look like a failed run.
}

main().then(
  () => process.exit(0),
  (error) => {
    process.stderr.write(`dos_emulator: ${error && error.message ? error.message : error}\n`);
    process.exit(1);
  },
);
