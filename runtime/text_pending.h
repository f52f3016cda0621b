#pragma once
// PENDING: stand-ins for routines of the text library (Czech upper case, number and date
// texts) that land with the library itself. Each call site includes this header; at the merge
// the include becomes the library's header and this file goes.
#include <string>

std::string UpperCz(const std::string& text);
int StrToInt0(const std::string& text);
std::string IntToStrW(long long value, int width);   // right-aligned in width characters
std::string ZeroPadded(long long value, int digits); // the picture "@@@@" of that many digits
std::string TrimRightBlanks(const std::string& text);
