// A registry key with all below it as text, to compare what a test left
// with what was there before it: one entry per key, its path below the
// root, holding its values (name, type and bytes) in the order the
// registry gives them.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace testing_support {

using RegistryTree = std::map<std::wstring, std::wstring>;

// Empty when the key does not exist.
RegistryTree ReadRegistryTree(HKEY root, const std::wstring& key);

// The keys that differ between two trees, one per line, for a failure
// message ("+" only in after, "-" only in before, "~" values differ).
std::string RegistryTreeDifference(const RegistryTree& before, const RegistryTree& after);

}  // namespace testing_support
