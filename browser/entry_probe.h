// The icon and type name of an archive row: what the shell reports for a
// file (or, for a folder record, a folder) of the record's name, made in the
// work folder for the look-up and removed again.
//
// Creating, querying and deleting a probe file costs over a millisecond a
// row under Wine. A probe file that had to be created is empty, so the
// shell's answer for it depends on nothing but its extension (as written:
// an unregistered extension's type name keeps its letter case). EntryProbe
// therefore probes one name per extension for real and reuses the answer
// for the other names of that extension within one listing, and likewise
// for folders. A name that already exists in the work folder is probed for
// real every time, since its file is not empty.
//
// Record names are outside input: only a plain single name
// (core::IsPlainFileName) is ever joined to the work folder, so a probe never
// creates or deletes anything outside it, and a probe deletes only a file
// or folder that it created itself.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "susie_plugin.h"

namespace browser {

struct ProbeResult {
    int icon = -1;                   // index in the system small-icon list, -1 for none
    std::string typeName = "ファイル";  // the shell's type name, or "ファイル"
};

// One probe with a file or folder of its own.
struct ProbeOutcome {
    ProbeResult result;
    // The file or folder was made by the probe, so it was empty, and the
    // shell answered: the answer holds for any new name of its kind.
    bool fresh = false;
};

// The probe of one record, without a cache: the file workFolder + filename
// is opened, created empty when missing, asked about and deleted if it was
// created; for an empty filename and a one-level path the folder
// workFolder + path is created, asked about and removed. Anything that
// fails keeps the defaults. workFolder ends with a backslash.
ProbeResult ProbeRecord(const char* workFolder, const susie::FileEntryRecord& record);

// The probe for all the rows of one listing.
class EntryProbe {
public:
    // Takes note of the names the work folder holds now.
    explicit EntryProbe(const char* workFolder);

    // The icon and type name for record; the reference is valid until the
    // next call.
    const ProbeResult& Probe(const susie::FileEntryRecord& record);

    // How many records were probed with a file or folder of their own (for
    // the tests).
    int RealProbes() const { return realProbes_; }

private:
    ProbeOutcome RealFile(std::string_view fileName);
    ProbeOutcome RealFolder(std::string_view folderName);
    bool Exists(std::string_view name) const;

    std::string folder_;
    std::unordered_set<std::string> existing_;  // lower-cased long and short names
    std::unordered_map<std::string, ProbeResult> byExtension_;  // as written, "" for none
    ProbeResult newFolder_;
    bool haveNewFolder_ = false;
    ProbeResult last_;
    int realProbes_ = 0;
};

}  // namespace browser
