#pragma once

#include <windows.h>

#include <string>

namespace core {

// The system's text for an error with its number, "指定されたファイルが
// 見つかりません。 (エラー 2)"; only the number when the system has no text.
std::string SystemErrorText(DWORD error);

}  // namespace core
