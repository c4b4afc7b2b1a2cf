// The command's output file: created at the start of a command, written by
// its items, finished with the completion line and a progress dot.
#pragma once

#include "support/byte_file.h"
#include "support/log.h"
#include "support/text.h"

// The temporary name of every output in long-name mode.
constexpr char kTempOutputName[] = "VYSTUP.$$$";

// Opened by OpenOutput, written by the items and the buffers, closed by
// FinishOutput.
extern ByteFile OutputFile;
// The name the output was created under; the name in every message about it.
extern PathStr OutputName;

// Creates the output; false after the open-failure line, the command skipped.
bool OpenOutput(const PathStr& target, RunLog& log);

// A literal goes straight to the file, not through the output buffer.
void WriteLiteral(const PathStr& text, RunLog& log);

// Closes the output, moves it to its target in long-name mode, logs the
// completion line and prints the progress dot. In long-name mode an output
// that a write or the close left incomplete is removed instead, and its
// target stays as it was.
void FinishOutput(RunLog& log);

// Notes a failed close of a source in the log: a note with a leading blank,
// no error.
void NoteCloseFailure(const PathStr& name, RunLog& log);

// No output open, no name, no target; part of ResetRun.
void ResetOutput();
