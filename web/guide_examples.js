// The examples of the guides, read from the guides themselves, as their
// tests read them: each is a title, the files it lays out (the first one is
// the script) and the files it promises. Every body ends its lines in CR LF.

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
// "<!-- expect NAME -->" (with "noeol" for a last line without a line end)
// names the fenced block that follows.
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
    let bytes = crlf(body);
    if (words.length === 5 && words[3] === "noeol") bytes = bytes.slice(0, -2);
    (words[1] === "file" ? examples.at(-1).files : examples.at(-1).expected).push({ name: words[2], text: bytes });
  }
  return examples;
}
