// The texts of the checker's findings, in both languages, for the check and
// the list of targets alike: the whole catalogue in one place, grouped by
// what a finding is about.
#pragma once

#include "support/language.h"

// The script as a whole.
constexpr UserText kCannotOpenScript = {"nepovedlo se otevrit skript", "cannot open the script"};
constexpr UserText kCannotReadScript = {"skript se nepovedlo docist", "cannot read the whole script"};
constexpr UserText kNameCutAtSpace = {
    "program deli prikazovy radek v mezerach, takze jmeno skriptu konci prvni mezerou; skript s mezerou ve jmene "
    "prejmenujte",
    "the tool splits its command line at spaces, so the script's name ends at the first space; rename a script "
    "whose name contains one"};
constexpr UserText kScriptNotAFile = {
    "skript neni obycejny soubor a kontrola ho cte dvakrat; ulozte ho nejdriv do souboru",
    "the script is not a regular file, and the check reads it twice; save it to a file first"};
constexpr UserText kLfLineEnd = {
    "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek",
    "the line ends with LF alone, not CR LF; the run will read the whole script as one line"};
constexpr UserText kByteOrderMark = {
    "skript zacina znackou BOM (UTF-8); ta se stane soucasti prvniho radku",
    "the script begins with a UTF-8 byte-order mark; the run will read it as part of the first line"};
constexpr UserText kOpenBlock = {
    "blok zacaty znakem { nikde nekonci; zbytek skriptu se nepouzije",
    "the block that begins with { has no closing }; the run will ignore the rest of the script"};
constexpr UserText kOwnBlockedBefore = {"soubor ", "the existing file "};
constexpr UserText kLogBlockedAfter = {" program nemuze vzit za svuj; beh pojede bez protokolu",
                                      " is not one the tool may replace; the run will keep no log"};
constexpr UserText kTempBlockedAfter = {" program nemuze vzit za svuj; zadny prikaz nic nezapise",
                                       " is not one the tool may replace; no command will write its output"};
constexpr UserText kCurrentDirClosed = {
    "v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG",
    "the current directory does not allow new files; the run will keep no log (TROB.LOG)"};
constexpr UserText kCurrentDirClosedLongNames = {
    "v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG a nezapise zadny vystup, "
    "protoze kazdy vznika nejdriv tam jako VYSTUP.$$$",
    "the current directory does not allow new files; the run will keep no log (TROB.LOG) and write no output, "
    "since each output is made there first as VYSTUP.$$$"};

// Lines and commands.
constexpr UserText kLineCut = {"radek je delsi nez 255 bajtu; zbytek se zahodi",
                              "the line is longer than 255 bytes; the run will ignore the rest"};
constexpr UserText kInvalidCommand = {"neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci",
                                     "invalid command (no = sign, or no closing quote); the run will skip the line"};
constexpr UserText kHashComment = {
    "radek zacina znakem #, ale komentar zacina znakem ;, takze se radek cte jako prikaz",
    "the line begins with #, but comments begin with ; so the line is read as a command"};
constexpr UserText kTrailingComma = {"radek konci carkou, ale dalsi radek s polozkami uz neni",
                                    "the line ends with a comma, but no line with more items follows"};
constexpr UserText kMissingCommaBefore = {"mezi polozkami chybi carka; misto ni se zahodi",
                                         "a comma is missing between items; the run will drop"};
// After the dropped byte, as ShownByte shows it.
constexpr UserText kDroppedInPlace = {"", " in its place"};
constexpr UserText kPercentInLiteral = {
    "text mezi znaky % konci u % uvnitr; zbytek jsou dalsi polozky",
    "the literal ends at the % inside it; the run will read the rest as more items"};
constexpr UserText kOpenLiteral = {"text mezi znaky % nema koncovy znak %; bere zbytek radku",
                                  "the literal has no closing %; it runs to the end of the line"};
constexpr UserText kLiteralRanOn = {"text mezi znaky % asi nema koncovy znak %; pokracuje pres carku az k dalsimu %",
                                   "the literal seems to lack its closing %; it runs past the comma to the next %"};
constexpr UserText kOpenValueBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kOpenValueAfter = {" nema koncovy znak %; bere zbytek radku",
                                     " has no closing %; it runs to the end of the line"};
constexpr UserText kOpenList = {"seznam parametru nema koncovou zavorku; konci s radkem",
                               "the parameter list has no closing parenthesis; it ends at the end of the line"};
