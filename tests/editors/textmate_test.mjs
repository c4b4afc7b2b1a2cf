// The TextMate grammars of scripts and templates, tokenised as VS Code
// tokenises them (vscode-textmate over vscode-oniguruma, from npm): a table
// of lines and the scopes each part must get, the traps the checker finds
// among them, and the bundled examples, which must show no trap at all. The
// VS Code extension that the editors' guide gives must name these grammars.
//   node textmate_test.mjs GRAMMAR_FOLDER NPM_FOLDER EXAMPLES_FOLDER EDITORS_GUIDE
// With --missing it only prints what is missing, or nothing:
//   node textmate_test.mjs --missing NPM_FOLDER
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";

const packages = ["vscode-textmate", "vscode-oniguruma"];
const missing = (folder) =>
  packages.every((name) => existsSync(join(folder, "node_modules", name, "package.json")))
    ? ""
    : "vscode-textmate and vscode-oniguruma " +
      `(npm install --prefix ${folder} vscode-textmate@9.4.1 vscode-oniguruma@2.0.1)`;
if (process.argv[2] === "--missing") {
  const lack = missing(process.argv[3]);
  if (lack) console.log(lack);
  process.exit(0);
}
const [grammarFolder, npmFolder, examplesFolder, guide] = process.argv.slice(2);
if (missing(npmFolder)) {
  console.log(`skipped: needs ${missing(npmFolder)}`);
  process.exit(77);
}
const require = createRequire(join(resolve(npmFolder), "node_modules", "/"));
const textmate = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");
const wasm = readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm"));
await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
const files = {
  "source.pelmoran": "pelmoran.tmLanguage.json",
  "text.pelmoran-template": "pelmoran-template.tmLanguage.json",
};
const registry = new textmate.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (text) => new oniguruma.OnigString(text),
  }),
  loadGrammar: async (scope) => {
    const path = join(grammarFolder, files[scope]);
    return textmate.parseRawGrammar(readFileSync(path, "utf8"), path);
  },
});
const grammars = {
  script: await registry.loadGrammar("source.pelmoran"),
  template: await registry.loadGrammar("text.pelmoran-template"),
};

// Each line's tokens, as an editor asks for them one line after another.
function tokenise(grammar, lines) {
  let stack = textmate.INITIAL;
  return lines.map((line) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    return result.tokens;
  });
}

