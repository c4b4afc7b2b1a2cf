// The current source item's file: resolved, opened, copied raw or expanded,
// closed.
#pragma once

#include "support/byte_file.h"
#include "support/log.h"
#include "support/text.h"

// Opened by OpenSource, read by the raw copy and the buffers, closed by
// CloseSource.
extern ByteFile SourceFile;
// The name the parser delivered; in long-name mode its short path once found.
extern PathStr SourceName;

// Opens the source under SourceName; false after its failure line.
bool OpenSource(RunLog& log);

struct OutputBuffer;

// Copies the source to the output block by block, through the storage of
// the buffer given (the output buffer's, which is empty between items).
void CopySource(OutputBuffer& block, RunLog& log);

void CloseSource(RunLog& log);

// Logs that the source could not be read or written whole; the raw copy and
// the expander both end with it.
void ReportCopyIncomplete(RunLog& log);
