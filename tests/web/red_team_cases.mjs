// The playground attacked as other users use it: each case is a way the page
// breaks today, driven in headless Chromium as a person (or a hostile link)
// drives it, and asserting what the page should do. They fail until the web
// host is mended, so ctest does not run this file; a case that holds moves
// into browser_test.mjs, as the page's own cases have. Prints one line a
// case; exits 1 when any case fails.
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
  // Waits for the web host's fix. Near 4 GiB the module faults where it
  // should say it ran out: its room is reckoned in 32 bits, which wrap, and
  // each command of pelmoran writes VYSTUP.$$$ anew with no room taken back,
  // so 300 copies of an 8 MB file get there. (Past 2 GiB, at 140 copies,
  // the page once read the module's addresses as negative numbers; the
  // browser test guards that.)
  async "a run that writes near 4 GiB in all"() {
    const page = await opened();
    const wrong = [];
    for (const commands of [300]) {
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

  // Waits for the web host's fix. The web host finds a file by its
  // spelling, not by what the name reaches:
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
