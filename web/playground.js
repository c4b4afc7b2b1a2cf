// The playground: files next to a script, the checker's findings on their
// lines as one types, and a run of the tool, with what it wrote. The tool
// runs in a worker, so typing never waits for it; the files are kept in the
// browser, and every failure is told in the page.
import { markdownExamples, textGuideExamples } from "./guide_examples.js";
import { LinkError, kLargestFiles, kLongestAddress, kModes, makeLink, readLink } from "./link.js";
import { loadWork, saveWork } from "./store.js";
import { createEditor } from "./editor.js";
import { pageTexts } from "./texts.js";
import { endsAfter, fileBytes, fromBytes, kCrLf, kLf, lineEndsOf, unheldPlaces, withLineEnd } from "./text.js";

const $ = (id) => document.getElementById(id);
const t = pageTexts(navigator.language);
const english = t.lang === "en";
// A file larger than this is read from the editor a moment after the last key.
const kQuickText = 200_000;
// The most of an output the page shows; the download has all of it.
const kShownOutput = 1_000_000;
// The longest name the tool reads.
const kLongestName = 255;

const state = {
  files: [], // {name, text, lineEnd, ends, unheld}
  current: "",
  script: "",
  findings: [], // {file, line, column, message, text, note}
  findingsKey: null,
  edited: false, // the files are the user's own, not an example as it came
  changes: 0, // every change to the files, the mode or the names counts one
  undo: null, // the files an example or a link replaced
  ranOnce: false,
};

const file = (name) => state.files.find((f) => f.name === name);

// The text of the file in view; it tells the page of each change at once,
// though the page takes a large file's text only a moment after the last key.
// Its line ends follow each change, so that those of lines no change touched
// stay as they were.
const editor = createEditor({
  area: $("area"),
  sheet: $("sheet"),
  box: $("text"),
  onChange: (change) => {
    const f = file(state.current);
    const after = f ? endsAfter(state.ends, f.lineEnd, change) : { ends: null, removed: null };
    state.ends = after.ends;
    markStale();
    syncSoon();
    if (editor.lines !== state.lineCount) {
      state.lineCount = editor.lines;
      drawGutter();
    }
    return after.removed;
  },
  onView: () => drawGutter(),
});

// -- The worker ------------------------------------------------------------

const tool = {
  worker: null,
  next: 1,
  waiting: new Map(),
  start() {
    try {
      this.worker = new Worker("worker.js", { type: "module" });
    } catch (error) {
      this.failed = error.message;
      return;
    }
    this.worker.addEventListener("message", ({ data }) => {
      this.waiting.get(data.id)?.(data);
      this.waiting.delete(data.id);
    });
    this.worker.addEventListener("error", (event) => {
      event.preventDefault();
      this.failed = event.message || "worker.js cannot be loaded";
      for (const [id, answer] of this.waiting) answer({ id, error: { kind: "load", message: this.failed } });
      this.waiting.clear();
    });
  },
  // Ends the worker, whatever it does, and starts a new one; every answer
  // still awaited is that it was stopped.
  restart() {
    this.worker?.terminate();
    const waiting = [...this.waiting];
    this.waiting.clear();
    this.start();
    for (const [id, answer] of waiting) answer({ id, error: { kind: "stopped" } });
  },
  // The answer to one check or run of the files as they are now.
  ask(args, longNames) {
    if (this.failed) return Promise.resolve({ error: { kind: "load", message: this.failed } });
    const id = this.next++;
    const files = state.files.map(({ name, text, lineEnd, ends }) => ({ name, text, lineEnd, ends }));
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.worker.postMessage({ id, files, args, longNames, english });
    });
  },
};

// What an answer's failure says to the user.
function failure(error) {
  if (error.kind === "stopped") return t.stopped;
  if (error.kind === "layout") return (t.layout[error.reason] ?? t.layout.noRoom)(error.name);
  if (error.kind === "fault") return t.fault(error.message);
  return t.load(error.message);
}

// -- Notices: what went wrong outside a run, and the undo of a replace -----

// With choice, the notice offers the kept files of another tab, or this
// tab's in their place.
function notify(text, undo = null, choice = false) {
  $("notice-text").textContent = text;
  $("notice").hidden = false;
  $("undo").hidden = undo === null;
  $("load-kept").hidden = $("keep-mine").hidden = !choice;
  state.undo = undo;
}

