// A fresh folder below the temporary folder, removed with its files when
// the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing backslash (code page 932).
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes offset filler bytes, then bytes: a picture inside a larger file.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t offset = 0);
bool FileExists(const std::string& path);

}  // namespace codec_test
