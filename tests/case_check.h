// Laying out an end-to-end case and checking what a run left behind; shared
// by the runner of the POSIX programs and the one under DOSBox.
#pragma once

#include <map>
#include <string>

#include "tests/case_file.h"

// The case's files, directories and FIFOs, in a fresh directory.
void LayOutCase(const Case& c, const std::string& dir);

// The exit status, the console bytes, and every file in the directory: the
// expected ones byte for byte, the absent ones gone, the inputs unchanged,
// nothing else. Removes the directory when everything held.
void CheckCase(const Case& c, const std::string& dir, const std::map<std::string, std::string>& before,
               int status, const std::string& console);

// Bytes shown so that a difference in a line end or a control byte is seen.
std::string Visible(const std::string& bytes);
