// What each plug-in file answered when it was last asked, kept from one
// start to the next so that a start lists the plug-ins whose files are
// unchanged without loading them.
//
// One file, "plugins.cache" in the user's local application-data folder
// (Oskel\Tarnwick): read whole in one go as the program starts, whatever the
// number of plug-ins (the registry would cost a call or more per plug-in),
// kept on this machine (its paths mean nothing on another), and safe to
// lose: without it every plug-in is asked again. The file is outside input:
// a file that fails any check of its form counts as empty, and every record
// is held to the limits of what a plug-in may answer. It is replaced whole
// by a rename, so that another running copy reads the old file or the new
// one, never half of either.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "plugin_facts.h"

namespace core {

// The version of a plug-in file that the facts were read from.
struct FileStamp {
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // FILETIME as a number
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const WIN32_FIND_DATAA& found);
// False when the file cannot be found.
bool ReadStamp(const std::string& path, FileStamp* stamp);

class PluginCache {
public:
    // "…\Oskel\Tarnwick\plugins.cache" in the user's local application-data
    // folder; empty when the system names none.
    static std::string DefaultFile();

    // file: where the cache is read from and written to; empty for a cache
    // that lives in memory only.
    explicit PluginCache(std::string file = {}) : file_(std::move(file)) {}

    // Replaces what is held with the file's records; an unreadable or
    // damaged file leaves the cache empty.
    void Read();
    // Writes the records found or put since the last Read, when any of
    // them changed or others were left out; whether the file holds them.
    bool Write();
    // Forgets every record, and the file too.
    void Clear();

    // The facts of path as of that version of the file, or null.
    const PluginFacts* Find(const std::string& path, const FileStamp& stamp);
    void Put(const std::string& path, const FileStamp& stamp, const PluginFacts& facts);
    // The next Find of path finds nothing: the plug-in is asked afresh.
    void Forget(const std::string& path);

    const std::string& File() const { return file_; }
    size_t Count() const { return records_.size(); }

private:
    struct Record {
        FileStamp stamp;
        PluginFacts facts;
        bool used = false;
    };
    // Paths compared as the file system compares them, ignoring case.
    static std::string Key(const std::string& path);

    std::string file_;
    std::map<std::string, Record> records_;
    bool changed_ = false;
};

// The file's form, for its readers and tests: the records as bytes, and
// back. Parse is false, with records left empty, for bytes that are not
// exactly such a file.
struct CachedPlugin {
    std::string path;
    FileStamp stamp;
    PluginFacts facts;
};
std::string FormatPluginCache(const std::vector<CachedPlugin>& records);
bool ParsePluginCache(const std::string& bytes, std::vector<CachedPlugin>* records);

}  // namespace core
