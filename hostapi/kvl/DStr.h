#pragma once
#include <string>

namespace kvl {
namespace DStr {
// Leading decimal number of the text, like C atoi, but 0 for empty text or text that is not a number and
// never undefined behaviour on overflow (clamped to the int range).
int atoi(const std::string& strText);
} // namespace DStr
} // namespace kvl
