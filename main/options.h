// The options the POSIX and Windows programs answer before a run, as the
// first word of the command line: --help (or -h), --version, --check, and
// --batch and --strict, which run the script and end the process.
// Every other word is a script's name, so a script whose name begins with
// "-" is named as ./-name. The DOS program has none.
#pragma once

// The exit status of the option the first word names, its texts written with
// lineEnd after each line, in the user's language; -1 when the first word is
// no option. docFolder says where TROB.TXT is; null for the program's folder.
int AnswerOption(const char* lineEnd, const char* docFolder);
