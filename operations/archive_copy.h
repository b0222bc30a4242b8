// A nested archive's bytes as a file of its own in the work folder, for as
// long as it is extracted: the archive plug-in reads it by name. Each copy
// gets a name that no other copy has (an entry named like the archive that
// holds it must not replace the outer copy), marked temporary, and is
// deleted when the holder goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace operations {

class TemporaryArchiveCopy {
public:
    TemporaryArchiveCopy() = default;
    ~TemporaryArchiveCopy();
    TemporaryArchiveCopy(const TemporaryArchiveCopy&) = delete;
    TemporaryArchiveCopy& operator=(const TemporaryArchiveCopy&) = delete;

    // workFolder ends with "\". The copy keeps entryName's extension, which
    // some plug-ins look at. False when it cannot be written completely.
    bool Create(const char* workFolder, std::string_view entryName, const void* bytes, size_t size);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace operations
