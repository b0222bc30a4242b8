// Copies of archive entries in the work folder: the file a nested archive
// is listed from, and the file an entry is handed to the system's program
// as. Each copy is written into a folder of its own, made for it
// (workFolder + "~N\" + the entry's file name), so that a copy keeps the
// entry's name (for the title, and for the program the system picks) and
// never replaces another file: not the archive being shown, not the one
// Backspace goes back to, not a copy another program still has open.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

class WorkCopies {
public:
    WorkCopies() = default;
    // Removes every copy still kept.
    ~WorkCopies() { RemoveAll(); }
    WorkCopies(const WorkCopies&) = delete;
    WorkCopies& operator=(const WorkCopies&) = delete;

    // Writes size bytes to a new file fileName (a plain name, see
    // core::IsPlainFileName) in a new folder below workFolder (which ends with a
    // backslash), with the temporary-file attribute. The copy's path, or
    // empty when it could not be written in full (nothing is left then).
    std::string Make(const char* workFolder, std::string_view fileName, const void* bytes, DWORD size);
    // Deletes a copy made here with its folder and whatever another program
    // put beside it (a link there goes as a link); one that is held open
    // stays.
    void Remove(const std::string& path);
    // Removes every copy but those named in kept.
    void RemoveAllBut(std::initializer_list<std::string_view> kept);
    void RemoveAll() { RemoveAllBut({}); }

    // Paths of the copies kept, oldest first.
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    unsigned next_ = 1;
};

}  // namespace browser
