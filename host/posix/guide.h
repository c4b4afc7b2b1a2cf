// Where the guide is for the program that runs.
#pragma once

// The folder guideFromBin leads to from the program's own where the guide
// is there, the source tree that the file kPosixSourceTreeFile beside a
// program in its build tree names, else the configured one.
constexpr char kPosixSourceTreeFile[] = "pelmoran-source-tree";
const char* PosixGuideFolder(const char* guideFromBin, const char* configured);