function closeNotice() {
  $("notice").hidden = true;
  state.undo = null;
}

// -- Files -----------------------------------------------------------------

function withUnheld(f) {
  return { ...f, unheld: unheldPlaces(f.text) };
}

// Replaces the files; with undo, the notice offers the files as they were.
// Without keep, they are not kept until they change.
function setFiles(files, script, undoText = null, keep = true) {
  const before = undoText && state.edited ? snapshot() : null;
  markStale();
  state.files = files.map(withUnheld);
  state.script = file(script) ? script : state.files[0]?.name ?? "";
  state.current = state.script;
  state.edited = false;
  refreshLists();
  showCurrent();
  if (before) notify(undoText, before);
  if (keep) saveSoon();
}

function snapshot() {
  return {
    files: state.files,
    script: state.script,
    current: state.current,
    mode: $("mode").value,
    longNames: $("long-names").checked,
    edited: state.edited,
  };
}

function restore(work) {
  markStale();
  state.files = work.files.map(withUnheld);
  state.script = file(work.script) ? work.script : state.files[0]?.name ?? "";
  state.current = file(work.current) ? work.current : state.script;
  state.edited = work.edited !== false;
  $("mode").value = work.mode ?? "--strict";
  $("long-names").checked = work.longNames !== false;
  refreshLists();
  showCurrent();
}

function refreshLists() {
  for (const [list, chosen] of [[$("file"), state.current], [$("script"), state.script]]) {
    list.replaceChildren(...state.files.map((f) => new Option(f.name, f.name)));
    list.value = chosen;
  }
}

function showCurrent() {
  const f = file(state.current);
  editor.load(f ? f.text : "");
  state.ends = f ? f.ends : null;
  $("text").disabled = !f;
  $("line-ends").disabled = !f;
  $("line-ends").value = f ? (f.ends === null ? f.lineEnd : "mixed") : kCrLf;
  state.textLength = f ? f.text.length : 0;
  state.lineCount = editor.lines;
  placeMarks();
  drawGutter();
}

// Whether the outputs on screen tell of the files as they are.
function showStale(stale) {
  $("stale").hidden = !stale;
  for (const box of [$("console"), $("outputs")]) box.classList.toggle("stale", stale);
}

// The files, the mode or the names changed: the outputs on screen no longer
// tell of them. A run compares the count it started at with the one it ends at.
function markStale() {
  ++state.changes;
  if (state.ranOnce && $("stale").hidden) showStale(true);
}

// A change of the user's: kept, checked, and the outputs marked. A link's
// address no longer tells of the files, so a reload brings back the kept ones.
function changed() {
  state.edited = true;
  keeping.unread = false;
  markStale();
  if (location.hash.startsWith("#files")) history.replaceState(null, "", location.pathname + location.search);
  saveSoon();
  checkSoon();
}

// The editor's text into the file: a large file a moment after the last key,
// so that a key never waits for a copy of it.
let syncTimer = 0;
function syncSoon() {
  clearTimeout(syncTimer);
  syncTimer = setTimeout(sync, state.textLength > kQuickText ? 250 : 0);
}

function sync() {
  clearTimeout(syncTimer);
  syncTimer = 0;
  const f = file(state.current);
  if (!f) return;
  const text = editor.text();
  if (text === f.text && state.ends === f.ends) return;
  const next = withUnheld({ ...f, text, ends: state.ends });
  state.files[state.files.indexOf(f)] = next;
  state.textLength = text.length;
  state.lineCount = editor.lines;
  $("line-ends").value = next.ends === null ? next.lineEnd : "mixed";
  changed();
  placeMarks();
  drawGutter();
}

// -- Findings --------------------------------------------------------------

// The checker's lines, FILE:LINE:COLUMN: text or FILE:LINE: text, and the
// page's own: characters the 8-bit text cannot hold, a script name the
// command line cannot carry.
function readFindings(consoleText) {
  const found = [];
  for (const line of consoleText.split("\n")) {
    const m = /^(.+?):(\d+):(?:(\d+):)? (.+)$/.exec(line);
    if (!m) continue;
    const note = /^(note|poznamka): /.test(m[4]);
    found.push({ file: m[1], line: Number(m[2]), column: Number(m[3] || 0), message: m[4], text: line, note });
  }
  return found;
}