// A case: the kind of file, its lines, and what parts of them must carry:
// [line, text, scopes], where text is the next occurrence on that line after
// the part before it, and every scope given must be on every character of it
// ("!scope" must be on none of them).
const cases = [
  ["script", "a command with a literal, a template and a copy",
    ["INDEX.HTM = %<p>%, HEAD.TPL(home, title=Mill%), FOOT.TXT"],
    [[0, "INDEX.HTM", "meta.command.pelmoran entity.name.target.pelmoran"],
     [0, "=", "keyword.operator.assignment.pelmoran"],
     [0, "%", "string.quoted.other.literal.pelmoran punctuation.definition.string.begin.pelmoran"],
     [0, "<p>", "string.quoted.other.literal.pelmoran"],
     [0, "%", "punctuation.definition.string.end.pelmoran"],
     [0, ",", "punctuation.separator.item.pelmoran"],
     [0, "HEAD.TPL", "meta.item.template.pelmoran entity.name.function.template.pelmoran"],
     [0, "(", "punctuation.section.parameters.begin.pelmoran"],
     [0, "home", "meta.parameters.pelmoran variable.parameter.flag.pelmoran"],
     [0, ",", "punctuation.separator.parameter.pelmoran"],
     [0, "title", "variable.parameter.value.pelmoran"],
     [0, "=", "keyword.operator.assignment.pelmoran"],
     [0, "Mill", "string.unquoted.value.pelmoran"],
     [0, "%", "punctuation.definition.string.end.pelmoran"],
     [0, ")", "punctuation.section.parameters.end.pelmoran"],
     [0, "FOOT.TXT", "variable.other.copy.pelmoran !meta.item.template.pelmoran"]]],
  ["script", "comments, and a # that begins none",
    ["; a comment", "   ; indented with spaces", "\t; a tab: a command without =", "# not a comment"],
    [[0, ";", "comment.line.semicolon.pelmoran punctuation.definition.comment.pelmoran"],
     [0, " a comment", "comment.line.semicolon.pelmoran"],
     [1, "; indented with spaces", "comment.line.semicolon.pelmoran"],
     [2, "\t; a tab: a command without =", "!comment.line.semicolon.pelmoran"],
     [3, "# not a comment", "invalid.illegal.hash-comment.pelmoran"]]],
  ["script", "a block of ignored lines, and the command after its }",
    ["{ notes:", "  NEVER.TXT = %x%", "[INV]", "}  OUT.TXT = %y%", "AFTER.TXT = %z%"],
    [[0, "{", "comment.block.pelmoran punctuation.definition.comment.begin.pelmoran"],
     [1, "NEVER.TXT = %x%", "comment.block.pelmoran !meta.command.pelmoran"],
     [2, "[INV]", "comment.block.pelmoran !keyword.control.inverse.pelmoran"],
     [3, "}", "punctuation.definition.comment.end.pelmoran"],
     [3, "OUT.TXT", "entity.name.target.pelmoran !comment.block.pelmoran"],
     [4, "AFTER.TXT", "entity.name.target.pelmoran !meta.inverse.pelmoran"]]],
  ["script", "the rest of a closing line is a command, whatever it begins with",
    ["{", "};x = %a%", "{", "}"],
    [[1, ";x", "entity.name.target.pelmoran !comment.line.semicolon.pelmoran"],
     [3, "}", "punctuation.definition.comment.end.pelmoran"]]],
  ["script", "a comma at the end of a line: the items go on past empty lines, comments and bracket lines",
    ["PRINT.TXT = %A%,", "", "    ; the list goes on", "[INV]", "    %B%, T.TPL(x),", "  FOOT.TXT", "NEXT = %n%"],
    [[0, ",", "punctuation.separator.continuation.pelmoran"],
     [2, "; the list goes on", "comment.line.semicolon.pelmoran meta.continuation.pelmoran"],
     [3, "[INV]", "comment.line.inactive.pelmoran !keyword.control.inverse.pelmoran"],
     [4, "B", "string.quoted.other.literal.pelmoran meta.command.pelmoran"],
     [4, "T.TPL", "entity.name.function.template.pelmoran"],
     [4, ",", "punctuation.separator.continuation.pelmoran"],
     [5, "FOOT.TXT", "variable.other.copy.pelmoran meta.command.pelmoran"],
     [6, "NEXT", "entity.name.target.pelmoran !meta.continuation.pelmoran"]]],
  ["script", "a line that begins with { continues a list as items",
    ["A.TXT = %a%,", "{B.TXT"],
    [[1, "{B.TXT", "variable.other.copy.pelmoran !comment.block.pelmoran"]]],
  ["script", "inverse mode: only bracket lines count, without their [",
    ["NORMAL.TXT = %n%", "[IGNORED.TXT = %i%", "[inv]", "SKIPPED.TXT = %s%", "[SCREEN.TXT = %x%",
     "  [ ; a comment", "[{", "  ignored", "}", "{ not a block here", "  [INV]  "],
    [[0, "NORMAL.TXT", "entity.name.target.pelmoran"],
     [1, "[IGNORED.TXT = %i%", "comment.line.inactive.pelmoran !meta.command.pelmoran"],
     [2, "[inv]", "keyword.control.inverse.pelmoran"],
     [3, "SKIPPED.TXT = %s%", "meta.inverse.pelmoran comment.line.inactive.pelmoran !meta.command.pelmoran"],
     [4, "[", "punctuation.definition.inverse.pelmoran"],
     [4, "SCREEN.TXT", "meta.inverse.pelmoran entity.name.target.pelmoran"],
     [5, "; a comment", "comment.line.semicolon.pelmoran"],
     [6, "{", "punctuation.definition.comment.begin.pelmoran"],
     [7, "ignored", "comment.block.pelmoran"],
     [9, "{ not a block here", "comment.line.inactive.pelmoran !comment.block.pelmoran"],
     [10, "[INV]", "keyword.control.inverse.pelmoran"]]],
  ["script", "[INV] with more text is a bracket line",
    ["[INV] x", "[ INV]"],
    [[0, "[INV] x", "comment.line.inactive.pelmoran !keyword.control.inverse.pelmoran"],
     [1, "[ INV]", "comment.line.inactive.pelmoran"]]],
  ["script", "quoted targets and names",
    ['"A=B.TXT" note = "PART.TXT", "T.TPL"(a)'],
    [[0, "A=B.TXT", "entity.name.target.pelmoran"],
     [0, " note ", "comment.line.ignored.pelmoran"],
     [0, "PART.TXT", "variable.other.copy.pelmoran"],
     [0, "T.TPL", "entity.name.function.template.pelmoran"],
     [0, "a", "variable.parameter.flag.pelmoran"]]],
  ["script", "trap: a line without =, and a quoted target without its closing quote",
    ["OUT.TXT", '"OUT.TXT = %x%'],
    [[0, "OUT.TXT", "invalid.illegal.command.pelmoran"],
     [1, '"OUT.TXT = %x%', "invalid.illegal.command.pelmoran"]]],
  ["script", "trap: a comma missing between items costs the next item its first character",
    ["OUT.TXT = %a% %b%, A.TXT B.TXT"],
    [[0, "%a%", "string.quoted.other.literal.pelmoran"],
     [0, "%", "invalid.illegal.dropped.pelmoran !string.quoted.other.literal.pelmoran"],
     [0, "b%", "variable.other.copy.pelmoran"],
     [0, "A.TXT", "variable.other.copy.pelmoran"],
     [0, "B", "invalid.illegal.dropped.pelmoran"],
     [0, ".TXT", "variable.other.copy.pelmoran"]]],
  ["script", "trap: a literal without its closing % runs to the end of the line, its comma too",
    ["OUT.TXT = %a, B.TXT,", "C.TXT = %c%"],
    [[0, "a, B.TXT,", "string.quoted.other.literal.pelmoran invalid.illegal.unclosed-literal.pelmoran"],
     [1, "C.TXT", "entity.name.target.pelmoran !meta.continuation.pelmoran"]]],
  ["script", "trap: a parameter with a space: a missing comma, and a value that ends with a space",
    ["OUT.TXT = T.TPL(a b, who = Eva %)"],
    [[0, "a", "variable.parameter.flag.pelmoran"],
     [0, "b", "invalid.illegal.dropped.pelmoran"],
     [0, "who", "variable.parameter.value.pelmoran"],
     [0, "Eva", "string.unquoted.value.pelmoran !invalid.deprecated.trailing-space.pelmoran"],
     [0, " ", "invalid.deprecated.trailing-space.pelmoran"],
     [0, ")", "punctuation.section.parameters.end.pelmoran"]]],
  ["script", "trap: a value without its closing % takes the rest of the line",
    ["OUT.TXT = T.TPL(x=abc), B.TXT"],
    [[0, "abc), B.TXT", "string.unquoted.value.pelmoran invalid.illegal.unclosed-value.pelmoran"]]],
  ["script", "trap: a parameter list without its ), which a comma does not continue",
    ["OUT.TXT = T.TPL(a, b,", "NEXT.TXT = %n%"],
    [[0, "(", "invalid.illegal.unclosed-parameters.pelmoran"],
     [0, "b", "variable.parameter.flag.pelmoran"],
     [1, "NEXT.TXT", "entity.name.target.pelmoran"]]],
  ["script", "trap: a quoted name ends at a space, and an empty name",
    ['OUT.TXT = "my file.txt",, X.TXT'],
    [[0, '"', "invalid.illegal.unclosed-quote.pelmoran"],
     [0, "my", "variable.other.copy.pelmoran"],
     [0, "f", "invalid.illegal.dropped.pelmoran"],
     [0, ",", "punctuation.separator.item.pelmoran"],
     [0, ",", "invalid.illegal.empty-source.pelmoran"],
     [0, "X.TXT", "variable.other.copy.pelmoran"]]],

  ["template", "value markers and conditional markers",
    ['<title>(%title%)</title>', '(%home:Welcome!%%<a href="INDEX.HTM">Back</a>%)(%home: New!%%%)', "(% who %)"],
    [[0, "<title>", "!meta.marker.value.pelmoran"],
     [0, "(%", "meta.marker.value.pelmoran punctuation.definition.marker.begin.pelmoran"],
     [0, "title", "variable.other.value.pelmoran"],
     [0, "%)", "punctuation.definition.marker.end.pelmoran"],
     [0, "</title>", "!meta.marker.value.pelmoran"],
     [1, "home", "meta.marker.conditional.pelmoran variable.other.flag.pelmoran"],
     [1, ":", "punctuation.separator.flag.pelmoran"],
     [1, "Welcome!", "string.unquoted.part.then.pelmoran"],
     [1, "%%", "punctuation.separator.parts.pelmoran"],
     [1, '<a href="INDEX.HTM">Back</a>', "string.unquoted.part.else.pelmoran"],
     [1, "%)", "punctuation.definition.marker.end.pelmoran"],
     [1, " New!", "string.unquoted.part.then.pelmoran"],
     [1, "%%", "punctuation.separator.parts.pelmoran"],
     [1, "%)", "punctuation.definition.marker.end.pelmoran !string.unquoted.part.else.pelmoran"],
     [2, " who ", "variable.other.value.pelmoran"]]],
  ["template", "the pair rule: in a part a % takes the next byte with it",
    ["(%x:a%%b%%c%) (%x:a%%b%%)c%) after"],
    [[0, "b%%c", "string.unquoted.part.else.pelmoran"],
     [0, "%)", "punctuation.definition.marker.end.pelmoran"],
     [0, "b%%)c", "string.unquoted.part.else.pelmoran"],
     [0, "%)", "punctuation.definition.marker.end.pelmoran"],
     [0, " after", "!meta.marker.conditional.pelmoran"]]],
  ["template", "a conditional marker over several lines",
    ["(%sale:<p>This week</p>", "%%%)<p>Daily</p>"],
    [[0, "<p>This week</p>", "string.unquoted.part.then.pelmoran"],
     [1, "%%", "punctuation.separator.parts.pelmoran"],
     [1, "%)", "punctuation.definition.marker.end.pelmoran"],
     [1, "<p>Daily</p>", "!meta.marker.conditional.pelmoran"]]],
  ["template", "trap: a marker left open runs to the end of the template",
    ["<p>(%greeting</p>", "<p>more</p>"],
    [[0, "greeting</p>", "invalid.illegal.unclosed-marker.pelmoran"],
     [1, "<p>more</p>", "invalid.illegal.unclosed-marker.pelmoran"]]],
  ["template", "trap: a then part left open by a single % runs on into the text after it",
    ["(%flag:yes%) the text after", "and the next line", "(%other%)"],
    [[0, "%)", "invalid.deprecated.then-end.pelmoran"],
     [0, " the text after", "string.unquoted.part.then.pelmoran"],
     [1, "and the next line", "string.unquoted.part.then.pelmoran"]]],
  ["template", "trap: a value marker that does not end with %) loses the next byte",
    ["<h1>(%title%</h1>", "(%x%"],
    [[0, "title", "variable.other.value.pelmoran"],
     [0, "<", "invalid.illegal.dropped.pelmoran"],
     [0, "/h1>", "!meta.marker.value.pelmoran"],
     [1, "x", "variable.other.value.pelmoran"],
     [1, "%", "invalid.illegal.dropped.pelmoran"]]],
  ["template", "trap: markers do not nest, and none begins after ((",
    ["(%b:(%who%)%%-%) ((%who%) (((%a%)"],
    [[0, "(%b:", "meta.marker.conditional.pelmoran !invalid.illegal.nested-marker.pelmoran"],
     [0, "(", "invalid.illegal.nested-marker.pelmoran"],
     [0, "%)", "invalid.deprecated.then-end.pelmoran"],
     [0, "-", "string.unquoted.part.else.pelmoran"],
     [0, "((%", "invalid.illegal.no-marker.pelmoran"],
     [0, "who%)", "!meta.marker.value.pelmoran"],
     [0, "((", "!meta.marker.value.pelmoran"],
     [0, "a", "variable.other.value.pelmoran"]]],
  ["template", "trap: only the first 30 bytes of a marker's name are used",
    ["(%abcdefghijabcdefghijabcdefghijXYZ%)"],
    [[0, "abcdefghijabcdefghijabcdefghij", "variable.other.value.pelmoran !invalid.illegal.name-too-long.pelmoran"],
     [0, "XYZ", "invalid.illegal.name-too-long.pelmoran"]]],
];

