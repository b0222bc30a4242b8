// File helpers the picture tests need beyond the shared test support.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Writes offset filler bytes, then bytes: a picture inside a larger file.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t offset = 0);
void WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes, size_t offset = 0);
// Names of the files and folders in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace codec_test