function pageFindings() {
  const found = [];
  if (/[\x00-\x20]/.test(state.script))
    found.push({ file: state.script, line: 1, column: 0, message: t.scriptSpace, text: `${state.script}: ${t.scriptSpace}`, note: false });
  for (const f of state.files)
    for (const u of f.unheld) {
      const message = t.unheld(u.character);
      found.push({ file: f.name, line: u.line, column: u.column, message, text: `${f.name}:${u.line}:${u.column}: ${message}`, note: false });
    }
  return found;
}

function showFindings(found, failed = "") {
  const key = failed + found.map((f) => f.text).join("\n");
  if (key === state.findingsKey) return;
  state.findingsKey = key;
  state.findings = found;
  const items = found.map((f) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = f.text;
    button.className = f.note ? "note" : "error";
    button.addEventListener("click", () => goTo(f));
    const item = document.createElement("li");
    item.append(button);
    return item;
  });
  if (failed) items.unshift(Object.assign(document.createElement("li"), { textContent: failed, className: "failed" }));
  else if (items.length === 0) items.push(Object.assign(document.createElement("li"), { textContent: t.noFindings }));
  $("findings").replaceChildren(...items);
  $("findings-count").textContent = failed || (found.length ? t.findingsCount(found.length) : t.noFindings);
  placeMarks();
  drawGutter();
}

// The command line's words for the script: one whose name begins with a dash
// follows "--", so that it is never read as an option.
const scriptWords = (script) => (script.startsWith("-") ? ["--", script] : [script]);

let checkTimer = 0;
let checking = false;
let checkAgain = false;
let checks = 0;
function checkSoon() {
  clearTimeout(checkTimer);
  checkTimer = setTimeout(check, 150);
}

async function check() {
  if (syncTimer) sync();
  if (checking) {
    checkAgain = true;
    return;
  }
  const own = pageFindings();
  const script = state.script;
  if (!script || own.some((f) => f.message === t.scriptSpace)) {
    showFindings(own);
    $("findings").dataset.checks = String(++checks);
    return;
  }
  checking = true;
  const answer = await tool.ask(["--check", ...scriptWords(script)], $("long-names").checked);
  checking = false;
  // A check stopped with a run is asked again of the new worker.
  if (answer.error?.kind === "stopped") checkAgain = true;
  else if (answer.error) showFindings(own, t.checkFailed + failure(answer.error));
  else showFindings([...readFindings(answer.console), ...own]);
  $("findings").dataset.checks = String(++checks);
  if (checkAgain) {
    checkAgain = false;
    check();
  }
}

// The findings of the file in view, by line.
function findingsByLine() {
  const lines = new Map();
  for (const f of state.findings) {
    if (f.file !== state.current) continue;
    if (!lines.has(f.line)) lines.set(f.line, []);
    lines.get(f.line).push(f);
  }
  return lines;
}

// Line numbers for the lines in view, and a mark on each that has findings:
// its name and tooltip tell all of them.
function drawGutter() {
  const [first, last] = editor.view();
  const { line, top } = editor.size;
  const scrolled = $("area").scrollTop;
  const marked = findingsByLine();
  const rows = [];
  for (let n = first + 1; n <= Math.min(last + 1, state.lineCount); ++n) {
    const row = document.createElement("div");
    row.style.top = `${top + (n - 1) * line - scrolled}px`;
    row.textContent = String(n);
    const found = marked.get(n);
    if (found) {
      row.className = found.every((f) => f.note) ? "noted" : "found";
      row.setAttribute("role", "img");
      row.setAttribute("aria-label", t.markLabel(n, found.map((f) => f.message)));
      row.title = found.map((f) => f.message).join("\n");
      row.addEventListener("click", () => goTo(found[0]));
    } else {
      row.setAttribute("aria-hidden", "true");
    }
    rows.push(row);
  }
  $("gutter").replaceChildren(...rows);
}

