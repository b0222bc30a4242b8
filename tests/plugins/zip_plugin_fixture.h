// The ZIP plug-in's tests' fixture: the plug-in of this build's kind and an
// archive saved in a temporary folder, with the calls a host makes on them,
// through the narrow exports and the wide-character ones.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "plugin_test_support.h"
#include "susie_plugin.h"
#include "test_support.h"
#include "zip_writer.h"

namespace ziptest {

using testing_support::ReadFile;
using testing_support::TempFolder;

enum class Input { kFile, kMemory };
enum class Output { kMemory, kFolder };

inline std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Text in codePage (the tests' narrow literals are code page 932) as UTF-16.
inline std::wstring Wide(const std::string& text, UINT codePage = 932) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

inline std::wstring Wide(const char8_t* utf8) {
    return Wide(Utf8(utf8), CP_UTF8);
}

template <size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}
template <size_t N>
std::wstring Field(const WCHAR (&field)[N]) {
    return std::wstring(field, wcsnlen(field, N));
}
template <typename Record>
std::string Method(const Record& record) {
    return std::string(reinterpret_cast<const char*>(record.method),
                       strnlen(reinterpret_cast<const char*>(record.method), 8));
}

inline const std::string kText = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Tarnwick lists and unpacks archives. " + std::to_string(i) + "\n";
    return text;
}();

// The plug-in and an archive saved in a temporary folder, with the calls a
// host makes on them. File input names the archive by its narrow path, or
// by its UTF-16 path for the wide calls.
class ZipPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugin_.module, nullptr) << OfThisKind("axzip") << " not found beside the test program";
        ASSERT_NE(plugin_.getArchiveInfoW, nullptr) << "no wide-character exports";
    }

    void Use(std::string bytes) {
        bytes_ = std::move(bytes);
        offset_ = 0;
        temp_.Write("test.zip", bytes_);
    }

    // GetArchiveInfo's table, or GetArchiveInfoW's for wide records, as a
    // vector; result as the plug-in gave it.
    template <typename Record>
    int List(Input input, std::vector<Record>& records) const {
        records.clear();
        HLOCAL table = nullptr;
        const int result = ListInto(input, table, static_cast<const Record*>(nullptr));
        if (!table) return result;
        const size_t capacity = LocalSize(table) / sizeof(Record);
        const auto* record = static_cast<const Record*>(LocalLock(table));
        size_t i = 0;
        for (; i < capacity && record[i].method[0] != 0; ++i) records.push_back(record[i]);
        EXPECT_LT(i, capacity) << "the table has no closing record";
        LocalUnlock(table);
        LocalFree(table);
        return result;
    }

    template <typename Record = susie::FileEntryRecord>
    std::vector<Record> ListOk(Input input) const {
        std::vector<Record> records;
        EXPECT_EQ(List(input, records), susie::kSuccess);
        return records;
    }
    std::vector<susie::FileEntryRecordW> ListOkW(Input input) const { return ListOk<susie::FileEntryRecordW>(input); }

    // GetFile (GetFileW when wide) with output to memory; the bytes land in out.
    int GetToMemory(Input input, uintptr_t position, std::string& out, susie::ProgressCallback progress = nullptr,
                    bool wide = false) const {
        out.clear();
        HLOCAL handle = nullptr;
        const int result =
            wide ? CallW(input, position, reinterpret_cast<LPWSTR>(&handle), susie::kOutputMemory, progress)
                 : Call(input, position, reinterpret_cast<LPSTR>(&handle), susie::kOutputMemory, progress);
        if (handle) {
            out.assign(static_cast<const char*>(LocalLock(handle)), LocalSize(handle));
            LocalUnlock(handle);
            LocalFree(handle);
        }
        if (result != susie::kSuccess) {
            EXPECT_EQ(handle, nullptr);
        }
        return result;
    }
    int GetToMemoryW(Input input, uintptr_t position, std::string& out) const {
        return GetToMemory(input, position, out, nullptr, true);
    }

    int GetToFolder(Input input, uintptr_t position, const std::string& folder,
                    susie::ProgressCallback progress = nullptr) const {
        std::string dest = folder;
        return Call(input, position, dest.data(), 0, progress);
    }
    int GetToFolderW(Input input, uintptr_t position, const std::wstring& folder) const {
        std::wstring dest = folder;
        return CallW(input, position, dest.data(), 0, nullptr);
    }

    const ArchivePlugin& plugin_ = ArchivePlugin::Load(OfThisKind("axzip"));
    TempFolder temp_;
    std::string archive_ = temp_ / "test.zip";
    std::wstring archiveW_ = Wide(archive_, CP_ACP);
    std::string bytes_;
    LONG_PTR offset_ = 0;

private:
    int ListInto(Input input, HLOCAL& table, const susie::FileEntryRecord*) const {
        return input == Input::kFile ? plugin_.getArchiveInfo(archive_.c_str(), offset_, 0, &table)
                                     : plugin_.getArchiveInfo(bytes_.data(), Size(), susie::kInputMemory, &table);
    }
    int ListInto(Input input, HLOCAL& table, const susie::FileEntryRecordW*) const {
        return input == Input::kFile
                   ? plugin_.getArchiveInfoW(archiveW_.c_str(), offset_, 0, &table)
                   : plugin_.getArchiveInfoW(reinterpret_cast<LPCWSTR>(bytes_.data()), Size(), susie::kInputMemory,
                                             &table);
    }
    LONG_PTR Size() const { return static_cast<LONG_PTR>(bytes_.size()); }

    // File input names the archive and the entry's position in it; memory
    // input starts at the entry's position in the image.
    int Call(Input input, uintptr_t position, LPSTR dest, unsigned flag, susie::ProgressCallback progress) const {
        if (input == Input::kFile)
            return plugin_.getFile(archive_.c_str(), static_cast<LONG_PTR>(position), dest, flag, progress, 0);
        if (position > bytes_.size()) return -100;
        return plugin_.getFile(bytes_.data() + position, static_cast<LONG_PTR>(bytes_.size() - position), dest,
                               flag | susie::kInputMemory, progress, 0);
    }
    int CallW(Input input, uintptr_t position, LPWSTR dest, unsigned flag, susie::ProgressCallback progress) const {
        if (input == Input::kFile)
            return plugin_.getFileW(archiveW_.c_str(), static_cast<LONG_PTR>(position), dest, flag, progress, 0);
        if (position > bytes_.size()) return -100;
        return plugin_.getFileW(reinterpret_cast<LPCWSTR>(bytes_.data() + position),
                                static_cast<LONG_PTR>(bytes_.size() - position), dest, flag | susie::kInputMemory,
                                progress, 0);
    }
};

}  // namespace ziptest
