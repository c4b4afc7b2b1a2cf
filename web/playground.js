// The playground: files next to a script, the checker's findings on their
// lines as one types, and a run of the tool in this page, with what it wrote.
import { loadPelmoran } from "./pelmoran.js";
import { markdownExamples, textGuideExamples } from "./guide_examples.js";

const $ = (id) => document.getElementById(id);
const english = !(navigator.language || "").toLowerCase().startsWith("cs");

// The tool's files are bytes; the editor shows them one byte a character,
// with CR LF as a line break.
const toText = (bytes) => Array.from(bytes, (b) => String.fromCharCode(b)).join("").replace(/\r\n/g, "\n");
const toBytes = (text) =>
  Uint8Array.from(text.replace(/\r?\n/g, "\r\n"), (ch) => (ch.charCodeAt(0) < 256 ? ch.charCodeAt(0) : 63));

const state = { files: [], current: "", tool: null, checkTimer: 0, findings: [] };

function file(name) {
  return state.files.find((f) => f.name === name);
}

function setFiles(files, script) {
  state.files = files.map((f) => ({ name: f.name, bytes: f.bytes ?? toBytes(f.text) }));
  state.current = script ?? state.files[0]?.name ?? "";
  refreshLists(state.current);
  showCurrent();
}

function refreshLists(select) {
  for (const list of [$("file"), $("script")]) {
    const keep = list === $("script") ? list.value : select;
    list.replaceChildren(...state.files.map((f) => new Option(f.name, f.name)));
    list.value = file(keep) ? keep : state.files[0]?.name ?? "";
  }
  if (select && file(select)) $("file").value = select;
  state.current = $("file").value;
}

function showCurrent() {
  const f = file(state.current);
  $("text").value = f ? toText(f.bytes) : "";
  $("text").disabled = !f;
  drawGutter();
}

// Line numbers, and a mark on each line of the file in view that has a finding.
function drawGutter() {
  const lines = $("text").value.split("\n").length;
  const marked = new Map();
  for (const f of state.findings) if (f.file === state.current) marked.set(f.line, f.message);
  const rows = [];
  for (let n = 1; n <= lines; ++n) {
    const row = document.createElement("div");
    row.textContent = String(n);
    if (marked.has(n)) {
      row.className = "found";
      row.title = marked.get(n);
    }
    rows.push(row);
  }
  $("gutter").replaceChildren(...rows);
  $("gutter").scrollTop = $("text").scrollTop;
}

function run(args) {
  return state.tool.run({ files: state.files, args, longNames: $("long-names").checked, english });
}

// The checker's lines: FILE:LINE:COLUMN: text, or FILE:LINE: text.
function check() {
  const script = $("script").value;
  if (!script) return;
  const result = run(["--check", script]);
  state.findings = [];
  for (const line of toText(result.console).split("\n")) {
    const m = /^(.+?):(\d+):(?:(\d+):)? (.+)$/.exec(line);
    if (m) state.findings.push({ file: m[1], line: Number(m[2]), column: Number(m[3] || 1), message: m[4], text: line });
  }
  const items = state.findings.map((f) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = f.text;
    button.addEventListener("click", () => goTo(f));
    const item = document.createElement("li");
    item.append(button);
    return item;
  });
  if (items.length === 0) {
    const item = document.createElement("li");
    item.textContent = english ? "No findings." : "Zadne nalezy.";
    items.push(item);
  }
  $("findings").replaceChildren(...items);
  drawGutter();
}

function checkSoon() {
  clearTimeout(state.checkTimer);
  state.checkTimer = setTimeout(check, 200);
}

// Puts the cursor where a finding points.
function goTo(finding) {
  if (!file(finding.file)) return;
  $("file").value = finding.file;
  state.current = finding.file;
  showCurrent();
  const lines = $("text").value.split("\n");
  let at = 0;
  for (let i = 0; i < finding.line - 1 && i < lines.length; ++i) at += lines[i].length + 1;
  at += finding.column - 1;
  $("text").focus();
  $("text").setSelectionRange(at, at);
}

function runScript() {
  const script = $("script").value;
  if (!script) return;
  const started = performance.now();
  const args = [$("mode").value, script].filter(Boolean);
  const result = run(args);
  $("console").textContent = toText(result.console);
  $("status").textContent = `pelmoran ${args.join(" ")}: exit status ${result.status}, ${Math.round(performance.now() - started)} ms`;
  const before = new Map(state.files.map((f) => [f.name, f.bytes]));
  const same = (a, b) => a && a.length === b.length && a.every((x, i) => x === b[i]);
  const outputs = result.files.filter((f) => !f.folder && !same(before.get(f.name), f.bytes));
  const shown = outputs.map((f) => {
    const box = document.createElement("section");
    box.className = "output";
    const title = document.createElement("h4");
    const name = document.createElement("span");
    name.textContent = f.name;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([f.bytes], { type: "application/octet-stream" }));
    link.download = f.name.split("/").pop();
    link.textContent = "Download";
    link.dataset.name = f.name;
    title.append(name, link);
    const body = document.createElement("pre");
    body.tabIndex = 0;
    body.setAttribute("aria-label", f.name);
    body.textContent = toText(f.bytes);
    box.append(title, body);
    return box;
  });
  if (shown.length === 0) shown.push(Object.assign(document.createElement("p"), { textContent: "No file changed." }));
  for (const old of $("outputs").querySelectorAll("a[href^='blob:']")) URL.revokeObjectURL(old.href);
  $("outputs").replaceChildren(...shown);
}

