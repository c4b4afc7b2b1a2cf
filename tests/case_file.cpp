/*
 * Turns the text of a case file into a Case, and lists the case files of a folder. ParseCase reads
 * the header, groups the remaining lines into sections, then has Build make bytes of each
 * section's lines and stores them by the section's kind. The order matters: Build needs the run
 * from the header for console macros, and the files of earlier sections for insertions. A reported
 * failure is a false return with a message in error. CaseNames parses the cases only when it has
 * to choose by host.
 */
#include "tests/case_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Splits at spaces; a word that begins with a quote runs to the next quote, so it may hold spaces
// or be empty. Escapes mean nothing here, so the caller's order counts: arguments are unescaped
// first, and a \x20 in them separates words, while section headings are split first, and a \x20
// stays in the name.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string word;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      // Without a closing quote, end is npos and the length becomes huge, which substr cuts down
      // to the rest of the line.
      word = line.substr(i + 1, end - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      size_t end = line.find(' ', i);
      if (end == std::string::npos) end = line.size();
      word = line.substr(i, end - i);
      i = end;
    }
    words.push_back(word);
  }
  return words;
}

// An escape not listed gives the character itself. That covers the backslash, and lets a content
// line start with a literal @, ~, << or === by putting a backslash before it. A single backslash
// at the very end stays.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '0': out += '\0'; break;
      case 'x':
        // i stands on the x here; adding 2 leaves it on the second digit, which the loop then
        // steps past, so \x41 gives A.
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default: out += e;
    }
  }
  return out;
}

struct Section {
  std::vector<std::string> words;
  std::vector<std::string> lines;
};

// Words 0 and 1 are the section's kind and name, so modifiers start at word 2. The returned bytes
// count only while error is still empty.
std::string Build(const Section& s, const Case& c, FileAttributes& attributes, std::string& error) {
  const char* eol = "\r\n";
  bool noeol = false;
  long repeat = -1;
  for (size_t i = 2; i < s.words.size(); ++i) {
    const std::string& m = s.words[i];
    if (m == "crlf") eol = "\r\n";
    else if (m == "lf") eol = "\n";
    else if (m == "cr") eol = "\r";
    else if (m == "bytes") eol = "", noeol = true;
    else if (m == "noeol") noeol = true;
    else if (m.rfind("mode=", 0) == 0) attributes.mode = std::stoi(m.substr(5), nullptr, 8);
    else if (m.rfind("owner=", 0) == 0) {
      attributes.uid = std::stol(m.substr(6));
      attributes.gid = std::stol(m.substr(m.find(':') + 1));
    }
    else if (m.rfind("repeat=", 0) == 0) repeat = std::stol(m.substr(7));
    else error = "unknown modifier " + m;
  }
  // Blank lines at the end only set a section apart from the next heading. A wanted empty line is
  // written as ~: the lines "a", "~" and "" give a, CR LF, CR LF.
  std::vector<std::string> lines = s.lines;
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // A macro brings its own line ends, so neither the chosen line end nor noeol touches it. A
    // lone @ is ordinary text.
    if (line.size() > 1 && line[0] == '@') {
      out += ConsoleMacro(line.substr(1), c.run);
      continue;
    }
    if (line.rfind("<<", 0) == 0) {
      // Sections are built in order, so only a file whose section stands above this one can be
      // inserted. Its bytes go in as they are, with no line end added.
      bool found = false;
      for (const CaseFile& f : c.files)
        if (f.name == line.substr(2)) out += f.bytes, found = true;
      if (!found) error = "no file " + line.substr(2) + " to insert";
      continue;
    }
    out += line == "~" ? std::string() : Unescape(line);
    if (!noeol || i + 1 < lines.size()) out += eol;
  }
  if (repeat >= 0) {
    // The pattern is repeated past the wanted size and then cut: "ab" without a line end and
    // repeat=5 gives ababa. An empty section repeats a NUL byte, and repeat=0 gives no bytes.
    std::string pattern = out.empty() ? std::string(1, '\0') : out;
    out.clear();
    while (static_cast<long>(out.size()) < repeat) out += pattern;
    out.resize(static_cast<size_t>(repeat));
  }
  return out;
}

}  // namespace

std::string ConsoleMacro(const std::string& name, const std::string& run) {
  const std::string crlf = "\r\n";
  if (name == "BANNER") {
    std::string banner = crlf + "---------------- Pelmoran ----------------" + crlf +
                         "                     Skladani souboru podle ridiciho skriptu" + crlf + crlf;
    if (run == "nolfn" || run == "fault-nolfn")
      banner += "Pozor, system nepodporuje dlouha jmena souboru." + crlf +
                "Jestli ridici skript takova jmena obsahuje, budou spatne pochopena." + crlf +
                "Jestli ne, vsechno je v poradku." + crlf + crlf;
    return banner;
  }
  if (name == "CLEAN") return "Hotovo, vse v poradku." + crlf + crlf;
  if (name == "PROMPT") return crlf + "*** Zmackni Enter...";
  if (name == "ERRORS")
    return "Chybicka se vloudila!" + crlf +
           "Podrobny vypis je v souboru TROB.LOG, chybove hlasky najdete podle znacky **." + crlf +
           ConsoleMacro("PROMPT", run) + crlf;
  // The verdict of a run with errors that does not wait for Enter.
  if (name == "ERRORS_BATCH")
    return "Chybicka se vloudila!" + crlf +
           "Podrobny vypis je v souboru TROB.LOG, chybove hlasky najdete podle znacky **." + crlf + crlf;
  // An unknown name comes back as the text line it was, ending in CR LF whatever line end the
  // section chose.
  return "@" + name + crlf;
}

