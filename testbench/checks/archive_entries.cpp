// An archive's entries through the four GetFile modes, and the bytes judged.
#include "archive_entries.h"

#include <cstdio>

#include "entry_modes.h"
#include "entry_table.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "plugin_off.h"
#include "record_comparison.h"
#include "result_message.h"

namespace checks {
namespace {

// Runs the entries of an archive through the four GetFile modes and turns the outcome into
// findings. CheckArchiveEntries fetches an entry in the order of kModes; JudgeEntry then compares
// the fetches with the record and with each other, and adds to a Tally shared by all entries.
// Whether a -1 is a failure is known only after the last entry, so it is merely noted at first and
// settled in a second pass. A mode's index in kModes is also its index in the tallies and its bit
// in the masks.
struct Mode {
    unsigned flag;
    const char* name;
};
// File input first: the archive is mapped for the last two only.
constexpr Mode kModes[] = {
    {susie::kOutputMemory, "file input to memory"},
    {0, "file input to file"},
    {susie::kInputMemory | susie::kOutputMemory, "memory input to memory"},
    {susie::kInputMemory, "memory input to file"},
};
constexpr size_t kModeCount = sizeof kModes / sizeof kModes[0];
// Index of the first row with kInputMemory. The two fetch loops split here, so it has to follow
// any reordering of kModes.
constexpr size_t kFirstMemoryMode = 2;

std::string Hex32(uint32_t value) {
    // Ten characters and the NUL fit: 0x1a becomes 0x0000001a.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string NotImplementedText() {
    return std::to_string(susie::kNotImplemented) + " " + core::ResultText(susie::kNotImplemented);
}

// What became of one entry, for the verdict once every entry is done: a
// -1 counts against it only in a mode that worked for another entry.
struct EntryOutcome {
    std::string name;
    unsigned notImplemented = 0;  // bit i: mode i answered -1
    bool otherwiseAgrees = true;
};

struct Tally {
    size_t answered[kModeCount] = {};        // calls with any other result
    size_t notImplemented[kModeCount] = {};  // calls answered -1
    size_t withoutCrc = 0;                   // entries whose record gives CRC 0
    size_t inRecordFolders = 0;              // entries written below their records' folders
    std::string firstInRecordFolders;
};

// The four fetches of one record judged: what disagrees goes to findings.
void JudgeEntry(const susie::FileEntryRecord& record, const EntryFetch (&fetched)[kModeCount], EntryOutcome& outcome,
                Tally& tally, Findings& findings) {
    // Adds the finding and clears otherwiseAgrees together, so an entry with a finding is not
    // counted as agreeing. The loop goes on afterwards, and one entry can yield several findings.
    auto fail = [&](const std::string& detail) {
        findings.push_back({"GetFile " + outcome.name, false, detail});
        outcome.otherwiseAgrees = false;
    };
    const EntryFetch* first = nullptr;
    const char* firstMode = nullptr;
    bool crcNotGiven = false, inRecordFolders = false;
    for (size_t i = 0; i < kModeCount; ++i) {
        const EntryFetch& fetch = fetched[i];
        const std::string mode = kModes[i].name;
        // The problem is tested as well as the code, because a fetch given up before the call, for
        // want of an image for example, has no code from the plug-in.
        if (fetch.problem == EntryFetch::kCallFailed && fetch.result == susie::kNotImplemented) {
            outcome.notImplemented |= 1u << i;
            ++tally.notImplemented[i];
            continue;
        }
        // Reached for any outcome but -1, failures included; one such entry keeps the mode off the
        // unsupported list.
        ++tally.answered[i];
        if (!fetch.Ok()) {
            fail(mode + ": " + ProblemText(fetch, record));
            continue;
        }
        // The file the plug-in wrote, by the name it gave it: a host looks
        // for it under the record's name.
        if (!(kModes[i].flag & susie::kOutputMemory)) {
            // FetchEntry reports any number of files other than one as a problem, so there is
            // exactly one name here.
            const std::string& written = fetch.written.front();
            switch (PlaceOfWrittenFile(record, written)) {
            case WrittenPlace::kFileName: break;
            case WrittenPlace::kRecordPath:
                if (tally.firstInRecordFolders.empty()) tally.firstInRecordFolders = written;
                inRecordFolders = true;
                break;
            case WrittenPlace::kOtherName: fail(mode + ": wrote " + written + ", the record names " + outcome.name); break;
            }
        }
        const uint32_t crc = Crc32(fetch.bytes);
        // A wrong size hides the CRC check, which could only fail as well. Memory output is cut to
        // the record's size by FetchEntry, so this branch concerns file output.
        if (fetch.bytes.size() != record.filesize) {
            fail(mode + ": " + std::to_string(fetch.bytes.size()) + " bytes, the record says " +
                 std::to_string(record.filesize));
        } else if (record.crc == 0) {
            // Many plug-ins leave 0 where their format keeps no CRC.
            crcNotGiven = crcNotGiven || crc != 0;
        } else if (crc != record.crc) {
            fail(mode + ": CRC " + Hex32(crc) + ", the record says " + Hex32(record.crc));
        }
        // The first fetch that succeeded is the reference, not necessarily mode 0: if mode 0
        // fails, the later ones are compared with mode 1.
        if (!first) {
            first = &fetch;
            firstMode = kModes[i].name;
        } else if (fetch.bytes != first->bytes) {
            // Ends at the first unequal byte or at the shorter length: abcd against abXd gives 2,
            // and 90 bytes against the same 90 and 10 more gives 90.
            size_t at = 0;
            while (at < fetch.bytes.size() && at < first->bytes.size() && fetch.bytes[at] == first->bytes[at]) ++at;
            fail(mode + " differs from " + firstMode + " at byte " + std::to_string(at));
        }
    }
    // Counted once per entry, however many modes showed it.
    if (crcNotGiven) ++tally.withoutCrc;
    if (inRecordFolders) ++tally.inRecordFolders;
}

}  // namespace

void CheckArchiveEntries(const core::PluginModule& plugin, const std::string& path,
                         const std::vector<susie::FileEntryRecord>& records, Findings& findings) {
    Tally tally;
    std::vector<EntryOutcome> outcomes;
    for (const susie::FileEntryRecord& record : records) {
        if (core::FieldText(record.filename).empty()) continue;  // a folder record
        EntryOutcome outcome;
        outcome.name = core::RecordName(record);
        const size_t mark = findings.size();
        const std::string check = "GetFile " + outcome.name;
        EntryFetch fetched[kModeCount];
        ArchiveInputs inputs{path, nullptr, 0};
        for (size_t i = 0; i < kFirstMemoryMode; ++i) {
            fetched[i] = FetchEntry(plugin, inputs, record, kModes[i].flag);
            // Leaves without the summary, and the -1 answers noted so far stay unjudged.
            if (WentOff(plugin, findings, mark, check, kModes[i].name)) return;
        }
        {
            // The mapping ends with this block, before the next entry's file-input calls. The
            // fetches hold copies of the bytes, so they can be judged after it is gone.
            core::MappedFile image;
            // If mapping fails, image stays null and FetchEntry reports kNoImage for both memory
            // modes without calling the plug-in.
            if (image.OpenImage(path.c_str())) {
                inputs.image = image.Data();
                inputs.imageSize = image.Length();
            }
            for (size_t i = kFirstMemoryMode; i < kModeCount; ++i) {
                fetched[i] = FetchEntry(plugin, inputs, record, kModes[i].flag);
                if (WentOff(plugin, findings, mark, check, kModes[i].name)) return;
            }
        }
        JudgeEntry(record, fetched, outcome, tally, findings);
        outcomes.push_back(std::move(outcome));
    }

    // A mode is not supported when every entry got -1 in it; a -1 where the
    // mode worked for another entry is a failure of that entry.
    unsigned unsupported = 0;
    std::vector<std::string> unsupportedNames;
    for (size_t i = 0; i < kModeCount; ++i) {
        // A mode that was not called at all, as when the table holds only folders, has both counts
        // at 0 and is not called unsupported.
        if (tally.answered[i] != 0 || tally.notImplemented[i] == 0) continue;
        unsupported |= 1u << i;
        unsupportedNames.push_back(kModes[i].name);
        Finding finding{std::string("GetFile ") + kModes[i].name, true, "not supported: " + NotImplementedText()};
        finding.supported = false;
        findings.push_back(finding);
    }
    size_t agreed = 0;
    for (EntryOutcome& outcome : outcomes) {
        for (size_t i = 0; i < kModeCount; ++i) {
            // Leaves the -1 answers in modes that worked elsewhere: with bits 1100 for the entry
            // and 1000 unsupported, 0100 remains and gives one finding.
            if ((outcome.notImplemented & ~unsupported) & (1u << i)) {
                findings.push_back({"GetFile " + outcome.name, false,
                                    std::string(kModes[i].name) + ": " + NotImplementedText() +
                                        ", though the mode works for other entries"});
                outcome.otherwiseAgrees = false;
            }
        }
        if (outcome.otherwiseAgrees) ++agreed;
    }

    // With four modes the full mask is (1 << 4) - 1 = 15.
    const bool noMode = unsupported == (1u << kModeCount) - 1;
    std::string summary;
    if (noMode) {
        summary = "no mode of GetFile is implemented";
    } else {
        summary = std::to_string(agreed) + " of " + std::to_string(outcomes.size()) + " entries agree in ";
        if (unsupported == 0) {
            summary += "all four modes";
        } else {
            summary += "the modes the plug-in implements; not supported:";
            for (size_t i = 0; i < unsupportedNames.size(); ++i) summary += (i ? ", " : " ") + unsupportedNames[i];
        }
    }
    if (tally.withoutCrc) {
        summary += "\n" + std::to_string(tally.withoutCrc) + (tally.withoutCrc == 1 ? " record gives" : " records give") +
                   " no CRC (0): the bytes are compared across the modes and with the size only";
    }
    if (tally.inRecordFolders) {
        summary += "\nwritten in the records' folders below the folder given: " +
                   std::to_string(tally.inRecordFolders) + " (the first: " + tally.firstInRecordFolders + ")";
    }
    // noMode has to be tested separately: when every call gave -1, no entry has a finding against
    // it and all would count as agreed. Without any entries, 0 of 0 agree and the check passes.
    findings.push_back({"GetFile four modes", !noMode && agreed == outcomes.size(), summary});
}

}  // namespace checks
