// The TextMate grammars on long crafted lines, tokenised as VS Code does
// (vscode-textmate over vscode-oniguruma): a line as long as VS Code still
// tokenises (20,000 characters) must take no more than a moment, whatever
// its bytes, so that no file can freeze the editor's colouring.
//   node grammar_speed_test.mjs GRAMMAR_FOLDER NPM_FOLDER
// NPM_FOLDER holds the packages (npm install --prefix NPM_FOLDER
// vscode-textmate@9.4.1 vscode-oniguruma@2.0.1). A pattern that fails only
// after scanning the rest of the line does so from every place a search tries,
// which takes seconds on such a line; a linear one takes milliseconds.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

const [grammarFolder, npmFolder] = process.argv.slice(2);
const require = createRequire(join(resolve(npmFolder), "node_modules", "/"));
const textmate = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");
const wasm = readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm"));
await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
const files = { "source.pelmoran": "pelmoran.tmLanguage.json", "text.pelmoran-template": "pelmoran-template.tmLanguage.json" };
const registry = new textmate.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (s) => new oniguruma.OnigString(s),
  }),
  loadGrammar: async (scope) =>
    files[scope] ? textmate.parseRawGrammar(readFileSync(join(grammarFolder, files[scope]), "utf8"), files[scope]) : null,
});

const kLength = 20000;
const kMostMs = 100;
const fill = (head, piece) => head + piece.repeat(Math.ceil((kLength - head.length) / piece.length));
const lines = [
  ["source.pelmoran", "a parameter list of values without their %", fill("OUT.HTM=T.TPL(", "a=b ")],
  ["source.pelmoran", "a parameter list of names and =", fill("OUT.HTM=T.TPL(", "a=")],
  ["source.pelmoran", "a parameter list of values and commas without %", fill("OUT.HTM=T.TPL(", "a=b,")],
  ["source.pelmoran", "a parameter list of values with spaces around =", fill("OUT.HTM=T.TPL(", "a = b ")],
  ["source.pelmoran", "a parameter list of values that open parentheses", fill("OUT.HTM=T.TPL(", "a=(")],
  ["source.pelmoran", "items without commas", fill("OUT.HTM=", "a ")],
  ["source.pelmoran", "quoted names", fill("OUT.HTM=", '"x ')],
  ["source.pelmoran", "opening parentheses", fill("OUT.HTM=", "x(")],
  ["source.pelmoran", "literals", fill("OUT.HTM=", "%a%")],
  ["text.pelmoran-template", "markers left open", fill("", "(%")],
  ["text.pelmoran-template", "a then part of markers", fill("(%a:", "(%")],
  ["text.pelmoran-template", "a long marker name", fill("(%", "a")],
];
let failures = 0;
for (const [scope, what, line] of lines) {
  const grammar = await registry.loadGrammar(scope);
  const from = performance.now();
  grammar.tokenizeLine(line, textmate.INITIAL, 60000);
  const ms = performance.now() - from;
  const ok = ms <= kMostMs;
  if (!ok) failures++;
  console.log(`${ok ? "ok" : "FAILED"}: ${what} (${line.length} characters) in ${ms.toFixed(0)} ms`);
}
console.log(failures ? `${failures} FAILED` : "all passed");
process.exit(failures ? 1 : 0);
