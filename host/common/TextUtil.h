#pragma once
#include <string>

namespace Common {

// Small text helpers shared by the host's parsers (settings file, HTTP headers, multipart streams).
// Plain functions: no locale is consulted, so results are the same whatever the process locale says.

// strText without leading and trailing spaces, tabs, CR and LF.
std::string Trim(const std::string& strText);
// ASCII letters lowered; other bytes (UTF-8 included) kept as they are.
std::string Lower(std::string strText);

} // namespace Common