// Expects a fresh Case and an empty error: the lists are appended to, and a message left from
// before would fail the first section.
bool ParseCase(const std::string& text, Case& c, std::string& error) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  size_t i = 0;
  for (; i < lines.size() && lines[i].rfind("===", 0) != 0; ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    // The first colon ends the key, so a value may hold colons itself.
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      error = "header line without a colon: " + line;
      return false;
    }
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (key == "run") c.run = value;
    else if (key == "args") c.args = Words(Unescape(value));
    else if (key == "stdin") c.stdinFile = value;
    else if (key == "stdout") c.stdoutMode = value;
    else if (key == "fault") c.fault = value;
    else if (key == "trace") c.trace = value;
    else if (key == "volume") c.volume = value;
    else if (key == "env") c.env = Words(value);
    else if (key == "status") c.status = std::stoi(value);
    else if (key == "timeout") c.timeoutSeconds = std::stoi(value);
    else if (key == "fsize") c.fileSizeLimit = std::stol(value);
    else if (key == "needs") c.skipUnless = value;
    else if (key == "dos") c.dos = value;
    else if (key == "windows") c.windows = value;
    else if (key == "web") c.web = value;
    else if (key == "drive") c.drive = value;
    else if (key == "from") c.from = value;
    else {
      error = "unknown header " + key;
      return false;
    }
  }

  std::vector<Section> sections;
  // The header loop stopped at a heading or at the end, so the first line seen here opens a
  // section before back() is used. Blank lines and lines with # are content from here on.
  for (; i < lines.size(); ++i) {
    if (lines[i].rfind("===", 0) == 0)
      sections.push_back({Words(lines[i].substr(3)), {}});
    else
      sections.back().lines.push_back(lines[i]);
  }
  for (const Section& s : sections) {
    if (s.words.size() < 2) {
      error = "a section needs a kind and a name";
      return false;
    }
    const std::string& kind = s.words[0];
    const std::string name = Unescape(s.words[1]);
    FileAttributes attributes;
    std::string bytes = Build(s, c, attributes, error);
    if (!error.empty()) return false;
    if (kind == "file") {
      c.files.push_back({name, bytes, attributes});
    } else if (kind == "dir") {
      c.dirs.push_back(name);
    } else if (kind == "fifo") {
      c.fifos.push_back(name);
      // A FIFO gets an entry for a writer only when its section has lines.
      if (!s.lines.empty()) c.fifoWrites[name] = bytes;
    } else if (kind == "symlink" || kind == "link") {
      if (s.lines.empty()) {
        error = "a link needs what it points to";
        return false;
      }
      (kind == "symlink" ? c.symlinks : c.hardLinks)[name] = Unescape(s.lines[0]);
    } else if (kind == "absent") {
      c.absent.insert(name);
    } else if (kind == "expect" && name == "console" && s.words[1] == "console") {
      // The word as spelt is compared too, so an escaped spelling such as \console expects a file
      // of that name instead of the console's bytes.
      c.console = bytes;
      c.hasConsole = true;
    } else if (kind == "expect" && name == "errors" && s.words[1] == "errors") {
      c.errors = bytes;
    } else if (kind == "expect") {
      c.expected[name] = bytes;
      if (attributes.mode >= 0 || attributes.uid >= 0) c.expectedAttributes[name] = attributes;
    } else {
      error = "unknown section " + kind;
      return false;
    }
  }
  // "file" is the default, so a case that leaves out the console section must name another mode.
  // An empty console section is enough to expect no output.
  if (c.stdoutMode == "file" && !c.hasConsole) {
    error = "a case with a console file must expect its bytes";
    return false;
  }
  return true;
}

std::vector<std::string> CaseNames(const std::string& folder, const std::string& host) {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".case") continue;
    if (!host.empty()) {
      std::ifstream in(entry.path(), std::ios::binary);
      Case c;
      std::string error;
      // A case that does not parse is left out when a host is given; without a host no file is
      // opened, and its name is listed.
      if (!ParseCase(std::string(std::istreambuf_iterator<char>(in), {}), c, error)) continue;
      const std::string& mark = host == "dos" ? c.dos : c.windows;
      if (mark != "yes" && mark != "only") continue;
    }
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no particular order; sorting makes the list the same on each run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CaseTestName(const std::string& file) {
  // Drops the 5 characters of ".case", so the name must end in it.
  std::string name = file.substr(0, file.size() - 5);
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}
