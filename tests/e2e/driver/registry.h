// The registry values the program keeps under the current user. The test
// prefix is the tests' own, so a test may clear them before it starts the
// program and read what the program wrote when it has ended.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The maker's key, which holds the program's keys and the codec library's.
inline constexpr char kMakerKey[] = "Software\\Oskel";
inline constexpr char kProgramKey[] = "Software\\Oskel\\Tarnwick";
inline constexpr char kConfigKey[] = "Software\\Oskel\\Tarnwick\\Config";
inline constexpr char kRecentFilesKey[] = "Software\\Oskel\\Tarnwick\\Recent Document List";
inline constexpr char kRecentFoldersKey[] = "Software\\Oskel\\Tarnwick\\RecentFolderList";

// Deletes the maker's key with all below it, and the program's plug-in
// cache in the user's local application-data folder: the state of a first
// run.
void ClearProgramRegistry();
// Where the program keeps its plug-in cache.
std::string PluginCacheFile();

bool KeyExists(const char* key);

std::optional<DWORD> ReadDword(const char* key, const char* name);
std::optional<std::string> ReadString(const char* key, const char* name);
void WriteDword(const char* key, const char* name, DWORD value);
void WriteString(const char* key, const char* name, const std::string& value);

// A recent list as the program keeps it: "DocumentCount" is its maximum,
// "Document1", "Document2"... its entries, the newest first. Reading stops
// at the first value that is missing.
std::vector<std::string> ReadRecentList(const char* key);
void WriteRecentList(const char* key, DWORD maximum, const std::vector<std::string>& newestFirst);

// The order in which the program asks its plug-ins, by file name, as its
// plug-in list keeps it; plug-ins not named come after them.
void WritePluginOrder(const std::vector<std::string>& fileNames);

}  // namespace e2e