constexpr UserText kLostParamCommaBefore = {"mezi parametry chybi carka; misto ni se zahodi",
                                           "a comma is missing between parameters; the run will drop"};
constexpr UserText kPercentInValueBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kPercentInValueAfter = {" konci u % uvnitr; zbytek jsou dalsi parametry",
                                          " ends at the % inside it; the run will read the rest as more parameters"};
constexpr UserText kNameCutBefore = {"jmeno parametru ", "the parameter name "};
constexpr UserText kNameCutAfter = {"... je delsi nez 30 bajtu; plati jen prvnich 30",
                                   "... is longer than 30 bytes; only the first 30 are used"};
constexpr UserText kValueCutBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kValueCutAfter = {" je delsi nez 251 bajtu; zbytek se zahodi",
                                    " is longer than 251 bytes; the run will drop the rest"};
constexpr UserText kExtraFlags = {"vic nez 30 priznaku; dalsi se nepouziji",
                                 "more than 30 flags; the run will ignore the rest"};
constexpr UserText kExtraValues = {"vic nez 30 hodnot; dalsi se nepouziji",
                                  "more than 30 values; the run will ignore the rest"};
constexpr UserText kBrokenQuoteBefore = {"jmeno ", "the quoted name "};
constexpr UserText kBrokenQuoteAfter = {" v uvozovkach nekonci uvozovkou", " has no closing quote"};
constexpr UserText kControlBefore = {"jmeno ", "the name "};
constexpr UserText kControlAfter = {" obsahuje ridici znak, treba tabulator",
                                   " contains a control character, such as a tab (shown as ^I)"};

// Targets.
constexpr UserText kEmptyTarget = {"prazdne jmeno ciloveho souboru; vystup zustane v souboru VYSTUP.$$$",
                                  "the target name is empty; the output will stay in the file VYSTUP.$$$"};
constexpr UserText kTargetBefore = {"cilovy soubor ", "the target "};
constexpr UserText kTargetIsScript = {" je sam skript; prepise se",
                                      " is the script itself; the run will overwrite the script"};
constexpr UserText kTargetIsLog = {" je protokol behu", " is the name of the run's log; choose another name"};
constexpr UserText kTargetIsTemp = {" je pomocny soubor behu",
                                    " is the name of the run's temporary file; choose another name"};
constexpr UserText kTargetIsDir = {" je adresar", " is a directory; the run cannot write it"};
constexpr UserText kTargetReadOnly = {" je jen pro cteni; prepsat nepujde",
                                      " is read-only; the run will not overwrite it"};
constexpr UserText kTargetSpecial = {" neni obycejny soubor; nahradit nepujde",
                                    " is not a regular file; the run will not replace it"};
constexpr UserText kTargetPipe = {" je roura nebo soket; beh na nem muze cekat",
                                 " is a pipe or a socket; the run may stop and wait there"};
constexpr UserText kTargetDevice = {" je zarizeni; vystup pujde do nej",
                                    " is a device; the output will go to the device, not to a file"};
constexpr UserText kTargetBlockDevice = {" je blokove zarizeni, treba disk",
                                        " is a block device, such as a disk; the run will not write to it"};
constexpr UserText kTargetOwnSource = {" je i zdrojem sveho prikazu; vnori se sam do sebe",
                                      " is also a source of its own command; the command will read its own output"};
constexpr UserText kTargetBackslash = {" ma zpetne lomitko; adresare se tu oddeluji znakem /",
                                      " contains a backslash; directories are separated by / on this system"};
constexpr UserText kTargetOthers = {
    " je cizi soubor nebo odkaz ve sdilenem adresari; beh ho necha byt",
    " is another user's file or link in a shared directory; the run will leave it alone"};
constexpr UserText kTargetFolderNamed = {" konci lomitkem, ktere oznacuje adresar; zapsat nepujde",
                                        " ends with /, which names a directory; the run cannot write it"};
constexpr UserText kTargetReadOnlyVolume = {" je na souborovem systemu jen pro cteni; otevrit ho pro zapis nepujde",
                                            " is on a read-only file system; the run cannot open it for writing"};
constexpr UserText kTargetReadOnlyVolumeLongNames = {
    " je na souborovem systemu jen pro cteni; vystup VYSTUP.$$$ na nej prejmenovat nepujde",
    " is on a read-only file system; the run cannot rename its output VYSTUP.$$$ to it"};
