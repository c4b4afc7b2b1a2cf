// A case file as JSON, for the runners that are no C++ program (the web
// host's, under node): the case as ParseCase reads it, the files of its
// "from" folder among its inputs, every byte string as base64.
//   pelmoran_case_json SOURCE_DIR CASE_FILE
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/case_file.h"

namespace {

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits. One or two
// bytes left over are filled up with zero bits and padded with =: "Man" gives TWFu, "Ma" gives
// TWE= and "M" gives TQ==.
std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts keep bytes from 128 up from turning negative, which would set the high bits and
    // index outside the digits.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], kDigits[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kDigits[v >> 18], kDigits[v >> 12 & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {kDigits[v >> 18], kDigits[v >> 12 & 63], kDigits[v >> 6 & 63], '='};
  }
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Built by appending: GCC 12 in Release takes the concatenation of a
// temporary here for an overlapping copy that does not exist.
std::string Strings(const std::vector<std::string>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ",";
    out += Quoted(list[i]);
  }
  out += "]";
  return out;
}

// A file that cannot be opened reads as empty. For the case file that ends in a parse error, since
// an empty case lacks the console section that its default mode requires.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result is finished JSON, not to be quoted again. The mode goes out in decimal, so mode=640
// in a case appears as 416; -1 means that the case sets none.
std::string File(const std::string& name, const std::string& bytes, const FileAttributes& a) {
  return "{\"name\":" + Quoted(name) + ",\"bytes\":" + Quoted(Base64(bytes)) + ",\"mode\":" + std::to_string(a.mode) +
         ",\"uid\":" + std::to_string(a.uid) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pelmoran_case_json SOURCE_DIR CASE_FILE\n";
    return 2;
  }
  Case c;
  std::string error;
  if (!ParseCase(Slurp(argv[2]), c, error)) {
    std::cerr << argv[2] << ": " << error << "\n";
    return 1;
  }
  // The folder's files come first and the case's own after them, so where both have one name the
  // list holds both, the case's later. Subfolders are passed over.
  std::vector<std::string> files;
  if (!c.from.empty())
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(argv[1]) / c.from))
      if (entry.is_regular_file())
        files.push_back(File(entry.path().filename().string(), Slurp(entry.path()), FileAttributes{}));
  for (const CaseFile& f : c.files) files.push_back(File(f.name, f.bytes, f.attributes));
  std::vector<std::string> expected;
  for (const auto& [name, bytes] : c.expected) {
    auto a = c.expectedAttributes.find(name);
    // Expected files without attributes of their own get -1 for mode and uid, as the inputs do.
    expected.push_back(File(name, bytes, a == c.expectedAttributes.end() ? FileAttributes{} : a->second));
  }
  // Only the links' names are passed on, symbolic ones before hard ones, not what they point to.
  std::vector<std::string> links;
  for (const auto& [name, to] : c.symlinks) links.push_back(name);
  for (const auto& [name, of] : c.hardLinks) links.push_back(name);
  // The text is collected here and printed in one piece at the end; a case that fails to parse
  // leaves standard output empty.
  std::ostringstream out;
  out << "{\"run\":" << Quoted(c.run) << ",\"args\":" << Strings(c.args) << ",\"stdin\":" << Quoted(c.stdinFile)
      << ",\"stdout\":" << Quoted(c.stdoutMode) << ",\"fault\":" << Quoted(c.fault) << ",\"trace\":" << Quoted(c.trace)
      << ",\"volume\":" << Quoted(c.volume) << ",\"env\":" << Strings(c.env) << ",\"needs\":" << Quoted(c.skipUnless)
      << ",\"dos\":" << Quoted(c.dos) << ",\"windows\":" << Quoted(c.windows) << ",\"web\":" << Quoted(c.web)
      << ",\"drive\":" << Quoted(c.drive) << ",\"status\":" << c.status << ",\"fsize\":" << c.fileSizeLimit
      << ",\"dirs\":" << Strings(c.dirs) << ",\"fifos\":" << Strings(c.fifos) << ",\"links\":" << Strings(links)
      << ",\"files\":[";
  // The entries are JSON objects already, so they are joined by hand; Strings would quote them a
  // second time.
  for (size_t i = 0; i < files.size(); ++i) out << (i ? "," : "") << files[i];
  out << "],\"expected\":[";
  for (size_t i = 0; i < expected.size(); ++i) out << (i ? "," : "") << expected[i];
  out << "],\"absent\":" << Strings(std::vector<std::string>(c.absent.begin(), c.absent.end()))
      << ",\"errors\":" << (c.errors.empty() ? "false" : "true") << ",\"console\":" << Quoted(Base64(c.console)) << ",\"hasConsole\":" << (c.hasConsole ? "true" : "false")
      << "}\n";
  std::cout << out.str();
  return 0;
}