// A mark under the column of each finding of the file in view, on the sheet
// that scrolls with the text.
function placeMarks() {
  const f = file(state.current);
  const marks = [];
  const { line: height, char: width, top, left } = editor.size;
  if (f) {
    const wanted = [...findingsByLine().entries()].sort((a, b) => a[0] - b[0]);
    let line = 1;
    let start = 0;
    for (const [n, found] of wanted) {
      while (line < n) {
        const at = f.text.indexOf("\n", start);
        if (at < 0) break;
        start = at + 1;
        ++line;
      }
      if (line !== n) break;
      const end = f.text.indexOf("\n", start);
      const text = f.text.slice(start, end < 0 ? f.text.length : end);
      for (const finding of found) {
        if (finding.column === 0) continue;
        let column = 0;
        for (let i = 0; i < finding.column - 1 && i < text.length; ++i) column = text[i] === "\t" ? (Math.floor(column / 8) + 1) * 8 : column + 1;
        const mark = document.createElement("span");
        mark.className = finding.note ? "noted" : "found";
        mark.dataset.line = String(n);
        mark.dataset.column = String(column);
        mark.style.left = `${left + column * width}px`;
        mark.style.top = `${top + (n - 1) * height}px`;
        mark.style.width = `${width}px`;
        mark.style.height = `${height}px`;
        marks.push(mark);
      }
    }
  }
  $("marks").replaceChildren(...marks);
}

// Puts the cursor where a finding points.
function goTo(finding) {
  if (!file(finding.file)) return;
  if (syncTimer) sync();
  if (finding.file !== state.current) {
    state.current = finding.file;
    $("file").value = finding.file;
    showCurrent();
  }
  let at = 0;
  for (let i = 1; i < finding.line; ++i) {
    const next = file(finding.file).text.indexOf("\n", at);
    if (next < 0) break;
    at = next + 1;
  }
  editor.caretAt(at + Math.max(0, finding.column - 1));
}

// -- Runs ------------------------------------------------------------------

let runs = 0; // the runs asked and not yet answered

async function runScript() {
  if (syncTimer) sync();
  const script = state.script;
  if (!script) {
    $("status").textContent = t.noScript;
    return;
  }
  if (/[\x00-\x20]/.test(script)) {
    $("status").textContent = `${script}: ${t.scriptSpace}.`;
    return;
  }
  const longNames = $("long-names").checked;
  const args = [$("mode").value, ...scriptWords(script)].filter(Boolean);
  const program = longNames ? "pelmoran" : "pelmoran-nolfn";
  const started = performance.now();
  const changes = state.changes;
  $("status").textContent = t.running;
  $("run").setAttribute("aria-busy", "true");
  ++runs;
  $("stop").hidden = false;
  const answer = await tool.ask(args, longNames);
  $("stop").hidden = --runs === 0;
  $("run").removeAttribute("aria-busy");
  if (answer.error) {
    $("status").textContent = failure(answer.error);
    return;
  }
  state.ranOnce = true;
  // Keys typed while the run worked are not in its outputs.
  showStale(state.changes !== changes);
  $("console").textContent = answer.console;
  const ms = Math.round(performance.now() - started);
  $("status").textContent = t.status(program, args.join(" "), answer.status, ms) + (answer.starved ? ` ${t.starved}` : "");
  for (const old of $("outputs").querySelectorAll("a[href^='blob:']")) URL.revokeObjectURL(old.href);
  const shown = answer.changed.map(showOutput);
  for (const name of answer.gone) shown.push(showGone(name));
  if (shown.length === 0) shown.push(Object.assign(document.createElement("p"), { textContent: t.noChange }));
  $("outputs").replaceChildren(...shown);
}

function showOutput(f) {
  const box = document.createElement("section");
  box.className = "output";
  const title = document.createElement("h4");
  const name = document.createElement("span");
  name.textContent = f.name;
  const ends = document.createElement("span");
  ends.className = "ends";
  ends.textContent = t.lineEnds[f.lineEnds];
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([f.bytes], { type: "application/octet-stream" }));
  link.download = f.name.split("/").pop();
  link.textContent = t.download;
  link.dataset.name = f.name;
  title.append(name, ends, link);
  const body = document.createElement("pre");
  body.tabIndex = 0;
  body.setAttribute("aria-label", f.name);
  body.textContent = f.text.length > kShownOutput ? f.text.slice(0, kShownOutput) : f.text;
  box.append(title, body);
  if (f.text.length > kShownOutput) box.append(Object.assign(document.createElement("p"), { textContent: t.shownPart(kShownOutput), className: "hint" }));
  return box;
}

function showGone(fileName) {
  const box = document.createElement("section");
  box.className = "output gone";
  const title = document.createElement("h4");
  title.textContent = fileName;
  box.append(title, Object.assign(document.createElement("p"), { textContent: t.gone }));
  return box;
}

// -- Links -----------------------------------------------------------------

