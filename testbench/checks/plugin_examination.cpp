// The checker's "test": every call on one file, both modes, with the host's checks.
#include "plugin_examination.h"

#include <cstring>
#include <vector>

#include "archive_comparison.h"
#include "archive_entries.h"
#include "dib_header.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "plugin_info_check.h"
#include "plugin_off.h"
#include "result_message.h"
#include "skip_progress.h"
#include "unique_handle.h"
#include "wide_calls.h"

namespace checks {
namespace {

// Puts one file through the plug-in's calls and turns what comes back into findings. TestFile
// checks the information texts and IsSupported, lets the plug-in's type choose TestArchive or
// TestPicture, and ends with the wide calls. The steps share one Findings list, so its order is
// that of the calls. Around a call the list's length is kept as a mark; WentOff cuts the list back
// to it when the plug-in has gone off, and the examination stops there. What file input gives is
// the expected side against which memory input is compared.
std::string CodeText(int code) { return std::to_string(code) + " " + core::ResultText(code); }

// The file's first 2048 bytes, zeros where it ends.
std::vector<char> FileHeader(const std::string& path) {
    // The buffer is zeroed beforehand, so a short file needs no padding and the count from
    // ReadFile is not looked at. A file that cannot be opened leaves all zeros, and the plug-in is
    // still asked.
    std::vector<char> header(susie::kHeaderSize, '\0');
    // The handle closes on return, before the plug-in is called. Held longer, it would make a
    // plug-in fail that opens the file without sharing.
    base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD read = 0;
    if (file) ReadFile(file.get(), header.data(), static_cast<DWORD>(header.size()), &read, nullptr);
    return header;
}

void CheckIsSupported(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    std::vector<char> header = FileHeader(path);
    // Any nonzero answer counts as yes.
    bool accepted = plugin.IsSupported(path.c_str(), header.data()) != 0;
    findings.push_back({"IsSupported", accepted, accepted ? "accepted" : "not accepted"});
}

// ---- archives ----

// The finding of a comparison: its verdict, or the code that gave none;
// -1 is a call the plug-in does not implement.
void Judge(Findings& findings, const char* check, const Comparison& c, const char* actualLabel, bool fileInfo) {
    // This test comes before the general failure branch because -1 is also not kSuccess. The
    // finding keeps ok true, so AllOk does not fail over a call that is merely not implemented.
    if (c.result == susie::kNotImplemented) {
        Finding finding{check, true, "not supported: " + CodeText(c.result)};
        finding.supported = false;
        findings.push_back(finding);
    } else if (c.result != susie::kSuccess) {
        std::string detail = CodeText(c.result);
        // Some comparisons stop at a single entry; its name is added only when the comparison
        // recorded one.
        if (!c.failedEntry.empty()) detail += " for " + c.failedEntry;
        findings.push_back({check, false, detail});
    } else {
        std::string detail = VerdictText(c, "file input table", actualLabel);
        // The name forms are added only where the caller passes fileInfo, which are the two
        // GetFileInfo comparisons.
        if (fileInfo) detail += "\n" + NameFormsText(c);
        findings.push_back({check, c.Matches(), detail});
    }
}

// The records of a table, up to its end record or its block's end.
std::vector<susie::FileEntryRecord> TableRecords(HLOCAL table, bool& ended) {
    std::vector<susie::FileEntryRecord> records;
    ended = false;
    // The bound is the block's real size, not anything the plug-in says. With records of 428
    // bytes, a block of 1000 yields those at 0 and 428; the next would end at 1284, so the loop
    // stops with ended still false. A failed lock also leaves no records and ended false.
    const size_t blockSize = LocalSize(table);
    base::LocalLock<const char> bytes(table);
    for (size_t at = 0; bytes && at + sizeof(susie::FileEntryRecord) <= blockSize;
         at += sizeof(susie::FileEntryRecord)) {
        susie::FileEntryRecord record;
        // Copied out, so the records stay valid after the table is freed.
        std::memcpy(&record, bytes.get() + at, sizeof record);
        // An empty method marks the end record, which is not itself added.
        if (record.method[0] == 0) {
            ended = true;
            break;
        }
        records.push_back(record);
    }
    return records;
}

// The file-input calls first, then the memory-input ones with the archive
// mapped just for them: a plug-in may open the archive for its own calls
// with no sharing, and then fails while anyone holds it open.
void TestArchive(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    size_t mark = findings.size();
    HLOCAL received = nullptr;
    int result = plugin.GetArchiveInfo(path.c_str(), 0, 0, &received);
    // Owned at once, so the early returns below free the table too.
    base::UniqueLocal table(received);
    if (WentOff(plugin, findings, mark, "GetArchiveInfo file input")) return;
    // The table decides here, not the code. When a table came, the code is only shown in the
    // detail and the test goes on.
    if (!received) {
        findings.push_back({"GetArchiveInfo file input", false, "no table, " + CodeText(result)});
        return;
    }
    bool ended = false;
    const std::vector<susie::FileEntryRecord> records = TableRecords(table.get(), ended);
    // The records are copies, so the plug-in's block need not live through the calls that follow.
    table.reset();
    findings.push_back(
        {"GetArchiveInfo file input", true, std::to_string(records.size()) + " records, " + CodeText(result)});
    // A missing end record is a finding of its own; the records read up to the block's end are
    // still used below.
    if (!ended) findings.push_back({"table end", false, "no terminating record within the table's block"});
    for (size_t i = 0; i < records.size(); ++i) {
        if (const char* field = UnterminatedField(records[i])) {
            findings.push_back(
                {"record #" + std::to_string(i), false, std::string(field) + " has no NUL within its field"});
        }
    }

    // A fresh mark keeps the table's findings: if the plug-in goes off in GetFileInfo, only what
    // was found from here on is dropped.
    mark = findings.size();
    Judge(findings, "GetFileInfo file input",
          CompareFileInfo(plugin, {path.c_str(), 0, 0}, records.data(), records.size()), "GetFileInfo file input",
          true);
    if (WentOff(plugin, findings, mark, "GetFileInfo file input")) return;
    {
        // The inner block ends the mapping before CheckArchiveEntries runs, which is given the
        // path and not this image.
        core::MappedFile image;
        if (!image.OpenImage(path.c_str())) {
            findings.push_back({"memory image", false, "the file cannot be mapped"});
        } else {
            const PluginInput memoryInput{image.Data(), static_cast<long>(image.Length()), susie::kInputMemory};
            mark = findings.size();
            Judge(findings, "GetArchiveInfo file/memory",
                  CompareArchiveInfo(plugin, memoryInput, records.data(), records.size()), "memory input", false);
            if (WentOff(plugin, findings, mark, "GetArchiveInfo file/memory")) return;
            mark = findings.size();
            Judge(findings, "GetFileInfo memory input",
                  CompareFileInfo(plugin, memoryInput, records.data(), records.size()), "GetFileInfo memory input",
                  true);
            if (WentOff(plugin, findings, mark, "GetFileInfo memory input")) return;
        }
    }
    // Also reached when the file could not be mapped; that failure skips only the two memory
    // comparisons above.
    CheckArchiveEntries(plugin, path, records, findings);
}

// ---- pictures ----

// The picture information record's text, read within its block.
std::string InfoText(HLOCAL text, bool& terminated) {
    // No text at all counts as terminated, so a null handle gives an empty text and no complaint.
    terminated = true;
    if (!text) return {};
    const size_t size = LocalSize(text);
    base::LocalLock<const char> bytes(text);
    if (!bytes) return {};
    // The search stops at the block's end. A block of 16 bytes without a NUL gives n = 16, so
    // terminated becomes false and all 16 bytes are the text.
    const size_t n = strnlen(bytes.get(), size);
    terminated = n < size;
    return std::string(bytes.get(), n);
}

// Owns both blocks and frees them when it goes; the pictures of both modes must therefore live
// until they have been compared.
struct Picture {
    int result = susie::kSuccess;
    base::UniqueLocal info, bits;
};

// GetPicture and GetPreview take the same arguments, so one function serves both.
Picture Decode(const core::PluginModule& plugin, const PluginInput& input, bool preview) {
    Picture p;
    HLOCAL info = nullptr, bits = nullptr;
    p.result = preview ? plugin.GetPreview(input.buffer, input.length, input.flag, &info, &bits, core::SkipProgress, 0)
                       : plugin.GetPicture(input.buffer, input.length, input.flag, &info, &bits, core::SkipProgress, 0);
    // Taken over whatever the result was, so blocks left by a failing call are freed as well.
    p.info.reset(info);
    p.bits.reset(bits);
    return p;
}

// Whether the picture's header fits its blocks; the detail when not.
bool Consistent(const Picture& p, std::string& problem) {
    if (!p.info || !p.bits) {
        problem = "no header or no pixel block";
        return false;
    }
    base::LocalLock<const BITMAPINFO> header(p.info.get());
    base::LocalLock<const void> rows(p.bits.get());
    // The sizes come from LocalSize, not from the header, since the header's claims are what is
    // being tested.
    if (!header || !rows ||
        !base::IsConsistentDib(header.get(), LocalSize(p.info.get()), rows.get(), LocalSize(p.bits.get()))) {
        problem = "the header asks for more than its blocks hold, or is none GDI takes";
        return false;
    }
    return true;
}

// The first pixel at which the two pictures differ, as text; empty when
// they agree. Both are consistent.
std::string FirstPixelDifference(const Picture& a, const Picture& b) {
    base::LocalLock<const BITMAPINFO> ha(a.info.get()), hb(b.info.get());
    const BITMAPINFOHEADER& x = ha.get()->bmiHeader;
    const BITMAPINFOHEADER& y = hb.get()->bmiHeader;
    // Must come before the pixel loop, which uses the first picture's measures for both blocks.
    // The sign of the height counts: 480 and -480 differ, because the rows lie in opposite order.
    if (x.biWidth != y.biWidth || x.biHeight != y.biHeight || x.biBitCount != y.biBitCount) {
        return "headers differ: " + std::to_string(x.biWidth) + "x" + std::to_string(x.biHeight) + "x" +
               std::to_string(x.biBitCount) + " against " + std::to_string(y.biWidth) + "x" +
               std::to_string(y.biHeight) + "x" + std::to_string(y.biBitCount);
    }
    // Rows are padded to four bytes. Five pixels of 24 bits are 120 bits: the stride is 16 bytes,
    // used is 15, and the padding byte is not compared.
    const size_t stride = ((static_cast<size_t>(x.biWidth) * x.biBitCount + 31) / 32) * 4;
    // A negative height means rows stored top-down. It is widened before the sign is turned, as
    // the lowest 32-bit value has no positive counterpart.
    const size_t rows = static_cast<size_t>(x.biHeight < 0 ? -static_cast<int64_t>(x.biHeight) : x.biHeight);
    const size_t used = (static_cast<size_t>(x.biWidth) * x.biBitCount + 7) / 8;
    base::LocalLock<const unsigned char> pa(a.bits.get()), pb(b.bits.get());
    for (size_t row = 0; row < rows; ++row) {
        const unsigned char* ra = pa.get() + row * stride;
        const unsigned char* rb = pb.get() + row * stride;
        for (size_t i = 0; i < used; ++i) {
            if (ra[i] != rb[i]) {
                // Turns the byte back into a pixel: at 24 bits byte 7 gives 56 / 24 = 2; at 4 bits
                // byte 3 gives 6, the first of the two pixels it holds. Rows are counted as they
                // lie in memory.
                const size_t pixel = i * 8 / x.biBitCount;
                return "pixel (" + std::to_string(pixel) + ", row " + std::to_string(row) + ") differs";
            }
        }
    }
    return {};
}

// A finding of a call the plug-in answers -1 for with memory input.
void NotSupported(Findings& findings, const char* check) {
    Finding finding{check, true, "not supported: " + CodeText(susie::kNotImplemented)};
    finding.supported = false;
    findings.push_back(finding);
}

// As for archives, the file-input calls run while the file is not mapped,
// and the memory-input ones with the file mapped just for them.
void TestPicture(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    // The values index the arrays below, so 0 is file input and 1 is memory input throughout.
    enum { kFile, kMemory };
    const char* const infoChecks[] = {"GetPictureInfo file input", "GetPictureInfo memory input"};
    const char* const pictureChecks[] = {"GetPicture file input", "GetPicture memory input"};
    // GetPictureInfo both ways: the records (but their text handles) and
    // the texts must agree; GetPicture both ways, pixel by pixel.
    susie::PictureInfoRecord infos[2] = {};
    std::string texts[2];
    bool infoGood[2] = {false, false};
    Picture pictures[2];
    bool good[2] = {false, false};
    // False when the plug-in went off.
    auto both = [&](int k, const PluginInput& input) {
        size_t mark = findings.size();
        const int result = plugin.GetPictureInfo(input.buffer, input.length, input.flag, &infos[k]);
        bool terminated = true;
        texts[k] = InfoText(infos[k].hInfo, terminated);
        // The text has been copied, so the handle is freed and cleared before anything can return.
        // Cleared handles also let the records be compared by memcmp; two calls would otherwise
        // differ by their handles alone.
        if (infos[k].hInfo) LocalFree(infos[k].hInfo);
        infos[k].hInfo = nullptr;
        if (WentOff(plugin, findings, mark, infoChecks[k])) return false;
        // Only memory input may be answered with -1; for file input the same code is a failure.
        if (k == kMemory && result == susie::kNotImplemented) {
            NotSupported(findings, infoChecks[k]);
        } else {
            infoGood[k] = result == susie::kSuccess;
            findings.push_back({infoChecks[k], infoGood[k], CodeText(result)});
            if (!terminated) findings.push_back({infoChecks[k], false, "the text has no NUL within its block"});
        }

        mark = findings.size();
        pictures[k] = Decode(plugin, input, false);
        if (WentOff(plugin, findings, mark, pictureChecks[k])) return false;
        std::string problem;
        if (k == kMemory && pictures[k].result == susie::kNotImplemented) {
            NotSupported(findings, pictureChecks[k]);
        } else if (pictures[k].result != susie::kSuccess) {
            findings.push_back({pictureChecks[k], false, CodeText(pictures[k].result)});
        } else if (!Consistent(pictures[k], problem)) {
            findings.push_back({pictureChecks[k], false, problem});
        } else {
            // Set only after Consistent agreed, because FirstPixelDifference reads as many bytes
            // as the header asks for.
            good[k] = true;
            findings.push_back({pictureChecks[k], true, CodeText(susie::kSuccess)});
        }
        return true;
    };
    const PluginInput fileInput{path.c_str(), 0, 0};
    if (!both(kFile, fileInput)) return;
    {
        core::MappedFile image;
        if (!image.OpenImage(path.c_str())) {
            findings.push_back({"memory image", false, "the file cannot be mapped"});
        } else if (!both(kMemory, {image.Data(), static_cast<long>(image.Length()), susie::kInputMemory})) {
            return;
        }
    }
    // Compared only when both calls succeeded. A memory call that is not supported leaves its flag
    // false, so no mismatch is reported for it.
    if (infoGood[kFile] && infoGood[kMemory]) {
        bool same = std::memcmp(&infos[0], &infos[1], sizeof infos[0]) == 0 && texts[0] == texts[1];
        std::string detail = same ? "Match!" : "Not match!";
        if (!same) {
            auto show = [](const susie::PictureInfoRecord& r) {
                return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " + std::to_string(r.width) +
                       "x" + std::to_string(r.height) + " " + std::to_string(r.colorDepth) + " bit " +
                       std::to_string(r.x_density) + "/" + std::to_string(r.y_density);
            };
            detail += "\nfile input: " + show(infos[0]) + "\nmemory input: " + show(infos[1]);
            if (texts[0] != texts[1]) detail += "\ntexts differ";
        }
        findings.push_back({"GetPictureInfo file/memory", same, detail});
    }
    if (good[kFile] && good[kMemory]) {
        std::string difference = FirstPixelDifference(pictures[0], pictures[1]);
        findings.push_back({"GetPicture file/memory", difference.empty(),
                            difference.empty() ? "Match!" : "Not match!\n" + difference});
    }

    const size_t mark = findings.size();
    Picture preview = Decode(plugin, fileInput, true);
    if (WentOff(plugin, findings, mark, "GetPreview")) return;
    if (preview.result == susie::kNotImplemented) {
        findings.push_back({"GetPreview", true, "not exported"});
    } else {
        std::string problem;
        // Consistent runs only after a success, so an empty problem on failure means that the code
        // is the reason to show.
        bool ok = preview.result == susie::kSuccess && Consistent(preview, problem);
        findings.push_back(
            {"GetPreview", ok, ok ? CodeText(preview.result) : (problem.empty() ? CodeText(preview.result) : problem)});
    }
}

}  // namespace

Findings TestFile(const core::PluginModule& plugin, const std::string& path) {
    Findings findings;
    ReadPluginInfo(plugin, findings);
    // The list was empty before the first call, hence the mark 0.
    if (WentOff(plugin, findings, 0, "GetPluginInfo")) return findings;
    const size_t mark = findings.size();
    CheckIsSupported(plugin, path, findings);
    if (WentOff(plugin, findings, mark, "IsSupported")) return findings;
    if (plugin.Type() == susie::kTypeArchive) {
        TestArchive(plugin, path, findings);
    } else {
        TestPicture(plugin, path, findings);
    }
    // The tests above return nothing, so an early stop looks like a normal end; the plug-in's
    // state is asked again before the wide calls.
    if (!plugin.IsLoaded() || PluginIsOff(plugin)) return findings;
    CompareWideCalls(plugin, path, findings);
    return findings;
}

}  // namespace checks
