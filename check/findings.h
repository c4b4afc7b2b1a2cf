// The findings of the script checker: one line each, in the form compilers
// use, "SCRIPT:LINE:COLUMN: text", or "SCRIPT:LINE: text" where the finding
// is about a whole line, so that an editor can jump to the place; or each
// handed whole to a receiver that keeps them as data.
#pragma once

#include <cstdint>

#include "check/finding_codes.h"
#include "support/io_status.h"
#include "support/language.h"
#include "support/text.h"

constexpr int kMutedLines = 32;

// Where a finding is: a line (from 1) and, where the checker knows it, the
// column of the byte it is about (from 1, in bytes, as compilers count it).
struct Spot {
  Spot(uint32_t atLine, uint32_t atColumn = 0) : line(atLine), column(atColumn) {}  // NOLINT: a line alone
  uint32_t line;
  uint32_t column;
};

// A finding or a note as data: the file it is about (the script, or a
// template it names), its place, and its text as --check writes it after
// the place, without the note's mark.
constexpr int kFindingTextCapacity = 2048;
enum class FindingKind : uint8_t { kFinding, kNote };
struct Reported {
  const PathStr* file;
  Spot where;
  FindingKind kind;
  FindingCode code;
  const uint8_t* text;
  int length;
};
// What a command names, as the receiver hears of it: a target, a source
// copied as it is, a template, or a literal's text, at the byte where the
// item begins.
enum class NamedAs : uint8_t { kTarget, kSource, kTemplate, kLiteral };
struct FindingReceiver {
  void* context;
  void (*take)(void* context, const Reported& reported);
  void (*named)(void* context, Spot where, NamedAs as, const PathStr& name);
};

// The list being written: for which script, in which language, how many
// findings so far, and which lines are muted.
struct Findings {
  PathStr script;               // the script's name as given
  const char* lineEnd = nullptr;  // the host's line end, from BeginFindings
  HostLanguage language = HostLanguage::kCzech;
  uint32_t count = 0;           // findings written
  uint32_t muted[kMutedLines];  // lines whose findings are dropped
  int mutedCount = 0;
  IoState console;              // the findings' own: a file failure of the check never stops them
  bool toStandardError = false;  // beside a list on standard output, which they must not join
  // Where set, each finding goes to it instead of the console, its text
  // gathered here first.
  const FindingReceiver* receiver = nullptr;
  FindingKind kind = FindingKind::kFinding;
  FindingCode code{};  // zero like every default here, so that the state costs no data
  Spot where = 0;
  const PathStr* file = nullptr;
  int textLength = 0;
  uint8_t text[kFindingTextCapacity];
};

// Starts a new list for the script of that name, in the language given,
// written through the host given; each line ends with lineEnd.
void BeginFindings(Findings& f, const HostTable& host, const PathStr& script, const char* lineEnd,
                   HostLanguage language);

// Findings about a muted line are dropped: one finding already explains it.
void MuteLine(Findings& f, uint32_t line);

// A finding of fixed text, or of texts and names joined without anything
// between them; names are shown with their control bytes as ^I and the like.
void Finding(Findings& f, Spot where, FindingCode code, const UserText& text);
void Finding(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
             const UserText& after);
void Finding(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
             const UserText& middle, const PathStr& other, const UserText& after);
void Finding(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
             const UserText& middle, const PathStr& other, const UserText& after, const PathStr& third,
             const UserText& end);

// A finding about a line of another file the script names (a template).
void FileFinding(Findings& f, const PathStr& file, Spot where, FindingCode code, const UserText& before,
                 const PathStr& name, const UserText& middle, const PathStr& other, const UserText& after);

// A note: a hint beside the findings, which is no finding of its own and
// leaves the verdict as it is; it begins with "note: ".
void Note(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
          const UserText& after);
void Note(Findings& f, Spot where, FindingCode code, const UserText& before, const PathStr& name,
          const UserText& middle, const PathStr& other, const UserText& after);

// A byte the run drops, as a finding shows it in its language: 'X', ^M for
// a control byte, or 0xC3 for a byte of a longer UTF-8 character, which it
// would split.
PathStr ShownByte(const Findings& f, uint8_t b);

// A line about the script itself, without a line number, and a note of that
// kind, which begins with "note: ".
void ScriptNote(Findings& f, FindingCode code, const UserText& text);
void ScriptHint(Findings& f, FindingCode code, const UserText& text);

// A parameter or marker name as a name of a finding. A name that fills its
// 30 bytes may have been cut there; a UTF-8 character it cut is left out.
PathStr AsPath(const ShortName& name);
