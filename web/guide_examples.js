// The examples of the guides, read from the guides themselves, as their
// tests read them: each is a title, the files it lays out (the first one is
// the script) and the files it promises. A body ends its lines in CR LF unless
// its guide marks it otherwise.

const crlf = (lines) => lines.map((line) => line + "\r\n").join("");

// TROB.TXT: "Priklad N" opens an example; ".-- soubor NAME" and
// ".-- vysledek NAME" open a file, "| " begins each of its lines, and "'--"
// ends it ("'-- bez konce radku": the last line has no line end).
export function textGuideExamples(text) {
  const examples = [];
  const lines = text.split("\r\n");
  for (let i = 0; i < lines.length; ++i) {
    if (lines[i].startsWith("Priklad ")) examples.push({ title: lines[i].replace(/:$/, ""), files: [], expected: [] });
    const words = lines[i].trim().split(/\s+/);
    if (words.length !== 3 || words[0] !== ".--" || (words[1] !== "soubor" && words[1] !== "vysledek")) continue;
    const body = [];
    for (++i; i < lines.length && !lines[i].startsWith("'--"); ++i) body.push(lines[i].slice(2));
    let bytes = crlf(body);
    if (lines[i] === "'-- bez konce radku") bytes = bytes.slice(0, -2);
    if (examples.length === 0) continue;
    (words[1] === "soubor" ? examples.at(-1).files : examples.at(-1).expected).push({ name: words[2], text: bytes });
  }
  return examples;
}

// Markdown: "<!-- example TITLE -->" opens one, and "<!-- file NAME -->" or
// "<!-- expect NAME -->" names the fenced block that follows, whose lines end
// in CR LF, or in LF alone after "lf"; "noeol" marks a last line without a
// line end.
export function markdownExamples(text) {
  const examples = [];
  const lines = text.split("\n");
  for (let i = 0; i < lines.length; ++i) {
    const words = lines[i].trim().split(/\s+/);
    if (words.length < 4 || words[0] !== "<!--" || words.at(-1) !== "-->") continue;
    if (words[1] === "example") {
      examples.push({ title: words[2], files: [], expected: [] });
      continue;
    }
    if ((words[1] !== "file" && words[1] !== "expect") || examples.length === 0) continue;
    while (++i < lines.length && !lines[i].startsWith("```"));
    const body = [];
    for (++i; i < lines.length && !lines[i].startsWith("```"); ++i) body.push(lines[i]);
    const marks = words.slice(3, -1);
    const eol = marks.includes("lf") ? "\n" : "\r\n";
    let bytes = body.map((line) => line + eol).join("");
    if (marks.includes("noeol")) bytes = bytes.slice(0, -eol.length);
    (words[1] === "file" ? examples.at(-1).files : examples.at(-1).expected).push({ name: words[2], text: bytes });
  }
  return examples;
}