async function shareLink() {
  if (syncTimer) sync();
  let address;
  try {
    address = await makeLink(`${location.origin}${location.pathname}`, {
      script: state.script,
      mode: $("mode").value,
      longNames: $("long-names").checked,
      files: state.files.map((f) => ({ name: f.name, bytes: fileBytes(f) })),
    });
  } catch (error) {
    if (!(error instanceof LinkError)) $("status").textContent = t.linkFailed(error.message);
    else if (error.reason === "filesTooLarge") $("status").textContent = t.filesTooLarge(error.amount, kLargestFiles);
    else $("status").textContent = t.linkTooLong(error.amount, kLongestAddress);
    return;
  }
  history.replaceState(null, "", address);
  try {
    await navigator.clipboard.writeText(address);
    $("status").textContent = t.linkCopied(address.length);
  } catch {
    $("status").textContent = t.linkInBar(address.length);
  }
}

// -- Keeping the work ------------------------------------------------------

// What the kept record is to this tab: the version its files start from,
// whether another tab has kept a later one, whether the last save failed,
// and whether the record is one this page cannot read and must not replace
// before the user changes a file. The line under the editor says which.
const keeping = { version: 0, elsewhere: false, failed: false, unread: false };
const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("pelmoran-playground") : null;

let saveTimer = 0;
let saves = 0;
function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, 400);
}

function keptSays(text) {
  $("kept").textContent = text;
}

// Another tab kept its files since this one read or kept them: nothing is
// kept from here until the user chooses.
function keptElsewhere() {
  if (keeping.elsewhere) return;
  keeping.elsewhere = true;
  keptSays(t.notKeptElsewhere);
  notify(t.keptElsewhere, null, true);
}

// With force, the kept files are replaced whoever kept them.
async function save(force = false) {
  clearTimeout(saveTimer);
  saveTimer = 0;
  if (keeping.unread) return;
  if (keeping.elsewhere && !force) {
    if ($("notice").hidden) notify(t.keptElsewhere, null, true);
    return;
  }
  const work = snapshot();
  work.files = work.files.map(({ name, text, lineEnd, ends }) => ({ name, text, lineEnd, ends }));
  let kept;
  try {
    kept = await saveWork(work, force ? null : keeping.version);
  } catch (error) {
    keptSays(t.notKept(error.message));
    if (!keeping.failed) notify(t.notKept(error.message));
    keeping.failed = true;
    return;
  }
  keeping.failed = false;
  if (!kept.saved) {
    keptElsewhere();
    return;
  }
  keeping.version = kept.version;
  keeping.elsewhere = false;
  channel?.postMessage({ version: kept.version });
  keptSays(t.kept);
  $("kept").dataset.saves = String(++saves);
}

channel?.addEventListener("message", ({ data }) => {
  if (data?.version !== keeping.version) keptElsewhere();
});

// The other tab's files in place of this tab's, with an undo.
async function loadKept() {
  let work;
  try {
    work = await loadWork();
  } catch (error) {
    notify(t.notKept(error.message));
    return;
  }
  if (!usable(work)) {
    notify(t.keptUnusable);
    return;
  }
  if (syncTimer) sync();
  const before = snapshot();
  restore(work);
  keeping.version = work.version ?? 0;
  keeping.elsewhere = false;
  keptSays(t.kept);
  notify(t.keptLoaded, before);
  check();
}

// Whether a kept record is one this page can show: a page of another
// version may have kept another shape.
function usable(work) {
  const file = (f) =>
    f !== null && typeof f === "object" && typeof f.name === "string" && f.name !== "" && typeof f.text === "string" &&
    [kCrLf, kLf].includes(f.lineEnd) &&
    (f.ends === null || (typeof f.ends === "string" && /^[rnc]*$/.test(f.ends) && f.ends.length === f.text.split("\n").length - 1));
  return work !== null && typeof work === "object" && Array.isArray(work.files) && work.files.length > 0 &&
    work.files.every(file) && new Set(work.files.map((f) => f.name)).size === work.files.length &&
    typeof work.script === "string" && (work.mode === undefined || kModes.includes(work.mode));
}

async function keptWork() {
  let work;
  try {
    work = await loadWork();
  } catch (error) {
    keeping.failed = true;
    keptSays(t.notKept(error.message));
    notify(t.notKept(error.message));
    return null;
  }
  if (work === undefined) return null;
  keeping.version = work?.version ?? 0;
  if (usable(work)) return work;
  keeping.unread = true;
  notify(t.keptUnusable);
  return null;
}