// The address carries the files: deflated where the browser can, in base64url.
const base64url = (bytes) => btoa(String.fromCharCode(...bytes)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
const fromBase64url = (text) => Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));

async function transform(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

async function shareLink() {
  const shared = {
    script: $("script").value,
    mode: $("mode").value,
    longNames: $("long-names").checked,
    files: state.files.map((f) => [f.name, base64url(f.bytes)]),
  };
  const packed = await transform(new TextEncoder().encode(JSON.stringify(shared)), new CompressionStream("deflate-raw"));
  const address = `${location.origin}${location.pathname}#files=${base64url(packed)}`;
  history.replaceState(null, "", address);
  try {
    await navigator.clipboard.writeText(address);
    $("status").textContent = "The link is in the clipboard, and in the address bar.";
  } catch {
    $("status").textContent = "The link is in the address bar.";
  }
}

async function sharedFiles() {
  const m = /^#files=([A-Za-z0-9_-]+)$/.exec(location.hash);
  if (!m) return null;
  try {
    const json = await transform(fromBase64url(m[1]), new DecompressionStream("deflate-raw"));
    const shared = JSON.parse(new TextDecoder().decode(json));
    return shared;
  } catch {
    $("status").textContent = "The link's files could not be read.";
    return null;
  }
}

// The bundled examples, as the build lists them, and the guides' examples.
async function examples() {
  const list = await (await fetch("examples.json")).json();
  const found = [];
  for (const e of list) {
    const files = await Promise.all(
      e.files.map(async (name) => ({ name, bytes: new Uint8Array(await (await fetch(`${e.folder}/${name}`)).arrayBuffer()) })));
    found.push({ title: e.title, script: e.script, files });
  }
  const guides = [
    ["guides/TROB.TXT", textGuideExamples, "TROB.TXT"],
    ["guides/README.md", markdownExamples, "README"],
    ["guides/docs/guide.md", markdownExamples, "guide"],
  ];
  for (const [path, parse, label] of guides) {
    const text = await (await fetch(path)).text();
    for (const e of parse(text)) found.push({ title: `${label}: ${e.title}`, script: e.files[0]?.name, files: e.files });
  }
  return found;
}

async function start() {
  const [tool, found, shared] = await Promise.all([
    loadPelmoran(fetch("pelmoran.wasm")),
    examples(),
    sharedFiles(),
  ]);
  state.tool = tool;
  $("examples").replaceChildren(
    ...found.map((e) => {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = e.title;
      button.addEventListener("click", () => {
        loadExample(e);
        check();
        runScript();
      });
      const item = document.createElement("li");
      item.append(button);
      return item;
    }));
  if (shared) {
    setFiles(shared.files.map(([name, bytes]) => ({ name, bytes: fromBase64url(bytes) })), shared.script);
    $("script").value = shared.script;
    $("mode").value = shared.mode;
    $("long-names").checked = shared.longNames;
  } else {
    loadExample(found.find((e) => e.title === (english ? "The site, in English" : "The site")) ?? found[0]);
  }
  check();
  runScript();
}

function loadExample(e) {
  if (!e) return;
  setFiles(e.files, e.script);
  $("script").value = e.script;
}

function nameAsked(question, old = "") {
  const name = prompt(question, old)?.trim();
  if (!name) return null;
  if (file(name) && name !== old) {
    alert(`${name} is there already.`);
    return null;
  }
  return name;
}

$("file").addEventListener("change", () => {
  state.current = $("file").value;
  showCurrent();
});
$("add").addEventListener("click", () => {
  const name = nameAsked("The new file's name:");
  if (!name) return;
  state.files.push({ name, bytes: new Uint8Array(0) });
  refreshLists(name);
  showCurrent();
  $("text").focus();
  checkSoon();
});
$("rename").addEventListener("click", () => {
  const f = file(state.current);
  const name = f && nameAsked(`The new name of ${f.name}:`, f.name);
  if (!name) return;
  const wasScript = $("script").value === f.name;
  f.name = name;
  refreshLists(name);
  if (wasScript) $("script").value = name;
  checkSoon();
});
$("delete").addEventListener("click", () => {
  const f = file(state.current);
  if (!f || !confirm(`Delete ${f.name}?`)) return;
  state.files = state.files.filter((x) => x !== f);
  refreshLists(state.files[0]?.name ?? "");
  showCurrent();
  checkSoon();
});
$("text").addEventListener("input", () => {
  const f = file(state.current);
  if (f) f.bytes = toBytes($("text").value);
  drawGutter();
  checkSoon();
});
$("text").addEventListener("scroll", () => {
  $("gutter").scrollTop = $("text").scrollTop;
});
$("script").addEventListener("change", checkSoon);
$("long-names").addEventListener("change", checkSoon);
$("run").addEventListener("click", runScript);
$("share").addEventListener("click", shareLink);

start().catch((error) => {
  $("status").textContent = `The tool could not start: ${error.message}`;
});
