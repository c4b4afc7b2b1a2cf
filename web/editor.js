// The editor of the file in view. The browser lays out the whole text of a
// text area on every key, so a key in a large file costs what the file's
// size costs. Here the text area holds only the lines around the view and
// the selection (all of a small file), over a sheet as tall as the whole
// file, and the text before and after it is kept aside. Within those lines
// the text area types, composes (input methods, dead keys), selects, copies
// and moves the caret as it always does; the editor moves the window as the
// view or the caret nears its edge, keeps the undo history (the text area's
// own ends whenever the window moves), takes a paste straight into the text,
// and does what reaches past the window: select all, a page up or down, and
// either end of the file.

const kMargin = 500; // lines kept before and after the view and the selection
const kSpan = 48 * 1024; // but no more characters than this on either side
const kMergeMs = 1500; // keys typed this close together undo together
const kUndoSteps = 500;
const kTyping = new Set(["insertText", "insertCompositionText", "deleteContentBackward", "deleteContentForward"]);

function newlines(text, from = 0, to = text.length) {
  let n = 0;
  for (let at = text.indexOf("\n", from); at >= 0 && at < to; at = text.indexOf("\n", at + 1)) ++n;
  return n;
}

function commonPrefix(a, b) {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i + 1024 <= n && a.slice(i, i + 1024) === b.slice(i, i + 1024)) i += 1024;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) ++i;
  return i;
}

function commonSuffix(a, b, limit) {
  const n = Math.min(a.length, b.length) - limit;
  let i = 0;
  while (i < n && a.charCodeAt(a.length - 1 - i) === b.charCodeAt(b.length - 1 - i)) ++i;
  return i;
}

// The start of the line that holds offset.
const lineStart = (text, offset) => (offset > 0 ? text.lastIndexOf("\n", offset - 1) + 1 : 0);

// The offset of line n (from 0), counted from a place whose line is known.
function offsetOfLine(text, n, known) {
  let at = known.offset;
  let line = known.line;
  if (n < line && n < line / 2) {
    at = 0;
    line = 0;
  }
  while (line < n) {
    const next = text.indexOf("\n", at);
    if (next < 0) return lineStart(text, text.length);
    at = next + 1;
    ++line;
  }
  while (line > n) {
    at = lineStart(text, at - 1);
    --line;
  }
  return at;
}

// Two changes one after the other as one, or null: a run of typing and of
// deleting what was typed, a run of deleting, an input method's composition.
function merged(prev, next) {
  if (!prev || next.time - prev.time > kMergeMs || !kTyping.has(prev.kind) || !kTyping.has(next.kind) ||
      next.inserted.includes("\n"))
    return null;
  const end = prev.at + prev.inserted.length;
  if (prev.inserted !== "" && next.at >= prev.at && next.at + next.removed.length <= end) {
    const from = next.at - prev.at;
    const inserted = prev.inserted.slice(0, from) + next.inserted + prev.inserted.slice(from + next.removed.length);
    return { ...prev, inserted, after: next.after, time: next.time };
  }
  if (prev.inserted !== "" || next.inserted !== "" || (prev.kept === null) !== (next.kept === null)) return null;
  const join = (a, b) => (a === null ? null : a + b);
  if (next.at + next.removed.length === prev.at)
    return { ...prev, at: next.at, removed: next.removed + prev.removed, kept: join(next.kept, prev.kept), after: next.after,
      time: next.time };
  if (next.at === prev.at)
    return { ...prev, removed: prev.removed + next.removed, kept: join(prev.kept, next.kept), after: next.after, time: next.time };
  return null;
}

