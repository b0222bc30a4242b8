// One entry fetched by GetFile in each of its four modes (file or memory
// input, memory or file output), the bytes compared across the modes and
// with the record's size and CRC-32.
#pragma once

#include <string>

#include "archive_comparison.h"
#include "finding.h"
#include "plugin_module.h"
#include "susie_plugin.h"

namespace checks {

// The archive both ways: its path, and its memory image (may be empty when
// the file could not be mapped; the memory modes then fail).
struct ArchiveInputs {
    std::string path;
    const char* image = nullptr;
    uint32_t imageSize = 0;
};

// Adds to findings what disagrees for this record; true when all four
// modes gave the same bytes, of the record's size and CRC.
bool CheckEntryModes(const core::PluginModule& plugin, const ArchiveInputs& inputs,
                     const susie::FileEntryRecord& record, Findings& findings);

// CRC-32 as ZIP and the Susie records use it.
uint32_t Crc32(const std::string& bytes);

}  // namespace checks