// -- Examples --------------------------------------------------------------

// The bundled examples, as the build lists them, and the guides' examples.
// An example that shows a trap opens as the guide runs it (no option, short
// names), so that its outputs are the guide's; --strict would write none.
async function fetched(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
  return response;
}

async function examples() {
  const list = await (await fetched("examples.json")).json();
  const found = [];
  for (const e of list) {
    const files = await Promise.all(
      e.files.map(async (name) => fromBytes(name, new Uint8Array(await (await fetched(`${e.folder}/${name}`)).arrayBuffer()))));
    found.push({ title: e.title, shown: english ? e.title : e.titleCs, script: e.script, files, mode: "--strict", longNames: true });
  }
  const guides = [
    ["guides/TROB.TXT", textGuideExamples, "TROB.TXT"],
    ["guides/README.md", markdownExamples, "README"],
    ["guides/docs/guide.md", markdownExamples, "guide"],
  ];
  for (const [path, parse, label] of guides) {
    const text = await (await fetched(path)).text();
    for (const e of parse(text)) {
      const trap = e.expected.some((x) => x.name === "--check" && x.text.split("\r\n").some((l) => l && !/: (note|poznamka): /.test(l)));
      const files = e.files.map((f) => fromBytes(f.name, Uint8Array.from(f.text, (c) => c.charCodeAt(0))));
      const title = `${label}: ${e.title}`;
      found.push({ title, shown: title, script: e.files[0]?.name, files, mode: trap ? "" : "--strict", longNames: !trap });
    }
  }
  return found;
}

function openExample(e) {
  setFiles(e.files, e.script, t.exampleReplaced(e.shown));
  $("mode").value = e.mode;
  $("long-names").checked = e.longNames;
  check();
  runScript();
}

// -- Start -----------------------------------------------------------------

function translate() {
  document.documentElement.lang = t.lang;
  document.title = t.title;
  for (const e of document.querySelectorAll("[data-text]")) e.textContent = t[e.dataset.text];
  for (const e of document.querySelectorAll("[data-label]")) e.setAttribute("aria-label", t[e.dataset.label]);
  for (const e of document.querySelectorAll("[data-title]")) e.title = t[e.dataset.title];
}

// The files of the address's link: null when it has none, a text of what is
// wrong with it, or the files.
async function linkFiles() {
  try {
    return await readLink(location.hash);
  } catch (error) {
    const reason = error instanceof LinkError ? error.reason : "linkDamaged";
    return typeof t[reason] === "function" ? t[reason](error.amount) : t[reason];
  }
}

// Opens a link's files, but those whose names the page's dialogs would
// refuse; the notice names each. False when no file is left, and the files
// in the page stay, which shown tells.
function openShared(shared, shown) {
  const refused = [];
  const files = [];
  for (const f of shared.files) {
    const why = nameProblem(f.name);
    if (why) refused.push(t.leftOut(f.name, why));
    else files.push(fromBytes(f.name, f.bytes));
  }
  if (files.length === 0) {
    notify(refused.join(" ") + shown);
    return false;
  }
  setFiles(files, shared.script, t.linkReplaced);
  $("mode").value = shared.mode;
  $("long-names").checked = shared.longNames;
  if (refused.length) notify([...(state.undo ? [t.linkReplaced] : []), ...refused].join(" "), state.undo);
  return true;
}

async function start() {
  translate();
  editor.measure();
  tool.start();
  const link = await linkFiles();
  const shared = typeof link === "string" ? null : link;
  const linkProblem = typeof link === "string" ? link : "";
  const [found, kept] = await Promise.all([
    examples().catch((error) => {
      notify(t.examplesFailed(error.message));
      return [];
    }),
    keptWork(),
  ]);
  $("examples").replaceChildren(
    ...found.map((e) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = e.shown;
      button.addEventListener("click", () => openExample(e));
      const item = document.createElement("li");
      item.append(button);
      return item;
    }));
  if (kept) {
    restore(kept);
    keptSays(t.kept);
  }
  if (!(shared && openShared(shared, kept ? t.shownKept : t.shownExample)) && !kept) {
    // An example as it comes is not kept: a reload shows it anyway.
    const first = found.find((e) => e.title === (english ? "The site, in English" : "The site")) ?? found[0];
    if (first) {
      setFiles(first.files, first.script, null, false);
      $("mode").value = first.mode;
    }
  }
  if (linkProblem) notify(linkProblem + (kept ? t.shownKept : t.shownExample));
  check();
  runScript();
}