const failures = [];
for (const [kind, title, lines, expected] of cases) {
  const tokens = tokenise(grammars[kind], lines);
  const cursor = lines.map(() => 0);
  for (const [line, text, scopes] of expected) {
    const at = lines[line].indexOf(text, cursor[line]);
    if (at < 0) {
      failures.push(`${title}: line ${line + 1} has no ${JSON.stringify(text)} after column ${cursor[line] + 1}`);
      continue;
    }
    cursor[line] = at + text.length;
    for (let column = at; column < at + text.length; ++column) {
      const token = tokens[line].find((t) => t.startIndex <= column && column < t.endIndex);
      const have = token ? token.scopes : [];
      const wrong = scopes.split(" ").filter((s) =>
        s.startsWith("!") ? have.includes(s.slice(1)) : !have.includes(s));
      if (wrong.length) {
        failures.push(`${title}: line ${line + 1}, ${JSON.stringify(text)} at column ${column + 1}: ` +
          `${wrong.join(", ")} wrong in [${have.join(" ")}]`);
        break;
      }
    }
  }
}

// The bundled examples are free of findings, so no part of them is a trap.
function walk(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? walk(path) : [path];
  });
}
let examples = 0;
for (const path of walk(examplesFolder)) {
  const kind = /\.TPL$/i.test(path) ? "template" : /SITE\.TXT$|DOPISY\.TXT$/.test(path) ? "script" : null;
  if (!kind) continue;
  ++examples;
  const lines = readFileSync(path, "latin1").split(/\r\n/);
  tokenise(grammars[kind], lines).forEach((lineTokens, line) => {
    for (const token of lineTokens) {
      const trap = token.scopes.find((s) => s.startsWith("invalid."));
      if (trap) failures.push(`${path}:${line + 1}:${token.startIndex + 1}: ${trap}`);
    }
  });
}
if (examples < 5) failures.push(`only ${examples} examples found in ${examplesFolder}`);

const block = /```json\n([\s\S]*?)```/.exec(readFileSync(guide, "utf8"));
const manifest = block ? JSON.parse(block[1]) : { contributes: { grammars: [] } };
const given = manifest.contributes.grammars.map((g) => `${g.scopeName} ${g.path}`).sort();
const there = Object.entries(files).map(([scope, file]) => `${scope} ./${file}`).sort();
if (JSON.stringify(given) !== JSON.stringify(there))
  failures.push(`${guide} gives the grammars ${given.join(", ")}, not ${there.join(", ")}`);

for (const failure of failures) console.log(failure);
console.log(`${cases.length} cases and ${examples} examples tokenised, ${failures.length} failures`);
process.exit(failures.length ? 1 : 0);
