// The command's output file: created at the start of a command, written by
// its items, finished with the completion line and a progress dot.
#pragma once

#include "compose/buffers.h"
#include "support/byte_file.h"
#include "support/file_names.h"
#include "support/log.h"
#include "support/text.h"
#include "support/write_guard.h"

// The temporary name of every output in long-name mode.
constexpr char kTempOutputName[] = "VYSTUP.$$$";

// The fixed name of a file the run writes itself that the name reaches:
// TROB.LOG, and VYSTUP.$$$ in long-name mode; null for neither.
const char* RunsOwnNameReached(const HostTable& host, const Reached& reached, bool longNameMode);

// The command's target in long-name mode: its name as the script gave it,
// and as the long-name services take it. A name that holds a NUL byte cannot
// be handed to the services whole, so its rename fails.
struct OutputTarget {
  PathStr name;  // empty in normal mode, where the output is the target
  CName hostName;
  bool whole = true;
};

// The command's output: opened by OpenOutput, written by the items and the
// buffers, closed by FinishOutput. Its owner keeps it in static storage.
struct CommandOutput {
  ByteFile file;
  PathStr name;  // the name it was created under; the name in every message about it
  OutputTarget target;
  OutputBuffer buffer;  // a template's expansion, collected; the raw copy's blocks
};

// Creates the output, in long-name mode as the temporary output; false after
// the open-failure line, the command skipped.
bool OpenOutput(IoState& io, CommandOutput& output, const PathStr& target, bool longNameMode, RunLog& log);

// A literal is a block of its own, written at once or gathered.
void WriteLiteral(IoState& io, CommandOutput& output, const PathStr& text, RunLog& log);

// Writes the blocks that gathered, logs each literal among them whose write
// failed and marks the run's error for a failed template block. Called
// before anything else that the gathered writes could be told apart by: a
// source's open (the source may be the output itself), a message, a reading
// of the script, the close.
void FlushGathered(IoState& io, CommandOutput& output, RunLog& log);

// Closes the output, moves it to its target in long-name mode, logs the
// completion line and prints the progress dot. In long-name mode an output
// that a write or the close left incomplete is removed instead, and its
// target stays as it was; so is one that is to be dropped.
// With keepUnchanged, an output that holds what its target holds, byte for
// byte, is removed as well, and the target left as it is, its time too: the
// log and the console say the same as when it is replaced.
void FinishOutput(IoState& io, CommandOutput& output, bool drop, bool keepUnchanged, RunLog& log);

// Notes a failed close of a source in the log: a note with a leading blank,
// no error.
void NoteCloseFailure(IoState& io, const PathStr& name, RunLog& log);