// -- Events ----------------------------------------------------------------

// What is wrong with a name for the tool, or "": the dialogs and a link's
// files are held to the same rules.
function nameProblem(name) {
  if (/[^\x00-\xff]/u.test(name)) return t.nameUnheld;
  if (name.length > kLongestName) return t.nameTooLong(name.length);
  return "";
}

function askName(question, old = "") {
  const name = prompt(question, old)?.trim();
  if (!name || name === old) return null;
  if (file(name)) {
    alert(t.nameTaken(name));
    return null;
  }
  const why = nameProblem(name);
  if (why) {
    alert(why);
    return null;
  }
  return name;
}

$("file").addEventListener("change", () => {
  if (syncTimer) sync();
  state.current = $("file").value;
  showCurrent();
});
$("script").addEventListener("change", () => {
  state.script = $("script").value;
  changed();
});
$("add").addEventListener("click", () => {
  if (syncTimer) sync();
  const name = askName(t.newName);
  if (!name) return;
  state.files.push({ name, text: "", lineEnd: kCrLf, ends: null, unheld: [] });
  if (!state.script) state.script = name;
  state.current = name;
  refreshLists();
  showCurrent();
  $("text").focus();
  changed();
});
$("rename").addEventListener("click", () => {
  if (syncTimer) sync();
  const f = file(state.current);
  const name = f && askName(t.renameTo(f.name), f.name);
  if (!name) return;
  if (state.script === f.name) state.script = name;
  for (const finding of state.findings) if (finding.file === f.name) finding.file = name;
  // A new object: an undo may still hold the old one.
  state.files[state.files.indexOf(f)] = { ...f, name };
  state.current = name;
  refreshLists();
  changed();
});
$("delete").addEventListener("click", () => {
  if (syncTimer) sync();
  const f = file(state.current);
  const wasScript = f && f.name === state.script;
  if (!f || !confirm(wasScript ? t.confirmDeleteScript(f.name) : t.confirmDelete(f.name))) return;
  state.files = state.files.filter((x) => x !== f);
  state.current = state.files[0]?.name ?? "";
  if (wasScript) {
    state.script = state.current;
    notify(state.script ? t.deletedScript(f.name, state.script) : t.deletedLast(f.name));
  }
  refreshLists();
  showCurrent();
  changed();
});
$("line-ends").addEventListener("change", () => {
  if (syncTimer) sync();
  const f = file(state.current);
  if (!f) return;
  state.files[state.files.indexOf(f)] = withLineEnd(f, $("line-ends").value);
  state.ends = null;
  changed();
});
$("mode").addEventListener("change", changed);
$("long-names").addEventListener("change", changed);
$("run").addEventListener("click", runScript);
$("stop").addEventListener("click", () => {
  tool.restart();
  $("run").focus();
});
$("share").addEventListener("click", shareLink);
$("undo").addEventListener("click", () => {
  if (!state.undo) return;
  restore(state.undo);
  notify(t.undone);
  saveSoon();
  check();
});
$("notice-close").addEventListener("click", closeNotice);
$("load-kept").addEventListener("click", loadKept);
$("keep-mine").addEventListener("click", () => {
  closeNotice();
  save(true);
});
$("notice").addEventListener("keydown", (e) => e.key === "Escape" && closeNotice());
document.querySelector(".skip").addEventListener("click", (e) => {
  e.preventDefault();
  $("text").focus();
});
document.addEventListener("keydown", (e) => {
  if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
    e.preventDefault();
    runScript();
  }
});
// The last keys before the page goes are kept too.
window.addEventListener("pagehide", () => {
  if (syncTimer) sync();
  if (saveTimer) save();
});
// A link pasted into the address of the open page.
window.addEventListener("hashchange", async () => {
  const link = await linkFiles();
  if (link === null) return;
  // The notice of an earlier link no longer holds; an undo still does.
  if (!state.undo) closeNotice();
  if (typeof link === "string") {
    notify(link + t.shownKept);
    return;
  }
  if (!openShared(link, t.shownKept)) return;
  check();
  runScript();
});
window.addEventListener("resize", () => {
  editor.measure();
  placeMarks();
  drawGutter();
});

start().catch((error) => {
  $("status").textContent = t.load(error.message);
});
