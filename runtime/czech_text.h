#pragma once
// Code pages and Czech collation. The program's texts are code page 1250; older data files and
// imports come in the Kamenický code or code page 852, the public register answers in UTF-8,
// and matrix printers want Kamenický, 852 or plain ASCII. All converters work byte by byte and
// keep the length of the text, except Utf8ToWin, which reads byte pairs.
#include <string>
#include <string_view>

std::string StripAccents(std::string_view s);    // Czech accented letters to plain ASCII
// UTF-8 Czech letters to code page 1250; any other pair led by C3, C4 or C5 (Ď, Ť and Ň among
// them) becomes one blank, as the register answers have always been read.
std::string Utf8ToWin(std::string_view s);
std::string KamenickyToWin(std::string_view s);  // line drawing becomes "|", "-" or blanks
// Not the exact inverse: í goes to a plain i and ó to the byte 93, as the suite's files have it.
std::string WinToKamenicky(std::string_view s);
std::string Latin2ToWin(std::string_view s);     // code page 852 Czech letters, Ů excepted
std::string MapUpperHalf(std::string_view s);    // code page 852 for printers, blanks for the rest

// A key of the same length whose byte order is the Czech order of the texts: upper case before
// lower case before the accented forms, and CH a letter of its own after H. Only the first
// "CH", the first "Ch" and the first "ch" are marked.
std::string CzechSortKey(std::string_view s);
