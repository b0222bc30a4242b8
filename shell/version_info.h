// The string values of a module's version resource, for its first
// language and code page.
#pragma once

#include <string>
#include <vector>

namespace shell {

class VersionInfo {
public:
    // Reads the version resource of the file; IsValid() tells whether it
    // could be read and has a translation.
    explicit VersionInfo(const char* path);
    bool IsValid() const { return !prefix_.empty(); }
    // "StringFileInfo\llllcccc\" for the first translation.
    const std::string& Prefix() const { return prefix_; }
    // A value of the string table; empty when it is not there.
    std::string Value(const char* name) const;

private:
    std::vector<char> data_;
    std::string prefix_;
};

}  // namespace shell
