// The files one drag of archive entries writes for its receiver. They go
// into a folder of the drag's own in the work folder, made at the first
// file, so that no drag's file replaces another's and every entry keeps
// its own name: two entries of one name (from different folders of the
// archive) become "name.ext" and "name (2).ext". The entries are written
// by the extraction's own writer, with its checks: a file name that is not
// a plain name is left out, as is a folder record (no file name), and a
// block smaller than the record says is a failure of that entry. When the
// object goes it deletes the files it wrote and then its folder, and
// nothing else, whatever the receiver did or said with them.
#pragma once

#include <string>
#include <vector>

#include "entry_writer.h"

namespace operations {

class DragFiles {
public:
    // workFolder ends with its separator.
    explicit DragFiles(std::string workFolder) : workFolder_(std::move(workFolder)) {}
    ~DragFiles();
    DragFiles(const DragFiles&) = delete;
    DragFiles& operator=(const DragFiles&) = delete;

    // Writes the record's entry under its file name, numbered when this
    // drag has a file of that name already. False when the entry is left
    // out or fails.
    bool Write(const ArchiveSource& source, const susie::FileEntryRecord& record);

    // The files written, in the order written.
    const std::vector<std::string>& Paths() const { return paths_; }
    // The drag's folder, with its separator; empty before the first file.
    const std::string& Folder() const { return folder_; }

private:
    bool MakeFolder();
    // The first of name, "stem (2).ext", "stem (3).ext"... that is no file
    // of this drag, joined to the folder; false when none fits.
    bool FreePath(const std::string& name, std::string& path) const;

    std::string workFolder_;
    std::string folder_;
    std::vector<std::string> paths_;
};

}  // namespace operations
