// The playground in a real browser: headless Chromium, driven by
// puppeteer-core, loads the page from a local server and is used as a person
// uses it: a script with a trap typed into it shows its findings where they
// are, a run gives an output byte for byte as the POSIX program writes it,
// the shared address opens the same files, hostile and large links say what
// is wrong with them, each file keeps its bytes, the work survives a reload,
// and the editor does in a 5 MB file what it does in a small one, a
// keystroke there timed beside one in a small file.
// Screenshots go to the artefacts folder. Skips (status 77) with the reason
// where the browser or the driver is missing.
//   node browser_test.mjs WEB_FOLDER PUPPETEER_FOLDER POSIX_PROGRAM ARTEFACTS
// With --missing it only prints that reason, or nothing, so that ctest can
// name the test by what it lacks:
//   node browser_test.mjs --missing PUPPETEER_FOLDER
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { deflateRawSync } from "node:zlib";

const browserPath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find(existsSync);
const driverIn = (folder) =>
  join(folder, "node_modules", "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js");
function missing(driverFolder) {
  if (!browserPath) return "the browser test needs Chromium at /usr/bin/chromium (apt-get install chromium)";
  if (!existsSync(driverIn(driverFolder)) || !existsSync(join(driverFolder, "node_modules", "axe-core", "axe.min.js")))
    return `the browser test needs puppeteer-core and axe-core (npm install --prefix ${driverFolder} puppeteer-core@24 axe-core@4)`;
  return "";
}
if (process.argv[2] === "--missing") {
  const lack = missing(process.argv[3]);
  if (lack) console.log(lack);
  process.exit(0);
}

// With PELMORAN_BROWSER_REQUIRED set (as CI sets it), a missing one fails.
const [webFolder, driverFolder, posixProgram, artefacts] = process.argv.slice(2);
const reason = missing(driverFolder);
if (reason) {
  console.log(`skipped: ${reason}`);
  process.exit(process.env.PELMORAN_BROWSER_REQUIRED ? 1 : 77);
}
const axePath = join(driverFolder, "node_modules", "axe-core", "axe.min.js");
const { default: puppeteer } = await import(driverIn(driverFolder));
rmSync(artefacts, { recursive: true, force: true });
mkdirSync(artefacts, { recursive: true });

// The page's folder, as a static site serves it, on a port of its own.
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

const failures = [];
const expect = (ok, what) => {
  if (!ok) failures.push(what);
};
let shots = 0;
const shoot = (page, name) => page.screenshot({ path: join(artefacts, `${++shots}-${name}.png`), fullPage: true });

// A link as the page makes it, and as it made it before this version.
const base64url = (bytes) => Buffer.from(bytes).toString("base64url");
const linkOf = (json) => `${address}#files=${base64url(deflateRawSync(Buffer.from(json)))}`;
const filesLink = (files, script, mode = "--strict", longNames = true) =>
  linkOf(JSON.stringify({ script, mode, longNames, files: files.map(([name, bytes]) => [name, base64url(Buffer.from(bytes, "latin1"))]) }));

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const ran = (page) => page.waitForFunction(() => document.getElementById("status").textContent.includes("exit status"));
const clearStatus = (page) => page.$eval("#status", (e) => (e.textContent = ""));
const checks = (page) => page.$eval("#findings", (e) => Number(e.dataset.checks || 0));
async function checked(page, before) {
  await page.waitForFunction((n) => Number(document.getElementById("findings").dataset.checks || 0) > n, {}, before);
}
const outputBytes = (page, name) =>
  page.evaluate(async (n) => {
    const link = document.querySelector(`#outputs a[data-name='${n}']`);
    return link ? Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())) : null;
  }, name);
// What axe-core finds wrong with the page as it stands, one line a rule.
async function accessibility(page, what) {
  await page.evaluate(readFileSync(axePath, "utf8"));
  const violations = await page.evaluate(async () =>
    (await axe.run(document, { resultTypes: ["violations"] })).violations.map(
      (v) => `${v.id} (${v.nodes.length}: ${v.nodes[0]?.target.join(" ")})`));
  expect(violations.length === 0, `axe-core, ${what}: ${violations.join("; ")}`);
}
// The dialogs a page asks, answered in turn.
function answer(page, ...replies) {
  const asked = [];
  const handler = async (dialog) => {
    asked.push(dialog.message());
    const reply = replies.shift();
    if (reply === false) await dialog.dismiss();
    else await dialog.accept(typeof reply === "string" ? reply : undefined);
    if (replies.length === 0) page.off("dialog", handler);
  };
  page.on("dialog", handler);
  return asked;
}
// Keys pressed in turn; "Control+Shift+End" holds the first two.
async function keys(page, ...names) {
  for (const name of names) {
    const parts = name.split("+");
    const key = parts.pop();
    for (const held of parts) await page.keyboard.down(held);
    await page.keyboard.press(key);
    for (const held of parts.reverse()) await page.keyboard.up(held);
  }
}
// A paste of text, as from another program: through the clipboard and Ctrl+V.
async function paste(page, pasted) {
  await page.evaluate((p) => navigator.clipboard.writeText(p), pasted);
  await keys(page, "Control+KeyV");
}
async function selectAllAndType(page, typed) {
  await page.focus("#text");
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.press("Delete");
  await page.keyboard.type(typed);
}

const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  args: ["--no-sandbox", "--lang=en-US"],
});
const problems = [];
async function newPage(options = {}) {
  const context = await browser.createBrowserContext();
  await context.overridePermissions(address, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
  await page.setViewport({ width: 1280, height: 900 });
  if (options.language)
    await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, "language", { get: () => l }), options.language);
  if (options.dark) await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  return page;
}

