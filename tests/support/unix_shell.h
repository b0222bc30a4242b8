// Reaching the Unix side from a test program under Wine: a folder's Unix
// path, and a shell command run there. For the tests that need the file
// system to behave as Windows alone cannot make it (a read-only folder, a
// full disk).
#pragma once

#include <string>

namespace testing_support {

// The Unix path of a Windows path; empty when not running under Wine.
std::string UnixPath(const std::string& path);

// Starts /bin/sh -c command. Wine does not wait for a Unix program to end:
// a caller waits for the command's effect.
bool RunUnix(const std::string& command);

}  // namespace testing_support
