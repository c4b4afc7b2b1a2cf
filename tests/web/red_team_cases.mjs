// The playground attacked as other users use it: each case is a way the page
// breaks today, driven in headless Chromium as a person (or a hostile link)
// drives it, and asserting what the page should do. They fail until the page
// is mended, so ctest does not run this file; a case that holds can move into
// browser_test.mjs. Prints one line a case; exits 1 when any case fails.
//   node red_team_cases.mjs WEB_FOLDER PUPPETEER_FOLDER POSIX_PROGRAM POSIX_NOLFN_PROGRAM ARTEFACTS [CASE...]
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize } from "node:path";
import { deflateRawSync } from "node:zlib";

const [webFolder, driverFolder, posixProgram, nolfnProgram, artefacts, ...chosen] = process.argv.slice(2);
const { default: puppeteer } = await import(
  join(driverFolder, "node_modules", "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js"));
rmSync(artefacts, { recursive: true, force: true });
mkdirSync(artefacts, { recursive: true });

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json",
  ".wasm": "application/wasm" };
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
  const file = join(webFolder, path === "/" ? "index.html" : path);
  if (!file.startsWith(webFolder) || !existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--lang=en-US"] });

// -- Helpers ---------------------------------------------------------------

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const base64url = (bytes) => Buffer.from(bytes).toString("base64url");
const linkOf = (json) => `${address}#files=${base64url(deflateRawSync(Buffer.from(json)))}`;
// files: [[name, bytes as a latin1 string]]
const filesLink = (files, script, mode = "--batch", longNames = true) =>
  linkOf(JSON.stringify({ script, mode, longNames,
    files: files.map(([name, bytes]) => [name, base64url(Buffer.from(bytes, "latin1"))]) }));
const repeat = (line, n) => Array.from({ length: n }, () => `${line}\r\n`).join("");

async function newPage(context) {
  const page = await (context ?? (await browser.createBrowserContext())).newPage();
  page.setDefaultTimeout(20000);
  page.on("dialog", (dialog) => dialog.accept());
  await page.setViewport({ width: 1280, height: 900 });
  return page;
}
const ran = (page, timeout = 20000) =>
  page.waitForFunction(() => document.getElementById("status").textContent.includes("exit status"), { timeout });
async function opened() {
  const page = await newPage();
  await page.goto(address);
  await ran(page);
  return page;
}
// Opens a link in the open page and waits for its run, or what it says instead.
async function openLink(page, link, timeout = 20000) {
  await page.$eval("#status", (e) => (e.textContent = ""));
  await page.goto(link);
  await page.waitForFunction(() => !["", "Running…"].includes(document.getElementById("status").textContent),
    { timeout }).catch(() => {});
}
// What the page shows: the status, notices, the files and the run's outputs.
const seen = (page) =>
  page.evaluate(() => ({
    status: document.getElementById("status").textContent,
    stale: !document.getElementById("stale").hidden,
    notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice-text").textContent,
    files: [...document.getElementById("file").options].map((o) => o.value),
    text: document.getElementById("text").value,
    findings: document.getElementById("findings").textContent,
    outputs: [...document.querySelectorAll("#outputs a[data-name]")].map((a) => a.dataset.name),
    gone: [...document.querySelectorAll("#outputs .gone h4")].map((h) => h.textContent),
    kept: document.getElementById("kept").textContent,
  }));
// Each output's size and hash, as its Download link gives it.
const pageOutputs = (page) =>
  page.evaluate(async () => {
    const found = {};
    for (const a of document.querySelectorAll("#outputs a[data-name]")) {
      const bytes = await (await fetch(a.href)).arrayBuffer();
      const hash = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)),
        (b) => b.toString(16).padStart(2, "0")).join("");
      found[a.dataset.name] = `${bytes.byteLength}:${hash}`;
    }
    return found;
  });