constexpr UserText kTargetMarked = {" je nemenny nebo jen pro pripisovani; otevrit ho pro zapis nepujde",
                                    " is immutable or append-only; the run cannot open it for writing"};
constexpr UserText kTargetMarkedLongNames = {
    " je nemenny nebo jen pro pripisovani; vystup VYSTUP.$$$ na nej prejmenovat nepujde",
    " is immutable or append-only; the run cannot rename its output VYSTUP.$$$ to it"};
constexpr UserText kNoDirBefore = {"adresar pro soubor ", "the directory of the file "};
constexpr UserText kNoDirAfter = {" neexistuje", " does not exist; the run cannot create the file"};
constexpr UserText kOtherCaseBefore = {"soubor ", "the file "};
constexpr UserText kTargetOtherCaseMiddle = {" neexistuje, je tu ale ", " does not exist, but there is "};
constexpr UserText kTargetOtherCaseAfter = {"; vznikne dalsi soubor", "; the run will create a second file"};
constexpr UserText kTargetFolderUnreadable = {
    " neexistuje a jeho adresar nejde precist; je-li tu jmeno lisici se jen velikosti pismen, vznikne dalsi soubor",
    " does not exist, and its directory cannot be read; if a file there differs from it in letter case alone, the "
    "run will create a second file"};

// Sources.
constexpr UserText kEmptySourceStdin = {"prazdne jmeno zdroje; cte se standardni vstup",
                                       "the source name is empty; the run will read standard input"};
constexpr UserText kEmptySource = {"prazdne jmeno zdroje; takovy soubor neni",
                                  "the source name is empty; the run will skip it"};
constexpr UserText kSourceBefore = {"zdroj ", "the source "};
constexpr UserText kSourceMissing = {" neexistuje", " does not exist"};
constexpr UserText kSourceBackslash = {" neexistuje; adresare se tu oddeluji znakem /",
                                      " does not exist; directories are separated by / on this system"};
constexpr UserText kSourceBesideScript = {
    " tu neni, je vedle skriptu; jmena plati v aktualnim adresari",
    " is not in the current directory but next to the script; names are read from the current directory"};
constexpr UserText kSourcePipe = {" je roura nebo soket; beh na nem muze cekat",
                                 " is a pipe or a socket; the run may stop and wait there"};
constexpr UserText kSourceBlockDevice = {" je blokove zarizeni, treba disk",
                                        " is a block device, such as a disk; the run will not read it"};
constexpr UserText kSourceOtherCaseMiddle = {" neexistuje, je tu ale ", " does not exist, but there is "};
constexpr UserText kSourceOtherCaseAfter = {"; na velikosti pismen zalezi", "; letter case matters"};
constexpr UserText kSourceFolderUnreadable = {
    " neexistuje a jeho adresar nejde precist, takze nejde najit jmeno lisici se jen velikosti pismen",
    " does not exist, and its directory cannot be read to find a name that differs in letter case alone"};
constexpr UserText kSourceIsDir = {" je adresar", " is a directory; the run will skip it"};
constexpr UserText kSourceReadOnly = {" je jen pro cteni; program ho neotevre",
                                     " is read-only; the run will not open it"};
constexpr UserText kSourceIsLog = {" je protokol behu", " is the name of the run's log; choose another name"};
constexpr UserText kSourceIsTemp = {" je pomocny soubor behu",
                                    " is the name of the run's temporary file; choose another name"};
constexpr UserText kSourceUnreadable = {" se nepovedlo precist", " cannot be read"};
constexpr UserText kSourceNoReadRight = {" nejde cist, chybi pravo ke cteni; beh ho preskoci",
                                        " cannot be read: permission denied; the run will skip it"};
constexpr UserText kSourceFolderClosed = {" je v adresari, ktery nejde prohledat; beh ho preskoci",
                                         " is in a directory that cannot be searched; the run will skip it"};
constexpr UserText kSourceHoldsMarkerMiddle = {" obsahuje znacku ", " contains the marker "};
constexpr UserText kSourceHoldsMarkerAfter = {
    ", ale nema seznam parametru, takze se zkopiruje beze zmeny; znacky vyplni az () za jmenem",
    " but has no parameter list, so it is copied unchanged; add () after its name to fill its markers"};

// A value that ends with a space: the space is part of it.
constexpr UserText kValueSpaceBefore = {"hodnota parametru ", "the value of parameter "};
constexpr UserText kValueSpaceAfter = {" konci mezerou; ta bude i ve vystupu",
                                      " ends with a space, which the output will contain"};
