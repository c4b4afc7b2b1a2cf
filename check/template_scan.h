// The markers of a template as the expander meets them, read through without
// writing anything: the script checker's view of a template.
#pragma once

#include "support/byte_file.h"
#include "support/text.h"

// Told of every marker: its name, cut to 30 bytes and trimmed as the expander
// takes it, whether it is conditional, and whether its name was cut.
using MarkerSeen = void (*)(const ShortName& name, bool conditional, bool cut);

enum class TemplateEnd { kWhole, kInMarker, kReadFailed };

// Reads the open source to its end.
TemplateEnd ScanTemplate(ByteFile& source, MarkerSeen seen);