try {
  const page = await newPage();

  // The page starts with the site example and runs it, in a worker.
  const started = Date.now();
  await page.goto(address);
  await ran(page);
  console.log(`the page loaded and ran the site example in ${Date.now() - started} ms`);
  expect((await text(page, "#status")).includes("exit status 0"), "the site example runs clean");
  expect((await page.$$eval("#outputs a[data-name]", (a) => a.map((x) => x.dataset.name))).includes("INDEX.HTM"),
    "the site example's INDEX.HTM is shown");
  expect(page.workers().length === 1, `the page runs ${page.workers().length} workers`);
  await shoot(page, "site-example");

  // The first Tab stop is the skip link, which leads to the editor; Run is
  // among the first few.
  await page.keyboard.press("Tab");
  expect(await page.evaluate(() => document.activeElement.className === "skip"), "the first Tab stop is the skip link");
  let stops = 1;
  while (stops < 30 && !(await page.evaluate(() => document.activeElement.id === "run"))) {
    await page.keyboard.press("Tab");
    ++stops;
  }
  expect(stops <= 8, `Run is Tab stop ${stops}`);
  await page.focus(".skip");
  await page.keyboard.press("Enter");
  expect(await page.evaluate(() => document.activeElement.id === "text"), "the skip link leads to the editor");

  // Every example loads with one click and shows outputs; one that shows a
  // trap runs as the guide runs it, without long names.
  const { markdownExamples, textGuideExamples } = await import(join(webFolder, "guide_examples.js"));
  const guide = (path) => readFileSync(join(webFolder, "guides", path), "latin1");
  const titles = [
    ...JSON.parse(readFileSync(join(webFolder, "examples.json"), "utf8")).map((e) => e.title),
    ...textGuideExamples(guide("TROB.TXT")).map((e) => `TROB.TXT: ${e.title}`),
    ...markdownExamples(guide("README.md")).map((e) => `README: ${e.title}`),
    ...markdownExamples(guide("docs/guide.md")).map((e) => `guide: ${e.title}`),
  ];
  expect(titles.length > 3 + 5, `the guides give only ${titles.length - 3} examples`);
  const offered = await page.$$eval("#examples button", (b) => b.map((x) => x.textContent));
  expect(JSON.stringify(offered) === JSON.stringify(titles), `the examples offered: ${offered.join(", ")}`);
  expect(await page.$eval("details.examples", (d) => d.open), "the examples are in view");
  for (let i = 0; i < offered.length; ++i) {
    await clearStatus(page);
    await page.click(`#examples li:nth-child(${i + 1}) button`);
    await ran(page);
    const outputs = await page.$$eval("#outputs a[data-name]", (a) => a.length);
    expect(outputs > 0, `the example ${offered[i]} shows no output`);
  }
  for (const trap of ["guide: missing-comma", "guide: pairs", "guide: value-marker"]) {
    await clearStatus(page);
    await page.click(`#examples li:nth-child(${offered.indexOf(trap) + 1}) button`);
    await ran(page);
    const status = await text(page, "#status");
    expect(status.startsWith("pelmoran-nolfn S.TXT"), `the example ${trap} runs as ${status}`);
  }
  // A note looks unlike an error, in the list and in the margin.
  await clearStatus(page);
  await page.click(`#examples li:nth-child(${offered.indexOf("guide: value-space") + 1}) button`);
  await ran(page);
  await page.waitForSelector("#findings button.note");
  expect(await page.$("#gutter .noted"), "a note's line has a note's mark");

  await page.click("#examples li:nth-child(2) button");
  await ran(page);

  // Every control has a name a screen reader says.
  const unnamed = await page.$$eval("button, select, textarea, input", (controls) =>
    controls.filter((c) => !(c.labels?.length || c.getAttribute("aria-label") || c.textContent.trim())).map((c) => c.id));
  expect(unnamed.length === 0, `controls without a name: ${unnamed.join(", ")}`);

  // A trap typed into the script: both findings of its line in the mark, a
  // mark under each column, a list that a key which changes nothing leaves
  // alone.
  const trap = "OUT.TXT = %a% %b%, FOOT.TXT";
  await page.select("#file", "SITE.TXT");
  await selectAllAndType(page, trap + "\n");
  await page.waitForFunction(() => document.getElementById("findings").textContent.includes("a comma is missing"));
  const findings = await text(page, "#findings");
  expect(findings.includes("SITE.TXT:1:15: a comma is missing between items"), `the finding on line 1: ${findings}`);
  const mark = await page.$eval("#gutter div:first-child", (e) => ({ className: e.className, title: e.title, label: e.getAttribute("aria-label") }));
  expect(mark.className === "found", "line 1 is marked");
  expect(mark.title.includes("a comma is missing") && mark.title.includes("the source b% does not exist"),
    `the mark's tooltip tells both findings: ${mark.title}`);
  expect(mark.label?.startsWith("Line 1: a comma is missing") && mark.label.includes("b% does not exist"),
    `the mark's name: ${mark.label}`);
  const columns = await page.$$eval("#marks span", (s) => s.map((x) => Number(x.dataset.column)));
  expect(JSON.stringify(columns) === "[14,15]", `the marks stand at columns ${columns}`);
  const heights = await page.$$eval("#findings button", (b) => b.map((x) => x.getBoundingClientRect().height));
  expect(heights.every((h) => h >= 24), `finding buttons ${heights.join(", ")} px tall`);
  const before = await checks(page);
  await accessibility(page, "with findings shown");
  await page.evaluate(() => (window.firstFinding = document.querySelector("#findings button")));
  await page.keyboard.type("; a comment\n");
  await checked(page, before);
  expect(await page.evaluate(() => window.firstFinding.isConnected), "the findings are rebuilt though they did not change");
  await shoot(page, "finding");

  // Ctrl+Enter runs, in batch mode, and writes what the POSIX program writes.
  await page.select("#mode", "--batch");
  await clearStatus(page);
  const typed = await page.$eval("#text", (e) => e.value);
  await page.focus("#text");
  await page.keyboard.down("Control");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => document.querySelector("#outputs a[data-name='OUT.TXT']"));
  expect((await page.$eval("#text", (e) => e.value)) === typed, "Ctrl+Enter changed the text");
  const folder = mkdtempSync(join(tmpdir(), "pelmoran-browser-"));
  try {
    const site = join(webFolder, "examples", "en");
    for (const name of ["FOOT.TXT", "HEAD.TPL", "INDEX.TXT", "PRICES.TXT"])
      writeFileSync(join(folder, name), readFileSync(join(site, name)));
    writeFileSync(join(folder, "SITE.TXT"), `${trap}\r\n; a comment\r\n`);
    try {
      execFileSync(posixProgram, ["--batch", "SITE.TXT"], { cwd: folder, stdio: "ignore", env: { LANG: "en_US.UTF-8" } });
    } catch {
      // the run has errors, as the page's has: its status is 1
    }
    for (const name of ["OUT.TXT", "TROB.LOG"]) {
      const want = Array.from(readFileSync(join(folder, name)));
      const got = await outputBytes(page, name);
      expect(JSON.stringify(got) === JSON.stringify(want), `${name} differs from the POSIX program's`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  await shoot(page, "run");

  // An edit marks the outputs out of date.
  await page.keyboard.type("x");
  await page.waitForFunction(() => !document.getElementById("stale").hidden);
  await page.keyboard.press("Backspace");

  // The shared address opens the same files, the same mode.
  await page.click("#share");
  await page.waitForFunction(() => location.hash.startsWith("#files="));
  const shared = page.url();
  const second = await newPage();
  await second.goto(shared);
  await ran(second);
  await second.select("#file", "SITE.TXT");
  expect((await second.$eval("#text", (e) => e.value)) === `${trap}\n; a comment\n`, "the shared page has the typed script");
  expect((await second.$eval("#mode", (e) => e.value)) === "--batch", "the shared page keeps the mode");
  await shoot(second, "shared");

  // A link of the earlier pages opens as it did, pasted into the open page.
  await clearStatus(second);
  await second.goto(linkOf(JSON.stringify({ script: "A.TXT", mode: "", longNames: false,
    files: [["A.TXT", base64url(Buffer.from("B.TXT = %b%\r\n"))]] })));
  await ran(second);
  expect((await text(second, "#status")).startsWith("pelmoran-nolfn A.TXT"), "an earlier link keeps its mode");
  expect(await outputBytes(second, "B.TXT"), "an earlier link's script runs");

  // Hostile links: each says what is wrong, and the page runs an example.
  const bomb = `${address}#files=${base64url(deflateRawSync(Buffer.alloc(64 * 1024 * 1024, 32), { level: 9 }))}`;
  const hostile = [
    ["garbage", `${address}#files=%%%garbage`, "it is damaged or cut short"],
    ["cut", `${address}#files=abcde`, "it is damaged or cut short"],
    ["not deflated", `${address}#files=${base64url(Buffer.from("hello, world"))}`, "it is damaged or cut short"],
    ["not files", linkOf(JSON.stringify({ files: 3 })), "does not hold files of this page"],
    ["a bomb", bomb, "it unpacks to more than 48 MB"],
  ];
  for (const [what, link, says] of hostile) {
    const hostilePage = await newPage();
    await hostilePage.goto(link);
    await ran(hostilePage);
    const notice = await text(hostilePage, "#notice-text");
    expect(notice.includes(says) && notice.includes("shows an example"), `the ${what} link says: ${notice}`);
    expect(!(await hostilePage.$eval("#notice", (e) => e.hidden)), `the ${what} link's notice is hidden after the run`);
    if (what === "a bomb") await shoot(hostilePage, "bomb-link");
    await hostilePage.browserContext().close();
  }

  // A file of 200 KiB of noise, in lines, goes into a link and comes back;
  // one of 2 MiB is too large, and the page says so.
  const noise = (n, seed) => {
    const bytes = Buffer.alloc(n);
    for (let i = 0, x = seed; i < n; ++i) {
      x = (Math.imul(x, 1103515245) + 12345) >>> 0;
      bytes[i] = i % 80 === 79 ? 10 : 32 + ((x >>> 16) % 224);
    }
    return bytes;
  };
  const big = noise(200 * 1024, 7);
  await second.goto(filesLink([["S.TXT", "OUT.TXT = BIG.TXT\r\n"], ["BIG.TXT", big.toString("latin1")]], "S.TXT"));
  await ran(second);
  await second.select("#file", "BIG.TXT");
  await second.click("#share");
  await second.waitForFunction(() => /The link \([\d,]+ characters\) is in the/.test(document.getElementById("status").textContent));
  const bigLink = second.url();
  const third = await newPage();
  await third.goto(bigLink);
  await ran(third);
  expect(JSON.stringify(await outputBytes(third, "OUT.TXT")) === JSON.stringify(Array.from(big)),
    "the 200 KiB file comes back through its link");
  await third.browserContext().close();
  await second.focus("#text");
  await keys(second, "Control+KeyA");
  await paste(second, noise(2 * 1024 * 1024, 9).toString("latin1"));
  await second.click("#share");
  await second.waitForFunction(() => document.getElementById("status").textContent.includes("too large for a link"));
  await second.browserContext().close();

  // Each file keeps its bytes: LF stays LF, a mixed file keeps the line ends
  // of the lines not touched, a line typed ends as the file says, and a
  // character outside the 8-bit text is told where it is.
  const bytesPage = await newPage();
  await bytesPage.goto(filesLink([
    ["S.TXT", "LF.OUT = LF.TXT\r\nMIX.OUT = MIX.TXT\r\nCEN.OUT = CENÍK.TXT\r\n"],
    ["CENÍK.TXT", "cena\r\n"],
    ["LF.TXT", "server {\n  listen 80;\n}\n"],
    ["MIX.TXT", "a\r\nb\nc\rd\r\n"],
  ], "S.TXT", "--batch"));
  await ran(bytesPage);
  await bytesPage.select("#file", "LF.TXT");
  expect((await bytesPage.$eval("#line-ends", (e) => e.value)) === "lf", "a file of LF line ends shows LF");
  await bytesPage.focus("#text");
  await keys(bytesPage, "Control+Home");
  await bytesPage.keyboard.type("x");
  await bytesPage.keyboard.press("Backspace");
  await bytesPage.keyboard.press("End");
  await bytesPage.keyboard.press("Enter");
  await bytesPage.keyboard.type("y");
  await bytesPage.select("#file", "MIX.TXT");
  expect((await bytesPage.$eval("#line-ends", (e) => e.value)) === "mixed", "a file of mixed line ends says so");
  await bytesPage.focus("#text");
  await keys(bytesPage, "Control+Home", "ArrowDown", "End");
  await bytesPage.keyboard.type("x");
  // The LF after it deleted, and the deletion undone: the LF comes back.
  await keys(bytesPage, "Shift+ArrowDown", "Delete", "Control+KeyZ");
  await clearStatus(bytesPage);
  await bytesPage.click("#run");
  await ran(bytesPage);
  const asText = (bytes) => Buffer.from(bytes ?? []).toString("latin1");
  const lf = asText(await outputBytes(bytesPage, "LF.OUT"));
  expect(lf === "server {\ny\n  listen 80;\n}\n", `the LF file after an edit: ${JSON.stringify(lf)}`);
  expect(asText(await outputBytes(bytesPage, "CEN.OUT")) === "cena\r\n", "a name of ISO 8859-1 is the script's byte for byte");
  const mixed = asText(await outputBytes(bytesPage, "MIX.OUT"));
  expect(mixed === "a\r\nbx\nc\rd\r\n", `the mixed file after an edit: ${JSON.stringify(mixed)}`);
  await bytesPage.select("#line-ends", "crlf");
  await clearStatus(bytesPage);
  await bytesPage.click("#run");
  await ran(bytesPage);
  expect(asText(await outputBytes(bytesPage, "MIX.OUT")) === "a\r\nbx\r\nc\r\nd\r\n", "CR LF chosen for the mixed file");
  const beforeUnheld = await checks(bytesPage);
  await bytesPage.focus("#text");
  await keys(bytesPage, "Control+End");
  await bytesPage.keyboard.type("Příliš");
  await checked(bytesPage, beforeUnheld);
  await bytesPage.waitForFunction(() => document.getElementById("findings").textContent.includes("cannot be written"));
  const unheld = await text(bytesPage, "#findings");
  expect(unheld.includes("MIX.TXT:5:2: ř cannot be written in the tool's 8-bit text"), `the character told: ${unheld}`);
  expect(await bytesPage.$eval("#gutter div:nth-child(5)", (e) => e.className === "found"), "its line is marked");
  await shoot(bytesPage, "line-ends");

  // The work is kept across a reload; an example replaces it with an undo;
  // deleting the script says so.
  const saves = await bytesPage.$eval("#kept", (e) => Number(e.dataset.saves || 0));
  await bytesPage.waitForFunction((n) => Number(document.getElementById("kept").dataset.saves || 0) > n, {}, saves);
  await bytesPage.reload();
  await ran(bytesPage);
  await bytesPage.select("#file", "MIX.TXT");
  const kept = await bytesPage.$eval("#text", (e) => e.value);
  expect(kept === "a\nbx\nc\nd\nPříliš", `the files after a reload: ${JSON.stringify(kept)}`);
  await clearStatus(bytesPage);
  await bytesPage.click("#examples li:nth-child(1) button");
  await ran(bytesPage);
  expect((await text(bytesPage, "#notice-text")).includes("replaced your files"), "an example says it replaced the files");
  await bytesPage.click("#undo");
  expect((await bytesPage.$$eval("#file option", (o) => o.map((x) => x.value))).includes("MIX.TXT"), "Undo brings the files back");
  await bytesPage.select("#file", "S.TXT");
  const deleteAsked = answer(bytesPage, true);
  await bytesPage.click("#delete");
  await bytesPage.waitForFunction(() => !document.getElementById("notice").hidden &&
    document.getElementById("notice-text").textContent.includes("You deleted the script"));
  expect(deleteAsked[0]?.includes("It is the script"), `the question before deleting the script: ${deleteAsked[0]}`);

  // A script whose name has a space cannot be run, and the page says why; a
  // name longer than the tool reads is refused when it is given.
  const nameAsked = answer(bytesPage, "MY SCRIPT.TXT");
  await bytesPage.click("#add");
  await bytesPage.waitForFunction(() => [...document.querySelectorAll("#file option")].some((o) => o.value === "MY SCRIPT.TXT"));
  await bytesPage.select("#script", "MY SCRIPT.TXT");
  await bytesPage.waitForFunction(() => document.getElementById("findings").textContent.includes("contains a space"));
  await bytesPage.click("#run");
  await bytesPage.waitForFunction(() => document.getElementById("status").textContent.includes("splits at spaces"));
  const longAsked = answer(bytesPage, "N".repeat(300), true);
  await bytesPage.click("#add");
  await bytesPage.waitForFunction(() => true);
  await new Promise((resolve) => setTimeout(resolve, 200));
  expect(nameAsked.length === 1 && longAsked[1]?.includes("255 bytes at most"), `a long name: ${longAsked.join(" / ")}`);
  await bytesPage.browserContext().close();

  // -- What goes wrong around the tool, said and kept true ---------------

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const seen = (p) =>
    p.evaluate(() => ({
      status: document.getElementById("status").textContent,
      stale: !document.getElementById("stale").hidden,
      notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice-text").textContent,
      files: [...document.getElementById("file").options].map((o) => o.value),
      findings: document.getElementById("findings").textContent,
      outputs: [...document.querySelectorAll("#outputs a[data-name]")].map((a) => a.dataset.name),
      gone: [...document.querySelectorAll("#outputs .gone h4")].map((h) => h.textContent),
      kept: document.getElementById("kept").textContent,
    }));
  const typeAtEnd = async (p, typed) => {
    await p.focus("#text");
    await p.keyboard.down("Control");
    await p.keyboard.press("End");
    await p.keyboard.up("Control");
    await p.keyboard.type(typed);
  };
  // Opens a link in the open page and waits for its run, or what it says instead.
  const openLink = async (p, link) => {
    await clearStatus(p);
    await p.goto(link);
    await p.waitForFunction(() => !["", "Running…"].includes(document.getElementById("status").textContent) ||
      !document.getElementById("notice").hidden);
  };
  // Holds the worker for ms, as a long run does: what the page asks meanwhile waits.
  const holdWorker = (p, ms) =>
    p.workers()[0].client
      .send("Runtime.evaluate", { expression: `{ const end = Date.now() + ${ms}; while (Date.now() < end); }` })
      .catch(() => {});
  const keptSaves = (p) => p.$eval("#kept", (e) => Number(e.dataset.saves || 0));

  // The worker answers every message, one it cannot read too, and the next.
  const edge = await newPage();
  await edge.goto(address);
  await ran(edge);
  const answers = await edge.evaluate(() => new Promise((resolve) => {
    const worker = new Worker("worker.js", { type: "module" });
    const got = [];
    worker.addEventListener("message", ({ data }) => {
      got.push(data.error ? `${data.id}: ${data.error.kind}` : `${data.id}: exit status ${data.status}`);
      if (got.length === 2) resolve(got);
    });
    setTimeout(() => resolve(got), 5000);
    worker.postMessage({ id: 1, files: [{ name: "S.TXT", text: "A.TXT = %a%\n" }], args: ["S.TXT"], longNames: true, english: true });
    worker.postMessage({ id: 2, files: [{ name: "S.TXT", text: "A.TXT = %a%\n", lineEnd: "crlf", ends: null }],
      args: ["--batch", "S.TXT"], longNames: true, english: true });
  }));
  expect(answers.join() === "1: fault,2: exit status 0", `the worker's answers to a bad message and a good one: ${answers.join(", ")}`);

  // Files kept by a page of another version: the page says it cannot read
  // them, runs an example, and keeps them until a file changes.
  const wrongShape = { files: [{ name: "S.TXT", text: "A.TXT = %a%\n" }], script: "S.TXT" };
  await edge.evaluate((work) => new Promise((resolve, reject) => {
    const request = indexedDB.open("pelmoran-playground", 1);
    request.onupgradeneeded = () => request.result.createObjectStore("work");
    request.onsuccess = () => {
      const step = request.result.transaction("work", "readwrite");
      step.objectStore("work").put(work, "current");
      step.oncomplete = () => resolve(request.result.close());
      step.onerror = reject;
    };
  }), wrongShape);
  await clearStatus(edge);
  await edge.reload();
  await ran(edge);
  let shown = await seen(edge);
  expect(shown.status.includes("exit status 0") && shown.outputs.includes("INDEX.HTM"), `with files of another version: ${shown.status}`);
  expect(shown.notice.includes("another version of the page"), `the notice of files of another version: ${shown.notice}`);
  await clearStatus(edge);
  await edge.click("#examples li:nth-child(3) button");
  await ran(edge);

  // A script whose name begins with a dash is the script, not an option.
  for (const name of ["-S.TXT", "--help"]) {
    await openLink(edge, filesLink([[name, "A.TXT = %a%\r\n"]], name, "--batch"));
    shown = await seen(edge);
    expect(shown.outputs.includes("A.TXT"), `the script ${name}: ${shown.status}`);
  }
  expect(shown.findings === "No findings.", `the check of the script --help: ${shown.findings}`);

  // A link's names are held to the dialogs' rules, and the page says which
  // files it left out; one of no files leaves the page's files as they are.
  const linkWith = (names) => filesLink([["S.TXT", "A.TXT = %a%\r\n"], ...names.map((n) => [n, "x"])], "S.TXT", "--batch");
  await openLink(edge, linkWith(["ř.TXT", "ž.TXT", "B".repeat(300)]));
  await ran(edge);
  shown = await seen(edge);
  expect(JSON.stringify(shown.files) === '["S.TXT"]', `the files of a link of names the tool cannot hold: ${shown.files}`);
  expect(JSON.stringify(shown.outputs) === '["A.TXT"]' && shown.gone.length === 0, `its run shows ${shown.outputs}, gone ${shown.gone}`);
  expect(/ř\.TXT is left out.*ISO 8859-1.*ž\.TXT is left out.*B{300} is left out.*255/s.test(shown.notice),
    `the notice of the names left out: ${shown.notice}`);
  expect(!/\?\.TXT/.test(shown.findings + shown.status), `the page speaks of ?.TXT: ${shown.status}`);
  await openLink(edge, linkOf(JSON.stringify({ script: "", mode: "--batch", files: [] })));
  shown = await seen(edge);
  expect(JSON.stringify(shown.files) === '["S.TXT"]', `a link of no files leaves ${shown.files}`);
  expect(shown.notice.includes("does not hold files of this page"), `a link of no files says: ${shown.notice}`);

  // A bad link's notice goes when a good one opens; a link's files that
  // cannot be handed to the tool leave the outputs before them marked, and
  // a file and a folder of one name are called so.
  await openLink(edge, `${address}#files=AAAA`);
  await openLink(edge, linkWith([]));
  await ran(edge);
  shown = await seen(edge);
  expect(shown.notice === "" && !shown.stale, `after a good link: "${shown.notice}", out of date ${shown.stale}`);
  await openLink(edge, filesLink([["S.TXT", "A.TXT = %a%\r\n"], ["A", "x"], ["A/B", "y"]], "S.TXT"));
  shown = await seen(edge);
  expect(shown.stale, "the outputs before a link whose files cannot be handed to the tool are not marked");
  expect(shown.status.includes("A is the name of a file and of a folder"), `a file and a folder of one name: ${shown.status}`);

  // The cap of a link is on its files, and the page names it: 25.5 MB of
  // files open, 33 MB do not.
  await openLink(edge, filesLink([["S.TXT", "A.TXT = BIG\r\n"], ["BIG", "A".repeat(25_500_000)]], "S.TXT"));
  await ran(edge);
  expect((await seen(edge)).outputs.includes("A.TXT"), "a link of 25.5 MB of files does not open");
  await openLink(edge, filesLink([["S.TXT", "A.TXT = BIG\r\n"], ["BIG", "A".repeat(33 * 1024 * 1024)]], "S.TXT"));
  shown = await seen(edge);
  expect(shown.notice.includes("its files hold more than 32 MB"), `a link of 33 MB of files: ${shown.notice}`);

  // One large file written again and again: each command writes VYSTUP.$$$
  // anew, and the memory of the file it replaces is taken again, so 300
  // copies of an 8 MB file, 2.4 GB in all, run in the memory of a few.
  const huge = [["S.TXT", `${"T.TXT = BIG\r\n".repeat(300)}DONE.TXT = %done%\r\n`], ["BIG", "A".repeat(8_000_000)]];
  await openLink(edge, filesLink(huge, "S.TXT", "--batch"));
  await ran(edge);
  shown = await seen(edge);
  const sizes = await edge.evaluate(async () => Object.fromEntries(await Promise.all(
    [...document.querySelectorAll("#outputs a[data-name]")].map(async (a) => [a.dataset.name, (await (await fetch(a.href)).blob()).size]))));
  expect(JSON.stringify(sizes) === '{"DONE.TXT":4,"T.TXT":8000000}' && shown.status.includes("exit status 0"),
    `300 copies of an 8 MB file: the run writes ${JSON.stringify(sizes)} (${shown.status})`);

  // Keys typed while a run works leave its outputs out of date; Undo after
  // an example marks the example's outputs.
  await clearStatus(edge);
  await edge.click("#examples li:nth-child(1) button");
  await ran(edge);
  holdWorker(edge, 2000);
  await sleep(200);
  await clearStatus(edge);
  await edge.click("#run");
  await typeAtEnd(edge, "\nLATE.TXT = %late%\n");
  await ran(edge);
  shown = await seen(edge);
  expect(!shown.outputs.includes("LATE.TXT") && shown.stale, "the outputs of a run older than the last keys are not marked");
  await sleep(600);
  await clearStatus(edge);
  await edge.click("#examples li:nth-child(3) button");
  await ran(edge);
  await edge.click("#undo");
  shown = await seen(edge);
  expect(shown.stale && shown.files.includes("SITE.TXT"), `after Undo the example's outputs: out of date ${shown.stale}`);

  // A run that does not end is stopped: no outputs of it, a new worker for
  // the next run.
  holdWorker(edge, 60000);
  await sleep(200);
  await clearStatus(edge);
  await edge.click("#run");
  await edge.waitForSelector("#stop:not([hidden])");
  await edge.click("#stop");
  await edge.waitForFunction(() => document.getElementById("status").textContent.includes("was stopped"));
  expect(await edge.$eval("#stop", (e) => e.hidden), "Stop stays after the run was stopped");
  await clearStatus(edge);
  await edge.click("#run");
  await ran(edge);
  shown = await seen(edge);
  expect(!shown.stale && shown.outputs.includes("INDEX.HTM"), `the run after Stop: ${shown.status}`);
  await edge.browserContext().close();

  // Two tabs: the second to keep its files is told, and chooses; neither
  // overwrites the other's unasked. Tab B has no BroadcastChannel, so it
  // learns of A's files from their version when it keeps its own; tab C
  // hears of them at once.
  const tabs = await browser.createBrowserContext();
  const opened = async (deaf = false) => {
    const tab = await tabs.newPage();
    if (deaf) await tab.evaluateOnNewDocument(() => delete window.BroadcastChannel);
    await tab.goto(address);
    await ran(tab);
    return tab;
  };
  const tabA = await opened();
  const tabB = await opened(true);
  const savesA = await keptSaves(tabA);
  await tabA.bringToFront();
  await typeAtEnd(tabA, "\nFROM_A.TXT = %a%\n");
  await tabA.waitForFunction((n) => Number(document.getElementById("kept").dataset.saves || 0) > n, {}, savesA);
  await tabB.bringToFront();
  await typeAtEnd(tabB, "\nFROM_B.TXT = %b%\n");
  await tabB.waitForFunction(() => document.getElementById("notice-text").textContent.includes("Another tab changed"));
  shown = await seen(tabB);
  expect(shown.kept.includes("not kept"), `tab B says of its files: ${shown.kept}`);
  await tabA.bringToFront();
  await tabA.reload();
  await ran(tabA);
  expect((await tabA.$eval("#text", (e) => e.value)).includes("FROM_A"), "tab A's edit is gone after tab B typed");
  await tabB.bringToFront();
  await tabB.click("#keep-mine");
  await tabB.waitForFunction(() => document.getElementById("kept").textContent.includes("are kept"));
  await tabA.bringToFront();
  await typeAtEnd(tabA, "; A again\n");
  await tabA.waitForFunction(() => document.getElementById("notice-text").textContent.includes("Another tab changed"));
  await tabA.click("#load-kept");
  await tabA.waitForFunction(() => document.getElementById("text").value.includes("FROM_B"));
  expect(!(await tabA.$eval("#undo", (e) => e.hidden)), "loading the other tab's files offers no Undo");
  const tabC = await opened();
  await tabA.bringToFront();
  await typeAtEnd(tabA, "; A once more\n");
  await tabC.bringToFront();
  await tabC.waitForFunction(() => document.getElementById("notice-text").textContent.includes("Another tab changed"));
  await tabs.close();

  // Storage that refuses the files: the page says they are not kept, at
  // every failure, and that they are kept once it keeps them again.
  const full = await newPage();
  await full.evaluateOnNewDocument(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...given) {
      if (window.storageFull) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return put.apply(this, given);
    };
  });
  await full.goto(address);
  await ran(full);
  await typeAtEnd(full, "\n; kept\n");
  await full.waitForFunction(() => document.getElementById("kept").textContent.includes("are kept"));
  await full.evaluate(() => (window.storageFull = true));
  await typeAtEnd(full, "; not kept\n");
  await full.waitForFunction(() => document.getElementById("kept").textContent.includes("cannot be kept"));
  await full.click("#notice-close");
  await typeAtEnd(full, "; still not kept\n");
  await sleep(800);
  expect((await seen(full)).kept.includes("cannot be kept"), "a later failure to keep the files is not said");
  await full.evaluate(() => (window.storageFull = false));
  await typeAtEnd(full, "; kept again\n");
  await full.waitForFunction(() => document.getElementById("kept").textContent.includes("are kept"));
  await full.browserContext().close();

  // The editor in a 5 MB file is used as in a small one, and its keystroke
  // costs what a small file's does (timed, not asserted): typing at either
  // end, pages down, lines cut and pasted elsewhere, undo and redo, select
  // all and copy, a paste of 5 MB over it, an input method's composition,
  // and an LF line among CR LF ones kept where nothing touched it.
  const line = (i) => `; line ${String(i).padStart(7, "0")} of a large script, a comment\r\n`;
  const count = Math.ceil((5 * 1024 * 1024) / line(0).length);
  const large = Array.from({ length: count }, (_, i) => (i === 1000 ? line(i).replace("\r", "") : line(i))).join("");
  const benchPage = await newPage();
  await benchPage.goto(filesLink([["S.TXT", "OUT.TXT = LARGE.TXT\r\nSMALL.OUT = SMALL.TXT\r\n"], ["LARGE.TXT", large],
    ["SMALL.TXT", line(0)]], "S.TXT", "--batch"));
  await ran(benchPage);
  const frame = () => benchPage.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const timed = async (key, n = 10) => {
    const times = [];
    for (let i = 0; i < n; ++i) {
      const at = performance.now();
      await keys(benchPage, key);
      await frame();
      times.push(performance.now() - at);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(n / 2)].toFixed(1);
  };
  const sha = (bytes) => createHash("sha256").update(Buffer.from(bytes, "latin1")).digest("hex");
  // The run's copy of the large file: its digest, and the first line that
  // contains a given text.
  const largeOut = async (found = "") => {
    await clearStatus(benchPage);
    await benchPage.click("#run");
    await ran(benchPage);
    const got = await benchPage.evaluate(async (s) => {
      const link = document.querySelector("#outputs a[data-name='OUT.TXT']");
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)), (b) => b.toString(16).padStart(2, "0"));
      const lines = new TextDecoder("latin1").decode(bytes).split("\n");
      return { digest: digest.join(""), at: s ? lines.findIndex((l) => l.includes(s)) : -1 };
    }, found);
    await benchPage.focus("#text");
    return got;
  };
  const inGutter = async (n) => (await frame()) ?? benchPage.$$eval("#gutter div", (rows, k) => rows.some((r) => r.textContent === String(k)), n);

  await benchPage.select("#file", "SMALL.TXT");
  await benchPage.focus("#text");
  await keys(benchPage, "Control+End");
  const small = await timed("KeyX");
  await benchPage.select("#file", "LARGE.TXT");
  await benchPage.focus("#text");
  await keys(benchPage, "Control+End");
  expect(await inGutter(count + 1), "Ctrl+End shows the last line");
  const atEnd = await timed("KeyX");
  let want = `${large}xxxxxxxxxx`;
  await keys(benchPage, "Control+Home");
  expect(await inGutter(1), "Ctrl+Home shows the first line");
  const atStart = await timed("KeyA");
  await keys(benchPage, "Enter");
  want = `aaaaaaaaaa\r\n${want}`;
  // Three pages down from the second line, the column kept; the view follows.
  const rows = await benchPage.$$eval("#gutter div", (r) => r.length);
  await keys(benchPage, "PageDown", "PageDown", "PageDown", "KeyP");
  let out = await largeOut("p;");
  expect(out.at > 1 + 3 * (rows - 4) && out.at <= 1 + 3 * rows, `three pages of ${rows} lines down is line ${out.at + 1}`);
  expect(await inGutter(out.at + 1), `line ${out.at + 1}, where the caret went, is not in view`);
  const lines = want.split("\r\n");
  lines[out.at] = `p${lines[out.at]}`;
  want = lines.join("\r\n");
  expect(out.digest === sha(want), "the large file after typing at both ends and three pages down");
  const afterTyping = want;
  // Two lines cut, and pasted at the end.
  await keys(benchPage, "Home", "Shift+ArrowDown", "Shift+ArrowDown", "Control+KeyX", "Control+End", "Control+KeyV");
  const moved = lines.splice(out.at, 2);
  want = `${lines.join("\r\n")}${moved.join("\r\n")}\r\n`;
  out = await largeOut();
  expect(out.digest === sha(want), "two lines of the large file cut and pasted at its end");
  await keys(benchPage, "Control+KeyZ", "Control+KeyZ");
  expect((await largeOut()).digest === sha(afterTyping), "undo of the paste and the cut");
  await keys(benchPage, "Control+KeyY", "Control+KeyY");
  expect((await largeOut()).digest === sha(want), "redo of the cut and the paste");
  // An input method's composition in the middle of the file, undone at once.
  await keys(benchPage, "Control+Home", "PageDown", "PageDown", "End");
  const cdp = await benchPage.createCDPSession();
  await cdp.send("Input.imeSetComposition", { text: "´", selectionStart: 1, selectionEnd: 1 });
  await cdp.send("Input.insertText", { text: "é" });
  out = await largeOut("é");
  const composed = want.split("\r\n");
  if (out.at >= 0) composed[out.at] += "é";
  expect(out.at > 0 && out.digest === sha(composed.join("\r\n")), `the composed é in the large file, on line ${out.at + 1}`);
  await keys(benchPage, "Control+KeyZ");
  expect((await largeOut()).digest === sha(want), "undo of the composition");
  // The view dragged to the middle shows the lines there; a key then types
  // where the caret was, and the view goes back to it.
  await benchPage.$eval("#area", (e) => (e.scrollTop = e.scrollHeight / 2));
  expect(await inGutter(Math.round(count / 2) + 5), "the middle of the file is in view");
  expect(await benchPage.$eval("#text", (e, n) => e.value.includes(`; line ${String(n).padStart(7, "0")} `), Math.round(count / 2)),
    "the lines in view are in the editor");
  await keys(benchPage, "KeyK");
  expect(await inGutter(out.at + 1), "the view is back where the caret types");
  const typedAway = want.split("\r\n");
  typedAway[out.at] += "k";
  want = typedAway.join("\r\n");
  expect((await largeOut()).digest === sha(want), "a key typed after the view went away");
  // Select all and copy, then a paste of 5 MB over all of it, and undo.
  let started5 = performance.now();
  await keys(benchPage, "Control+KeyA");
  await frame();
  const selectAll = (performance.now() - started5).toFixed(1);
  await keys(benchPage, "Control+KeyC");
  const copied = await benchPage.evaluate(() => navigator.clipboard.readText());
  expect(copied === want.replace(/\r\n/g, "\n").replace(/\r/g, ""), `select all copies ${copied.length} of ${want.length} characters`);
  const other = Array.from({ length: count }, (_, i) => `other line ${i}\n`).join("");
  await benchPage.evaluate((p) => navigator.clipboard.writeText(p), other);
  started5 = performance.now();
  await keys(benchPage, "Control+KeyV");
  await frame();
  const pasted = (performance.now() - started5).toFixed(1);
  const afterPaste = await timed("KeyQ", 5);
  out = await largeOut();
  expect(out.digest === sha(`${other.replace(/\n/g, "\r\n")}qqqqq`), "5 MB pasted over the whole file, with its line ends");
  await shoot(benchPage, "large-file");
  await accessibility(benchPage, "with a 5 MB file in the editor");
  await keys(benchPage, "Control+KeyZ", "Control+KeyZ");
  expect((await largeOut()).digest === sha(want), "undo of the paste over the whole file");
  console.log(`the editor's keystroke and its frame (median of 10): ${small} ms in a small file, in a file of ` +
    `${(large.length / 1048576).toFixed(1)} MB ${atEnd} ms at its end and ${atStart} ms at its start, ` +
    `${afterPaste} ms after a paste of 5 MB; select all ${selectAll} ms, the paste ${pasted} ms`);
  console.log(`benchmark: keystroke small ${small} ms, 5 MB ${atEnd} ms`);
  await benchPage.browserContext().close();

  // The page in Czech speaks Czech, as its findings do; in the dark it is dark.
  const czech = await newPage({ language: "cs-CZ", dark: true });
  await czech.goto(address);
  await ran(czech).catch(() => {});
  await czech.waitForFunction(() => document.getElementById("status").textContent.includes("navratovy kod"));
  expect((await czech.$eval("html", (e) => e.lang)) === "cs", "the Czech page's language");
  expect((await text(czech, "#run")) === "Spustit", "the Czech page's Run");
  expect((await text(czech, "#examples li:first-child button")) === "Stranky", "the Czech page's first example");
  const dark = await czech.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  expect(/^rgb\((\d+), (\d+), (\d+)\)$/.test(dark) && dark.match(/\d+/g).every((c) => Number(c) < 80), `the dark page's background: ${dark}`);
  await shoot(czech, "czech-dark");
  await accessibility(czech, "in Czech, in the dark");
  await czech.browserContext().close();

  // On a phone's width the halves stand one above the other, and Run is in
  // the first screen.
  await page.setViewport({ width: 390, height: 844, isMobile: true });
  await page.evaluate(() => window.scrollTo(0, 0));
  const stacked = await page.evaluate(() => {
    const [a, b] = document.querySelectorAll("main > section");
    return b.getBoundingClientRect().top >= a.getBoundingClientRect().bottom;
  });
  expect(stacked, "the page stacks its halves on a phone's width");
  const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  expect(wide <= 0, `the page is ${wide} pixels wider than a phone's screen`);
  const runAt = await page.$eval("#run", (e) => e.getBoundingClientRect().bottom);
  expect(runAt <= 844, `Run is ${Math.round(runAt)} px down on a phone`);
  await shoot(page, "phone");
  expect(problems.length === 0, `the page reported: ${problems.join("; ")}`);
} finally {
  await browser.close();
  server.close();
}

if (failures.length) {
  console.log(failures.join("\n"));
  process.exit(1);
}
console.log("passed");
