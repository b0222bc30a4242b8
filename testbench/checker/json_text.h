// Output of the checker: code page 932 texts as UTF-8, and JSON strings.
#pragma once

#include <string>
#include <string_view>

#include "mbcs.h"

namespace checker {

using core::Utf8;

// A JSON string literal, quotes included, of a code page 932 text.
std::string JsonString(std::string_view cp932);

// Writes UTF-8 bytes to standard output as they are.
void Print(const std::string& utf8);

}  // namespace checker
