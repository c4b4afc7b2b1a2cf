// The playground in a real browser: headless Chromium, driven by
// puppeteer-core, loads the page from a local server, gets a script with a
// trap typed into it, shows the finding on its line, runs it, and gives an
// output byte for byte as the POSIX program writes it; the shared address
// opens the same files in a new page. Screenshots go to the artefacts folder.
// Skips (status 77) with the reason where the browser or the driver is
// missing.
//   node browser_test.mjs WEB_FOLDER PUPPETEER_FOLDER POSIX_PROGRAM ARTEFACTS
// With --missing it only prints that reason, or nothing, so that ctest can
// name the test by what it lacks:
//   node browser_test.mjs --missing PUPPETEER_FOLDER
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";

const browserPath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find(existsSync);
const driverIn = (folder) =>
  join(folder, "node_modules", "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js");
function missing(driverFolder) {
  if (!browserPath) return "the browser test needs Chromium at /usr/bin/chromium (apt-get install chromium)";
  if (!existsSync(driverIn(driverFolder)))
    return `the browser test needs puppeteer-core (npm install --prefix ${driverFolder} puppeteer-core@24)`;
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
const { default: puppeteer } = await import(driverIn(driverFolder));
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

const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  args: ["--no-sandbox", "--lang=en-US"],
});
try {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
  await page.setViewport({ width: 1280, height: 900 });

  // The page starts with the site example and runs it.
  const started = Date.now();
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("exit status"));
  console.log(`the page loaded and ran the site example in ${Date.now() - started} ms`);
  expect((await page.$eval("#status", (e) => e.textContent)).includes("exit status 0"), "the site example runs clean");
  expect((await page.$$eval("#outputs a[data-name]", (a) => a.map((x) => x.dataset.name))).includes("INDEX.HTM"),
    "the site example's INDEX.HTM is shown");
  await page.screenshot({ path: join(artefacts, "1-site-example.png"), fullPage: true });

  // Every example of the guides, and each bundled one, loads with one click
  // and runs.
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
    await page.$eval("#status", (e) => (e.textContent = ""));
    await page.click(`#examples li:nth-child(${i + 1}) button`);
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("exit status"));
  }
  await page.click("#examples li:nth-child(2) button");
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("exit status"));

  // Every control has a name a screen reader says.
  const unnamed = await page.$$eval("button, select, textarea, input", (controls) =>
    controls.filter((c) => !(c.labels?.length || c.getAttribute("aria-label") || c.textContent.trim())).map((c) => c.id));
  expect(unnamed.length === 0, `controls without a name: ${unnamed.join(", ")}`);

  // A trap typed into the script: the finding is on its line.
  const trap = "OUT.TXT = %a% %b%, FOOT.TXT";
  await page.select("#file", "SITE.TXT");
  await page.focus("#text");
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  await page.keyboard.press("Delete");
  await page.keyboard.type(trap + "\n");
  await page.waitForFunction(() => document.getElementById("findings").textContent.includes("a comma is missing"));
  const findings = await page.$eval("#findings", (e) => e.textContent);
  expect(findings.includes("SITE.TXT:1:15: a comma is missing between items"), `the finding on line 1: ${findings}`);
  expect(await page.$eval("#gutter div:first-child", (e) => e.className === "found"), "line 1 is marked");
  await page.screenshot({ path: join(artefacts, "2-finding.png"), fullPage: true });

  // A run in batch mode writes what the POSIX program writes.
  await page.select("#mode", "--batch");
  await page.click("#run");
  await page.waitForFunction(() => document.querySelector("#outputs a[data-name='OUT.TXT']"));
  const bytesOf = (name) =>
    page.evaluate(async (n) => {
      const link = document.querySelector(`#outputs a[data-name='${n}']`);
      return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
    }, name);
  const folder = mkdtempSync(join(tmpdir(), "pelmoran-browser-"));
  try {
    const site = join(webFolder, "examples", "en");
    for (const name of ["FOOT.TXT", "HEAD.TPL", "INDEX.TXT", "PRICES.TXT"])
      writeFileSync(join(folder, name), readFileSync(join(site, name)));
    writeFileSync(join(folder, "SITE.TXT"), trap + "\r\n");
    try {
      execFileSync(posixProgram, ["--batch", "SITE.TXT"], { cwd: folder, stdio: "ignore", env: { LANG: "en_US.UTF-8" } });
    } catch {
      // the run has errors, as the page's has: its status is 1
    }
    for (const name of ["OUT.TXT", "TROB.LOG"]) {
      const want = Array.from(readFileSync(join(folder, name)));
      const got = await bytesOf(name);
      expect(JSON.stringify(got) === JSON.stringify(want), `${name} differs from the POSIX program's`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  await page.screenshot({ path: join(artefacts, "3-run.png"), fullPage: true });

  // The shared address opens the same files, the same mode.
  await page.click("#share");
  await page.waitForFunction(() => location.hash.startsWith("#files="));
  const shared = page.url();
  const second = await browser.newPage();
  await second.goto(shared);
  await second.waitForFunction(() => document.getElementById("status").textContent.includes("exit status"));
  await second.select("#file", "SITE.TXT");
  expect((await second.$eval("#text", (e) => e.value)) === trap + "\n", "the shared page has the typed script");
  expect((await second.$eval("#mode", (e) => e.value)) === "--batch", "the shared page keeps the mode");
  await second.screenshot({ path: join(artefacts, "4-shared.png"), fullPage: true });

  // On a phone's width the two halves stand one above the other.
  await page.setViewport({ width: 390, height: 844, isMobile: true });
  const stacked = await page.evaluate(() => {
    const [a, b] = document.querySelectorAll("main > section");
    return b.getBoundingClientRect().top >= a.getBoundingClientRect().bottom;
  });
  expect(stacked, "the page stacks its halves on a phone's width");
  const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  expect(wide <= 0, `the page is ${wide} pixels wider than a phone's screen`);
  await page.screenshot({ path: join(artefacts, "5-phone.png"), fullPage: true });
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
