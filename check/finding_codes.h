// The stable name of every kind of finding and note, for the tools that read
// the findings as data (an editor's diagnostics): the text may change with
// the language or a better wording, the code does not.
#pragma once

#include <cstdint>

enum class FindingCode : uint8_t {
  // The script file and the run's own files.
  kCannotOpenScript,
  kCannotReadScript,
  kScriptNameHasSpace,
  kScriptNotAFile,
  kLfLineEnd,
  kByteOrderMark,
  kCurrentDirClosed,
  kLogBlocked,
  kTempBlocked,
  kOpenBlock,
  // Lines and commands.
  kLineTooLong,
  kHashComment,
  kInvalidCommand,
  kTrailingComma,
  kMissingItemComma,
  kPercentInLiteral,
  kOpenLiteral,
  kLiteralRanOn,
  kOpenQuote,
  kControlCharacter,
  // Parameters.
  kOpenValue,
  kPercentInValue,
  kOpenList,
  kMissingParameterComma,
  kNameCut,
  kValueCut,
  kTooManyFlags,
  kTooManyValues,
  kValueEndsWithSpace,
  kValueMissing,
  kValueGivenAsFlag,
  kFlagGivenAsValue,
  kUnusedFlag,
  kUnusedValue,
  kDuplicateValue,
  kValueSwallowsParameter,
  kFirstUse,
  // Templates, at their own lines.
  kMarkerNotClosed,
  kThenPartRunsOn,
  kMarkerInPart,
  kTwoOpeningParentheses,
  kMarkerNameCut,
  kTemplateEndsInMarker,
  // Targets.
  kEmptyTarget,
  kTargetIsScript,
  kTargetIsLog,
  kTargetIsTemp,
  kTargetOwnSource,
  kTargetIsDirectory,
  kTargetReadOnly,
  kTargetSpecial,
  kTargetPipe,
  kTargetDevice,
  kTargetBlockDevice,
  kTargetBackslash,
  kTargetOthers,
  kTargetEndsWithSlash,
  kTargetReadOnlyVolume,
  kTargetMarked,
  kTargetNoDirectory,
  kTargetOtherCase,
  kTargetFolderUnreadable,
  // Sources.
  kEmptySource,
  kSourceMissing,
  kSourceBackslash,
  kSourceBesideScript,
  kSourceOtherCase,
  kSourceFolderUnreadable,
  kSourceIsDirectory,
  kSourceReadOnly,
  kSourceIsLog,
  kSourceIsTemp,
  kSourcePipe,
  kSourceBlockDevice,
  kSourceUnreadable,
  kSourceNoReadRight,
  kSourceFolderClosed,
  kRawSourceHasMarker,
  kCount
};

// The code as a tool shows it: lower case, words joined by hyphens.
const char* FindingCodeName(FindingCode code);