const typeAtEnd = async (page, typed) => {
  await page.focus("#text");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.type(typed);
};
// Holds the worker for ms, as a long run does: what the page asks meanwhile waits.
const holdWorker = (page, ms) =>
  page.workers()[0].client
    .send("Runtime.evaluate", { expression: `{ const end = Date.now() + ${ms}; while (Date.now() < end); }` })
    .catch(() => {});

// The POSIX program's changed files (size and hash), deleted files and exit
// status for the same files, in a folder of its own. No name given here
// reaches outside it.
function posixRun(files, args, longNames) {
  const folder = mkdtempSync(join(tmpdir(), "pelmoran-red-"));
  try {
    for (const [name, bytes] of files) {
      mkdirSync(dirname(join(folder, name)), { recursive: true });
      writeFileSync(join(folder, name), Buffer.from(bytes, "latin1"));
    }
    const before = tree(folder);
    let status = 0;
    try {
      execFileSync(longNames ? posixProgram : nolfnProgram, args, { cwd: folder, input: "", stdio: ["pipe", "ignore", "ignore"],
        env: { LANG: "C" } });
    } catch (error) {
      status = error.status;
    }
    const after = tree(folder);
    const changed = {};
    for (const [name, sum] of Object.entries(after)) if (before[name] !== sum) changed[name] = sum;
    return { status, changed, gone: Object.keys(before).filter((name) => !(name in after)) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
function tree(folder, prefix = "", found = {}) {
  for (const entry of readdirSync(folder)) {
    const path = join(folder, entry);
    if (statSync(path).isDirectory()) tree(path, `${prefix}${entry}/`, found);
    else {
      const bytes = readFileSync(path);
      found[prefix + entry] = `${bytes.length}:${createHash("sha256").update(bytes).digest("hex")}`;
    }
  }
  return found;
}
const sorted = (o) => JSON.stringify(Object.fromEntries(Object.entries(o).sort()));

// -- The cases, the most harmful first ---------------------------------------
// Each returns the list of what went wrong, empty when the page did right.

const cases = {
  // A stored state in another shape than this page's (a page of another
  // version kept it) throws inside the worker outside its guard; the worker's
  // queue is then rejected for good, so no check or run answers again and
  // the page says "Running…" for ever, even for an example.
  async "stored state of another version"() {
    const page = await opened();
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open("pelmoran-playground", 1);
      request.onsuccess = () => {
        const step = request.result.transaction("work", "readwrite");
        step.objectStore("work").put({ files: [{ name: "S.TXT", text: "A.TXT = %a%\n" }], script: "S.TXT" }, "current");
        step.oncomplete = () => resolve(request.result.close());
        step.onerror = reject;
      };
    }));
    await page.reload();
    await sleep(3000);
    const wrong = [];
    const first = await seen(page);
    if (first.status === "Running…" || first.findings === "")
      wrong.push(`the kept files neither run nor say why: status "${first.status}", findings "${first.findings}"`);
    await page.$eval("#status", (e) => (e.textContent = ""));
    await page.click("#examples li:nth-child(1) button");
    await sleep(3000);
    const after = await seen(page);
    if (!after.status.includes("exit status")) wrong.push(`an example no longer runs: status "${after.status}"`);
    return wrong;
  },

  // Past 2 GiB of module memory the page reads the module's addresses as
  // negative numbers: the outputs come back under names taken from file
  // bytes ("AAAAA") with exit status 0; near 4 GiB the module faults where
  // it should say it ran out. Each command of pelmoran writes VYSTUP.$$$
  // anew and no room is taken back, so 140 copies of an 8 MB file get there.
  async "a run that writes past 2 GiB in all"() {
    const page = await opened();
    const wrong = [];
    for (const commands of [140, 300]) {
      const files = [["S.TXT", repeat("T.TXT = BIG", commands) + "DONE.TXT = %done%\r\n"], ["BIG", "A".repeat(8_000_000)]];
      await openLink(page, filesLink(files, "S.TXT"), 60000);
      const shown = await seen(page);
      const want = posixRun(files, ["--batch", "S.TXT"], true);
      const got = await pageOutputs(page);
      if (shown.status.includes("internal fault")) wrong.push(`${commands} copies: "${shown.status}"`);
      else if (sorted(got) !== sorted(want.changed))
        wrong.push(`${commands} copies: the page shows ${Object.keys(got).join(", ") || "no output"} ("${shown.status}"), ` +
          `the POSIX program writes ${Object.keys(want.changed).join(", ")}`);
    }
    return wrong;
  },

  // The web host finds a file by its spelling, not by what the name reaches:
  // ./A.TXT, D/../A.TXT and D//A.TXT are not A.TXT and D/A.TXT there, a
  // target named TROB.LOG or VYSTUP.$$$ passes the guard, and the long-name
  // run leaves VYSTUP.$$$ behind with a log of a failed rename.
  async "names spelt another way"() {
    const page = await opened();
    const table = [
      ["./A.TXT over A.TXT", [["S.TXT", "./A.TXT = %new%\r\n"], ["A.TXT", "old"]]],
      ["D/../A.TXT", [["S.TXT", "D/../A.TXT = %new%\r\n"], ["A.TXT", "old"], ["D/X", "x"]]],
      ["D//A.TXT", [["S.TXT", "D//A.TXT = %new%\r\n"], ["D/X", "x"]]],
      ["./S.TXT, the script", [["S.TXT", "./S.TXT = %new%\r\nB.TXT = %b%\r\n"]]],
      ["TROB.LOG as a target", [["S.TXT", "TROB.LOG = %new%\r\nX.TXT = NOPE.TXT\r\n"]]],
      ["VYSTUP.$$$ as a target", [["S.TXT", "VYSTUP.$$$ = %new%\r\n"]]],
      ["D/ as a source", [["S.TXT", "A.TXT = D/\r\n"], ["D/X", "x"]]],
    ];
    const wrong = [];
    for (const [what, files] of table)
      for (const longNames of [true, false]) {
        await openLink(page, filesLink(files, "S.TXT", "--batch", longNames));
        const shown = await seen(page);
        const want = posixRun(files, ["--batch", "S.TXT"], longNames);
        const got = await pageOutputs(page);
        const program = longNames ? "pelmoran" : "pelmoran-nolfn";
        const bytes = Object.keys(got).join() === Object.keys(want.changed).sort().join() ? ", other bytes" : "";
        if (sorted(got) !== sorted(want.changed) || !shown.status.includes(`exit status ${want.status}`))
          wrong.push(`${what}, ${program}: the page writes ${Object.keys(got).join(", ")}${bytes} ("${shown.status}"), ` +
            `the POSIX program ${Object.keys(want.changed).join(", ")} (exit status ${want.status})`);
      }
    return wrong;
  },

  // Two tabs keep their files in the same record: the tab that saves last
  // wins, and the other tab's edits are gone at its next reload, unasked.
  async "two tabs editing the kept files"() {
    const context = await browser.createBrowserContext();
    const a = await newPage(context);
    await a.goto(address);
    await ran(a);
    const b = await newPage(context);
    await b.goto(address);
    await ran(b);
    await typeAtEnd(a, "\nFROM_A.TXT = %a%\n");
    await sleep(1200);
    await typeAtEnd(b, "\nFROM_B.TXT = %b%\n");
    await sleep(1200);
    const warned = (await seen(a)).notice !== "";
    await a.reload();
    await sleep(3000);
    const kept = (await seen(a)).text.includes("FROM_A");
    return kept || warned ? [] : ["tab A's edit is lost after tab B saved, and A was not told"];
  },

  // A run takes the files as they were when Run was pressed; keys typed while
  // it works leave its outputs marked up to date when it ends.
  async "typing while a run works"() {
    const page = await opened();
    holdWorker(page, 3000);
    await sleep(200);
    await page.click("#run");
    await sleep(100);
    await typeAtEnd(page, "\nLATE.TXT = %late%\n");
    await ran(page);
    await sleep(500);
    const shown = await seen(page);
    return !shown.outputs.includes("LATE.TXT") && !shown.stale
      ? ["the outputs of a run that started before the last keys are not marked out of date"]
      : [];
  },

  // Undo brings the user's files back under the example's outputs and status,
  // which are not marked out of date.
  async "Undo after an example"() {
    const page = await opened();
    await typeAtEnd(page, "\nMINE.TXT = %mine%\n");
    await sleep(800);
    await page.$eval("#status", (e) => (e.textContent = ""));
    await page.click("#examples li:nth-child(3) button");
    await ran(page);
    await page.click("#undo");
    await sleep(1000);
    const shown = await seen(page);
    const ofExample = shown.outputs.some((name) => name.startsWith("D10"));
    return ofExample && !shown.stale ? [`after Undo the letters' outputs (${shown.outputs.join(", ")}) are shown as up to date`] : [];
  },

  // A link of no files replaces the files with nothing and says nothing; the
  // last run's outputs stay, unmarked.
  async "a link with no files"() {
    const page = await opened();
    await openLink(page, linkOf(JSON.stringify({ script: "", mode: "--batch", files: [] })));
    await sleep(500);
    const shown = await seen(page);
    const wrong = [];
    if (shown.files.length === 0) wrong.push("the link's empty list of files replaced the files in the page");
    if (!shown.notice.includes("does not hold files")) wrong.push(`the page does not say what is wrong with the link: "${shown.notice}"`);
    return wrong;
  },

  // A link's names are not held to what the page's own dialogs allow: a name
  // outside ISO 8859-1 reaches the tool as ?, so a run that touches nothing
  // shows ?.TXT written and ř.TXT deleted; two such names make every check
  // fail over a file "?.TXT" the page does not have; a name of 300
  // characters is taken without a word.
  async "names a link gives that the tool cannot hold"() {
    const page = await opened();
    const wrong = [];
    const linkWith = (names) =>
      linkOf(JSON.stringify({ script: "S.TXT", mode: "--batch",
        files: [["S.TXT", base64url(Buffer.from("A.TXT = %a%\r\n"))], ...names.map((n) => [n, base64url(Buffer.from("x"))])] }));
    await openLink(page, linkWith(["ř.TXT"]));
    let shown = await seen(page);
    if (shown.gone.length || shown.outputs.includes("?.TXT"))
      wrong.push(`a run that touches only A.TXT shows ${shown.outputs.join(", ")} written and ${shown.gone.join(", ")} deleted`);
    if (!/ř.*ISO 8859-1|ISO 8859-1.*ř/s.test(shown.findings + shown.notice)) wrong.push("the name ř.TXT is not said to be outside ISO 8859-1");
    await openLink(page, linkWith(["ř.TXT", "ž.TXT"]));
    shown = await seen(page);
    if (/\?\.TXT/.test(shown.findings + shown.status)) wrong.push(`the page speaks of a file it does not have: "${shown.status}"`);
    await openLink(page, linkWith(["B".repeat(300)]));
    shown = await seen(page);
    if (!/255/.test(shown.findings + shown.notice)) wrong.push("a name of 300 characters is taken without a word");
    return wrong;
  },

  // The page puts the script's name after the mode as it is, so a script
  // named -S.TXT or --help is read as an option: "unknown option", or the
  // help text, in place of the run.
  async "a script whose name begins with a dash"() {
    const page = await opened();
    const wrong = [];
    for (const name of ["-S.TXT", "--help"]) {
      await openLink(page, filesLink([[name, "A.TXT = %a%\r\n"]], name));
      const shown = await seen(page);
      if (!shown.outputs.includes("A.TXT")) wrong.push(`the script ${name} is not run: "${shown.status}"`);
    }
    return wrong;
  },

  // After the browser refuses to keep the files, the page still says they
  // are kept; once the notice is closed, nothing tells of later failures.
  async "the browser's storage full"() {
    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    await page.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...given) {
        if (window.storageFull) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        return put.apply(this, given);
      };
    });
    await page.goto(address);
    await ran(page);
    await typeAtEnd(page, "\n; kept\n");
    await sleep(1000);
    await page.evaluate(() => (window.storageFull = true));
    await typeAtEnd(page, "; not kept\n");
    await sleep(1000);
    const shown = await seen(page);
    return shown.kept.includes("are kept") ? [`the page says "${shown.kept}" after the browser refused to keep them`] : [];
  },

  // A run that does not end (a long one, or a worker that hangs) cannot be
  // stopped: "Running…" stays, and every check waits behind it.
  async "a run that does not end"() {
    const page = await opened();
    holdWorker(page, 60000);
    await sleep(200);
    await page.click("#run");
    await sleep(3000);
    const controls = await page.$$eval("button", (b) => b.filter((x) => x.offsetParent && !x.disabled).map((x) => x.textContent));
    const stop = controls.find((c) => /stop|cancel|zastavit/i.test(c));
    if (!stop) return [`no control stops the run; the buttons: ${controls.slice(0, 8).join(", ")}…`];
    return [];
  },

  // The run of a link that cannot be handed to the tool fails, and the
  // outputs of the files before it stay on screen, unmarked.
  async "the outputs when a link's files cannot run"() {
    const page = await opened();
    await openLink(page, filesLink([["S.TXT", "A.TXT = %a%\r\n"], ["A", "x"], ["A/B", "y"]], "S.TXT"));
    const shown = await seen(page);
    const wrong = [];
    if (shown.outputs.includes("INDEX.HTM") && !shown.stale) wrong.push("the site's outputs stay, shown as up to date");
    if (/two files are named A/.test(shown.status)) wrong.push(`a file and a folder of one name are called "${shown.status}"`);
    return wrong;
  },

  // The cap is on the unpacked JSON, whose base64 is 4/3 of the files: a
  // link of 25.5 MB of files is refused as "larger than 32 MB".
  async "a link of 25.5 MB of files"() {
    const page = await opened();
    await openLink(page, filesLink([["S.TXT", "A.TXT = BIG\r\n"], ["BIG", "A".repeat(25_500_000)]], "S.TXT"), 60000);
    const shown = await seen(page);
    return shown.notice.includes("larger than 32 MB") ? [`refused: "${shown.notice}"`] : [];
  },

  // The notice of a bad link stays after a good one opens, and still says
  // the page shows the files it had.
  async "a good link after a bad one"() {
    const page = await opened();
    await openLink(page, `${address}#files=AAAA`);
    await openLink(page, filesLink([["S.TXT", "A.TXT = %a%\r\n"]], "S.TXT"));
    const shown = await seen(page);
    return shown.notice.includes("cannot be opened") ? [`the old notice stays: "${shown.notice}"`] : [];
  },
};

// -- Run them ----------------------------------------------------------------

let failed = 0;
try {
  for (const [name, attack] of Object.entries(cases)) {
    if (chosen.length && !chosen.some((c) => name.includes(c))) continue;
    let wrong;
    try {
      wrong = await attack();
    } catch (error) {
      wrong = [`the case itself failed: ${error.message.split("\n")[0]}`];
    }
    for (const page of await browser.pages())
      await page.screenshot({ path: join(artefacts, `${name.replace(/[^a-z0-9]+/gi, "-")}.png`) }).catch(() => {});
    for (const context of browser.browserContexts()) if (context !== browser.defaultBrowserContext()) await context.close();
    failed += wrong.length ? 1 : 0;
    console.log(`${wrong.length ? "FAIL" : "ok  "} ${name}${wrong.map((w) => `\n     ${w}`).join("")}`);
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