// sheet holds box, the text area; area scrolls the sheet. onChange follows
// every change of the text, told as {line, breaks, removed, added,
// restored}: at the line break numbered line of a text of breaks line
// breaks, removed of them went and added came, and an undo gives back what
// onChange answered when they went (the page keeps the line ends so). onView
// follows every move of the view.
export function createEditor({ area, sheet, box, onChange, onView }) {
  let head = ""; // the text before the window, "" or ending in a line break
  let shown = ""; // the window's text, as the text area holds it
  let tail = ""; // the text after it, "" or starting with a line break
  let first = 0; // the window's first line, from 0
  let rows = 1; // its lines
  let lines = 1; // the file's lines
  let built = { above: 0, below: 0 }; // the lines the window was given around what it had to hold
  let away = null; // the selection, when the view has gone far from it
  let all = false; // the whole file is selected, more than the window holds
  let before = null; // the selection a coming change replaces
  let pointer = false;
  let composing = false;
  let undo = [];
  let redo = [];
  const size = { line: 20, char: 8, top: 8, left: 8 };

  const text = () => head + shown + tail;
  const length = () => head.length + shown.length + tail.length;
  const whole = () => head === "" && tail === "";

  function measure() {
    const style = getComputedStyle(box);
    const probe = document.createElement("span");
    probe.textContent = "0".repeat(100);
    probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:${style.font}`;
    document.body.append(probe);
    size.char = probe.getBoundingClientRect().width / 100 || 8;
    probe.remove();
    size.line = parseFloat(style.lineHeight) || 20;
    size.left = parseFloat(style.paddingLeft) || 0;
    size.top = parseFloat(getComputedStyle(sheet).paddingTop) || 0;
    place();
  }

  // The selection in the file: [start, end, direction].
  function selection() {
    if (all) return [0, length(), "forward"];
    if (away) return away.range;
    return [head.length + box.selectionStart, head.length + box.selectionEnd, box.selectionDirection];
  }

  const lineOf = (offset) => first + newlines(shown, 0, offset - head.length);

  // The lines in view, from 0.
  function view() {
    const top = area.scrollTop - size.top;
    const from = Math.max(0, Math.floor(top / size.line));
    const to = Math.min(lines - 1, Math.ceil((top + area.clientHeight) / size.line));
    return [Math.min(from, lines - 1), Math.max(to, 0)];
  }

  // The text area where the window stands on the sheet, as wide as its
  // longest line, so that the sheet scrolls and the text area never does.
  function place() {
    box.style.top = `${size.top + first * size.line}px`;
    let height = rows * size.line;
    if (tail === "") height = Math.max(height, area.clientHeight - 2 * size.top - first * size.line);
    box.style.height = `${height}px`;
    sheet.style.height = `${lines * size.line}px`;
    box.style.width = "";
    if (box.scrollWidth > box.clientWidth) box.style.width = `${box.scrollWidth}px`;
    sheet.style.width = box.style.width;
    box.scrollTop = 0;
    box.scrollLeft = 0;
  }

  // A new window over full, from the line of offset from to that of to,
  // with margins; known is a place of full whose line is known.
  function build(full, from, to, known) {
    let a = lineStart(full, from);
    let above = 0;
    while (a > 0 && above < kMargin && from - a < kSpan) {
      a = lineStart(full, a - 1);
      ++above;
    }
    let b = full.indexOf("\n", to);
    if (b < 0) b = full.length;
    let below = 0;
    while (b < full.length && below < kMargin && b - to < kSpan) {
      const next = full.indexOf("\n", b + 1);
      b = next < 0 ? full.length : next;
      ++below;
    }
    first = a >= known.offset ? known.line + newlines(full, known.offset, a) : known.line - newlines(full, a, known.offset);
    const scroll = [area.scrollTop, area.scrollLeft];
    head = full.slice(0, a);
    shown = full.slice(a, b);
    tail = full.slice(b);
    rows = newlines(shown) + 1;
    built = { above, below };
    box.value = shown;
    place();
    [area.scrollTop, area.scrollLeft] = scroll;
  }

  function selectInWindow([start, end, direction]) {
    if (all) box.setSelectionRange(0, shown.length, "forward");
    else box.setSelectionRange(start - head.length, end - head.length, direction);
  }

  // Keeps the view and the selection in the window, and the window no
  // larger than they need. A selection far from the view is kept aside
  // (the caret hidden) until a key or the view comes back to it.
  function keep() {
    if (composing || pointer) return;
    const [v0, v1] = view();
    let range = null;
    let s0 = v0;
    let s1 = v1;
    let rejoin = false;
    if (!all) {
      range = selection();
      [s0, s1] = away ? away.lines : [lineOf(range[0]), lineOf(range[1])];
      const far = s0 > v1 + kMargin || s1 < v0 - kMargin;
      if (far && !away) {
        away = { range, lines: [s0, s1] };
        box.style.caretColor = "transparent";
      } else if (!far && away) {
        away = null;
        box.style.caretColor = "";
        rejoin = true;
      }
    }
    const holds = !all && !away;
    const r0 = holds ? Math.min(v0, s0) : v0;
    const r1 = holds ? Math.max(v1, s1) : v1;
    const last = first + rows - 1;
    const short = r0 < first || r1 > last || (first > 0 && r0 - first < Math.min(built.above, kMargin) / 2) ||
      (tail !== "" && last - r1 < Math.min(built.below, kMargin) / 2);
    const spare = r0 - first + last - r1;
    const large = spare > 4 * kMargin || (shown.length > 4 * kSpan && spare > built.above + built.below + 2);
    if (!short && !large && !rejoin) return;
    const known = { offset: head.length, line: first };
    const full = text();
    let from = offsetOfLine(full, r0, known);
    let to = offsetOfLine(full, r1, known);
    if (holds) {
      from = Math.min(from, range[0]);
      to = Math.max(to, range[1]);
    }
    build(full, from, to, known);
    if (holds || all) selectInWindow(range);
  }

  // The caret back from where the view went: the window and the view where
  // it is, as a key or a return of the view finds it.
  function comeBack(reveal = true) {
    const range = away.range;
    away = null;
    box.style.caretColor = "";
    build(text(), range[0], range[1], { offset: head.length, line: first });
    selectInWindow(range);
    if (reveal) show(range[2] === "backward" ? range[0] : range[1]);
  }

  // Scrolls offset into view.
  function show(offset) {
    const line = lineOf(offset);
    const y = size.top + line * size.line;
    if (y < area.scrollTop) area.scrollTop = y - size.top;
    else if (y + size.line > area.scrollTop + area.clientHeight) area.scrollTop = y + size.line + size.top - area.clientHeight;
    const at = offset - head.length;
    let column = 0;
    for (let i = lineStart(shown, at); i < at; ++i) column = shown[i] === "\t" ? (Math.floor(column / 8) + 1) * 8 : column + 1;
    const x = size.left + column * size.char;
    if (x < area.scrollLeft + size.left) area.scrollLeft = Math.max(0, x - size.left);
    else if (x + size.char > area.scrollLeft + area.clientWidth) area.scrollLeft = x + size.char + size.left - area.clientWidth;
    keep();
  }

  // The selection from anchor to focus, in the window however far apart.
  function select(anchor, focus) {
    all = false;
    away = null;
    box.style.caretColor = "";
    const start = Math.min(anchor, focus);
    const end = Math.max(anchor, focus);
    if (start < head.length || end > head.length + shown.length)
      build(text(), start, end, { offset: head.length, line: first });
    box.setSelectionRange(start - head.length, end - head.length, focus < anchor ? "backward" : "forward");
    show(focus);
  }

  function anchorOf([start, end, direction]) {
    return direction === "backward" ? end : start;
  }

  function focusOf([start, end, direction]) {
    return direction === "backward" ? start : end;
  }

  // Replaces from..to of the text, as an edit or its undo: the window is
  // built afresh around the selection after it. Gives what went, and what
  // onChange kept of it.
  function replace(from, to, inserted, range, restored = null) {
    const full = text();
    const removed = full.slice(from, to);
    const known = from >= head.length ? { offset: head.length, line: first } : { offset: 0, line: 0 };
    const told = { line: from <= head.length + shown.length && from >= head.length ? lineOf(from) : newlines(full, 0, from),
      breaks: lines - 1, removed: newlines(removed), added: newlines(inserted), restored };
    lines += told.added - told.removed;
    away = null;
    box.style.caretColor = "";
    const next = full.slice(0, from) + inserted + full.slice(to);
    // A selection of all of a large text is the editor's own, as select all makes it.
    all = range[0] === 0 && range[1] === next.length && next.length > kSpan;
    build(next, all ? 0 : range[0], all ? 0 : range[1], known);
    selectInWindow(range);
    show(all ? 0 : focusOf(range));
    return { removed, kept: onChange(told) ?? null };
  }

  function record(change) {
    redo = [];
    const joined = merged(undo[undo.length - 1], change);
    if (joined) undo[undo.length - 1] = joined;
    else undo.push(change);
    if (undo.length > kUndoSteps) undo.shift();
  }

  // An edit of the editor's own (a paste, or typing over the whole file).
  function edit(from, to, inserted, kind) {
    const after = [from + inserted.length, from + inserted.length, "forward"];
    const change = { at: from, removed: "", inserted, before: selection(), after, kind, time: performance.now() };
    ({ removed: change.removed, kept: change.kept } = replace(from, to, inserted, after));
    record(change);
  }

  function step(from, to, back) {
    const change = from.pop();
    if (!change) return;
    if (back) replace(change.at, change.at + change.inserted.length, change.removed, change.before, change.kept ?? null);
    else change.kept = replace(change.at, change.at + change.removed.length, change.inserted, change.after).kept;
    to.push({ ...change, time: -Infinity });
  }

  // A page up or down, as the view is tall, the column kept where it can be.
  function page(down, extend) {
    const range = selection();
    const focus = focusOf(range) - head.length;
    const start = lineStart(shown, focus);
    const column = focus - start;
    const count = Math.max(1, Math.floor(area.clientHeight / size.line) - 1);
    let at = start;
    let moved = 0;
    while (moved < count) {
      const next = down ? shown.indexOf("\n", at) : at > 0 ? lineStart(shown, at - 1) : -1;
      if (next < 0) break;
      at = down ? next + 1 : next;
      ++moved;
    }
    let target;
    if (moved < count && (down ? tail === "" : head === "")) target = down ? shown.length : 0;
    else {
      const end = shown.indexOf("\n", at);
      target = Math.min(at + column, end < 0 ? shown.length : end);
    }
    area.scrollTop += (down ? 1 : -1) * moved * size.line;
    target += head.length;
    select(extend ? anchorOf(range) : target, target);
  }

  // A key after select all, where the window holds only part of the file.
  function keyOverAll(e) {
    const ctrl = e.ctrlKey || e.metaKey;
    if (["Shift", "Control", "Alt", "Meta", "Tab", "Escape", "CapsLock"].includes(e.key)) return false;
    if (ctrl && ["c", "x", "v", "a", "z", "y"].includes(e.key.toLowerCase())) return false;
    if (e.key === "Process" || e.key === "Dead") {
      edit(0, length(), "", "insertText");
      return false;
    }
    const back = ["ArrowLeft", "ArrowUp", "Home", "PageUp"].includes(e.key);
    const on = ["ArrowRight", "ArrowDown", "End", "PageDown"].includes(e.key);
    if (!back && !on) return false;
    e.preventDefault();
    if (e.shiftKey) {
      all = false;
      build(text(), 0, length(), { offset: head.length, line: first });
      box.setSelectionRange(0, shown.length, "forward");
      return false;
    }
    select(back ? 0 : length(), back ? 0 : length());
    return true;
  }

  box.addEventListener("keydown", (e) => {
    if (away) comeBack();
    if (all && keyOverAll(e)) return;
    const ctrl = (e.ctrlKey || e.metaKey) && !e.altKey;
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    if (ctrl && (key === "z" || key === "y")) {
      e.preventDefault();
      step(key === "z" && !e.shiftKey ? undo : redo, key === "z" && !e.shiftKey ? redo : undo, key === "z" && !e.shiftKey);
    } else if (ctrl && key === "a") {
      e.preventDefault();
      if (whole()) box.setSelectionRange(0, shown.length, "forward");
      else {
        all = true;
        box.setSelectionRange(0, shown.length, "forward");
      }
    } else if (ctrl && (key === "Home" || key === "End")) {
      e.preventDefault();
      const to = key === "Home" ? 0 : length();
      select(e.shiftKey ? anchorOf(selection()) : to, to);
    } else if ((key === "PageDown" || key === "PageUp") && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      page(key === "PageDown", e.shiftKey);
    }
  });

  box.addEventListener("beforeinput", (e) => {
    if (e.inputType === "historyUndo" || e.inputType === "historyRedo") {
      e.preventDefault();
      if (e.inputType === "historyUndo") step(undo, redo, true);
      else step(redo, undo, false);
      return;
    }
    if (all) {
      e.preventDefault();
      const given = e.inputType.startsWith("delete") ? "" : e.inputType === "insertLineBreak" || e.inputType === "insertParagraph"
        ? "\n" : e.data ?? e.dataTransfer?.getData("text/plain") ?? null;
      if (given !== null) edit(0, length(), given.replace(/\r\n?/g, "\n"), e.inputType);
      return;
    }
    before = selection();
  });

  box.addEventListener("input", (e) => {
    const now = box.value;
    if (now === shown) return;
    // Among equal characters (line breaks of different ends among them) the
    // change starts where the selection was or is, not where a diff would.
    const p = Math.min(commonPrefix(shown, now), box.selectionStart, before ? before[0] - head.length : Infinity);
    const s = commonSuffix(shown, now, p);
    const at = head.length + p;
    const removed = shown.slice(p, shown.length - s);
    const inserted = now.slice(p, now.length - s);
    const change = { at, removed, inserted, before: before ?? [at, at + removed.length, "forward"], after: selection(),
      kind: e.inputType ?? "", time: performance.now() };
    before = null;
    const told = { line: first + newlines(shown, 0, p), breaks: lines - 1, removed: newlines(removed), added: newlines(inserted) };
    const added = told.added - told.removed;
    lines += added;
    rows += added;
    shown = now;
    change.kept = onChange(told) ?? null;
    record(change);
    if (added !== 0 || box.scrollWidth > box.clientWidth) place();
    keep();
  });

  box.addEventListener("paste", (e) => {
    const given = e.clipboardData?.getData("text/plain");
    if (given === undefined) return;
    e.preventDefault();
    const [start, end] = selection();
    edit(start, end, given.replace(/\r\n?/g, "\n"), "insertFromPaste");
  });

  // Copying or cutting the whole file, where the window holds only part.
  for (const kind of ["copy", "cut"]) {
    box.addEventListener(kind, (e) => {
      if (!all) return;
      e.preventDefault();
      e.clipboardData.setData("text/plain", text());
      if (kind === "cut") edit(0, length(), "", "deleteByCut");
    });
  }

  box.addEventListener("compositionstart", () => (composing = true));
  box.addEventListener("compositionend", () => {
    composing = false;
    keep();
  });
  box.addEventListener("pointerdown", () => {
    pointer = true;
    all = false;
    if (away) {
      away = null;
      box.style.caretColor = "";
    }
  });
  window.addEventListener("pointerup", () => {
    if (!pointer) return;
    pointer = false;
    keep();
  });
  box.addEventListener("scroll", () => {
    if (box.scrollTop === 0 && box.scrollLeft === 0) return;
    box.scrollTop = 0;
    box.scrollLeft = 0;
    place();
  });
  area.addEventListener("scroll", () => {
    keep();
    onView();
  });
  document.addEventListener("selectionchange", () => {
    if (document.activeElement !== box) return;
    if (all && (box.selectionStart !== 0 || box.selectionEnd !== shown.length)) all = false;
    if (!away) keep();
  });

  return {
    measure,
    view,
    size,
    get lines() {
      return lines;
    },
    get length() {
      return length();
    },
    text,
    // A new text: no undo, the view at its top.
    load(value) {
      lines = newlines(value) + 1;
      all = false;
      away = null;
      box.style.caretColor = "";
      undo = [];
      redo = [];
      area.scrollTop = 0;
      area.scrollLeft = 0;
      build(value, 0, 0, { offset: 0, line: 0 });
      box.setSelectionRange(0, 0);
    },
    // The caret at offset, in view.
    caretAt(offset) {
      box.focus();
      select(offset, offset);
    },
  };
}
