// Plug-in result codes as the user sees them.
#pragma once

namespace core {

// The fixed Japanese text of a result code; static.
const char* ResultText(int code);

// A message box without owner: text as body, the code's text as caption,
// information icon, OK.
void ShowResult(int code, const char* text);

}  // namespace core
