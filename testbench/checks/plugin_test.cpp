// The checker's "test": every call on one file, both modes, with the host's checks.
#include "plugin_test.h"

#include <cstring>
#include <vector>

#include "archive_comparison.h"
#include "dib_check.h"
#include "entry_modes.h"
#include "mapped_file.h"
#include "mbcs.h"
#include "plugin_info_check.h"
#include "result_message.h"
#include "skip_progress.h"
#include "unique_handle.h"

namespace checks {
namespace {

// Puts one file through the plug-in's calls and gathers the verdicts in a single list. TestFile
// reads the plug-in's information, asks IsSupported, and then branches on the plug-in's type into
// the archive or the picture tests; a refusal by IsSupported is recorded but does not stop them.
// In both branches file input comes first and serves as the base that memory input is compared
// with. For archives, the table from file input also supplies the expected records for the later
// calls. When the file cannot be mapped, the table and picture comparisons with memory input are
// left out.
std::string CodeText(int code) { return std::to_string(code) + " " + core::ResultText(code); }

// The file's first 2048 bytes, zeros where it ends.
std::vector<char> FileHeader(const std::string& path) {
    // The zero fill stands for whatever the file does not supply: a 100-byte file leaves zeros
    // from byte 100 on, and a file that cannot be opened gives a header of zeros, with which
    // IsSupported is still asked.
    std::vector<char> header(susie::kHeaderSize, '\0');
    base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD read = 0;
    if (file) ReadFile(file.get(), header.data(), static_cast<DWORD>(header.size()), &read, nullptr);
    return header;
}

void CheckIsSupported(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    std::vector<char> header = FileHeader(path);
    bool accepted = plugin.IsSupported(path.c_str(), header.data()) != 0;
    findings.push_back({"IsSupported", accepted, accepted ? "accepted" : "not accepted"});
}

// ---- archives ----

void TestArchive(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    HLOCAL received = nullptr;
    int result = plugin.GetArchiveInfo(path.c_str(), 0, 0, &received);
    // The handle decides whether the test can go on, not the result code. A table that comes with
    // an error code is still walked, and the code appears in the finding.
    if (!received) {
        findings.push_back({"GetArchiveInfo file input", false, "no table, " + CodeText(result)});
        return;
    }
    base::UniqueLocal table(received);
    std::vector<susie::FileEntryRecord> records;
    bool ended = false;
    {
        const size_t blockSize = LocalSize(table.get());
        base::LocalLock<const char> bytes(table.get());
        // A step needs a whole record left in the block, so a shorter remainder is not read. If
        // the lock fails the loop does not run, which leaves no records and ended false.
        for (size_t at = 0; bytes && at + sizeof(susie::FileEntryRecord) <= blockSize;
             at += sizeof(susie::FileEntryRecord)) {
            susie::FileEntryRecord record;
            // Copied out because the records are used after the lock is gone; the copy also asks
            // for no alignment within the block.
            std::memcpy(&record, bytes.get() + at, sizeof record);
            // A method that begins with a zero byte marks the end of the table. That record is
            // neither kept nor counted.
            if (record.method[0] == 0) {
                ended = true;
                break;
            }
            records.push_back(record);
        }
    }
    findings.push_back(
        {"GetArchiveInfo file input", true, std::to_string(records.size()) + " records, " + CodeText(result)});
    if (!ended) findings.push_back({"table end", false, "no terminating record within the table's block"});
    for (size_t i = 0; i < records.size(); ++i) {
        if (const char* field = UnterminatedField(records[i])) {
            findings.push_back(
                {"record #" + std::to_string(i), false, std::string(field) + " has no NUL within its field"});
        }
    }

    // memoryInput and inputs below point into this mapping, so it has to outlive all the checks
    // that use them.
    operations::MappedFile image;
    const bool mapped = image.OpenImage(path.c_str());
    if (!mapped) findings.push_back({"memory image", false, "the file cannot be mapped"});
    const PluginInput fileInput{path.c_str(), 0, 0};
    const PluginInput memoryInput{image.Data(), static_cast<long>(image.Length()), susie::kInputMemory};

    auto judge = [&](const char* check, const Comparison& c, const char* actualLabel) {
        // A non-success code means that no verdict was reached. VerdictText looks at the
        // difference alone and would answer "Match!" here, so the code has to be tested first.
        if (c.result != susie::kSuccess) {
            std::string detail = CodeText(c.result);
            if (!c.failedEntry.empty()) detail += " for " + c.failedEntry;
            findings.push_back({check, false, detail});
        } else {
            findings.push_back({check, c.Matches(), VerdictText(c, "file input table", actualLabel)});
        }
    };
    if (mapped)
        judge("GetArchiveInfo file/memory", CompareArchiveInfo(plugin, memoryInput, records.data(), records.size()),
              "memory input");
    judge("GetFileInfo file input", CompareFileInfo(plugin, fileInput, records.data(), records.size()),
          "GetFileInfo file input");
    if (mapped)
        judge("GetFileInfo memory input", CompareFileInfo(plugin, memoryInput, records.data(), records.size()),
              "GetFileInfo memory input");

    // Without a mapping the entries are still fetched in all four modes. The memory modes then
    // report the absent image, so no entry counts as agreed.
    ArchiveInputs inputs{path, mapped ? image.Data() : nullptr, mapped ? image.Length() : 0};
    size_t agreed = 0, entries = 0;
    for (const susie::FileEntryRecord& record : records) {
        // Skipped records enter neither total, so an archive of folder records alone ends with 0
        // of 0 and passes.
        if (core::FieldText(record.filename).empty()) continue;  // a folder record
        ++entries;
        if (CheckEntryModes(plugin, inputs, record, findings)) ++agreed;
    }
    findings.push_back(
        {"GetFile four modes", agreed == entries,
         std::to_string(agreed) + " of " + std::to_string(entries) + " entries agree in all four modes"});
}

// ---- pictures ----

// The picture information record's text, read within its block.
std::string InfoText(HLOCAL text, bool& terminated) {
    // Becomes false only when a locked block is seen to lack a NUL; a null handle or a failed lock
    // gives an empty text and leaves it true.
    terminated = true;
    if (!text) return {};
    const size_t size = LocalSize(text);
    base::LocalLock<const char> bytes(text);
    if (!bytes) return {};
    const size_t n = strnlen(bytes.get(), size);
    // strnlen returns size when it meets no NUL: a 10-byte block filled with text gives n = 10 and
    // is unterminated, while "abc" with its NUL in the same block gives 3.
    terminated = n < size;
    return std::string(bytes.get(), n);
}

// Owns both blocks of one decode, so they live as long as the picture does and the later checks
// can lock them again.
struct Picture {
    int result = susie::kSuccess;
    base::UniqueLocal info, bits;
};

Picture Decode(const core::PluginModule& plugin, const PluginInput& input, bool preview) {
    Picture p;
    HLOCAL info = nullptr, bits = nullptr;
    p.result = preview ? plugin.GetPreview(input.buffer, input.length, input.flag, &info, &bits, core::SkipProgress, 0)
                       : plugin.GetPicture(input.buffer, input.length, input.flag, &info, &bits, core::SkipProgress, 0);
    // Both handles are taken over whatever the result says, so blocks delivered with an error code
    // are released with the picture.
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
    // The header is measured against the real sizes of both blocks. FirstPixelDifference computes
    // its reads from width, height and depth without bounds of its own, so it may only be given
    // pictures that pass here.
    if (!header || !rows ||
        !browser::IsConsistentDib(header.get(), LocalSize(p.info.get()), rows.get(), LocalSize(p.bits.get()))) {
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
    // Has to come before the rows are read: the stride and row count below are taken from the
    // first picture and used for both.
    if (x.biWidth != y.biWidth || x.biHeight != y.biHeight || x.biBitCount != y.biBitCount) {
        return "headers differ: " + std::to_string(x.biWidth) + "x" + std::to_string(x.biHeight) + "x" +
               std::to_string(x.biBitCount) + " against " + std::to_string(y.biWidth) + "x" +
               std::to_string(y.biHeight) + "x" + std::to_string(y.biBitCount);
    }
    // Rows are padded to a multiple of 4 bytes. With 5 pixels of 24 bits a row has 120 bits, so
    // stride is 16 and used is 15, and the padding byte is left out of the comparison.
    const size_t stride = ((static_cast<size_t>(x.biWidth) * x.biBitCount + 31) / 32) * 4;
    // A negative height marks a picture stored from the top down. It is widened to 64 bits before
    // the sign is turned, since the lowest 32-bit value has no positive counterpart.
    const size_t rows = static_cast<size_t>(x.biHeight < 0 ? -static_cast<int64_t>(x.biHeight) : x.biHeight);
    const size_t used = (static_cast<size_t>(x.biWidth) * x.biBitCount + 7) / 8;
    base::LocalLock<const unsigned char> pa(a.bits.get()), pb(b.bits.get());
    for (size_t row = 0; row < rows; ++row) {
        const unsigned char* ra = pa.get() + row * stride;
        const unsigned char* rb = pb.get() + row * stride;
        for (size_t i = 0; i < used; ++i) {
            if (ra[i] != rb[i]) {
                // Turns the byte offset back into a column: at 24 bits byte 7 lies in pixel 56 /
                // 24 = 2. Below 8 bits it names the first pixel of the byte, so byte 3 at 4 bits
                // gives pixel 6. The row is counted in storage order, which starts at the bottom
                // line when the height is positive.
                const size_t pixel = i * 8 / x.biBitCount;
                return "pixel (" + std::to_string(pixel) + ", row " + std::to_string(row) + ") differs";
            }
        }
    }
    return {};
}

void TestPicture(const core::PluginModule& plugin, const std::string& path, Findings& findings) {
    operations::MappedFile image;
    const bool mapped = image.OpenImage(path.c_str());
    if (!mapped) findings.push_back({"memory image", false, "the file cannot be mapped"});
    const PluginInput fileInput{path.c_str(), 0, 0};
    const PluginInput memoryInput{image.Data(), static_cast<long>(image.Length()), susie::kInputMemory};

    // GetPictureInfo both ways: the records (but their text handles) and
    // the texts must agree.
    susie::PictureInfoRecord infos[2] = {};
    std::string texts[2];
    int results[2] = {susie::kSuccess, susie::kSuccess};
    // Index 0 is file input and index 1 memory input, here and in the GetPicture loop below;
    // without a mapping only index 0 runs.
    for (int k = 0; k < (mapped ? 2 : 1); ++k) {
        results[k] = plugin.GetPictureInfo(k ? memoryInput.buffer : fileInput.buffer, k ? memoryInput.length : 0,
                                           k ? memoryInput.flag : 0, &infos[k]);
        bool terminated = true;
        // The text is copied before its block is freed in the next step.
        texts[k] = InfoText(infos[k].hInfo, terminated);
        if (infos[k].hInfo) LocalFree(infos[k].hInfo);
        // Two calls give different handles even for equal pictures, so the field is cleared to
        // keep it out of the memcmp below.
        infos[k].hInfo = nullptr;
        const char* mode = k ? "GetPictureInfo memory input" : "GetPictureInfo file input";
        findings.push_back({mode, results[k] == susie::kSuccess, CodeText(results[k])});
        if (!terminated) findings.push_back({mode, false, "the text has no NUL within its block"});
    }
    // A failed call has its finding already, and its record holds nothing worth comparing.
    if (mapped && results[0] == susie::kSuccess && results[1] == susie::kSuccess) {
        // Both records started as zeros, so bytes that neither call wrote compare equal.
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

    Picture pictures[2];
    // Set only after the result and the consistency check have both passed. The second stays false
    // without a mapping, which also skips the comparison below.
    bool good[2] = {false, false};
    for (int k = 0; k < (mapped ? 2 : 1); ++k) {
        pictures[k] = Decode(plugin, k ? memoryInput : fileInput, false);
        const char* mode = k ? "GetPicture memory input" : "GetPicture file input";
        std::string problem;
        if (pictures[k].result != susie::kSuccess) {
            findings.push_back({mode, false, CodeText(pictures[k].result)});
        } else if (!Consistent(pictures[k], problem)) {
            findings.push_back({mode, false, problem});
        } else {
            good[k] = true;
            findings.push_back({mode, true, CodeText(susie::kSuccess)});
        }
    }
    // FirstPixelDifference uses both headers without testing them for null, so one good picture is
    // not enough.
    if (good[0] && good[1]) {
        std::string difference = FirstPixelDifference(pictures[0], pictures[1]);
        findings.push_back({"GetPicture file/memory", difference.empty(),
                            difference.empty() ? "Match!" : "Not match!\n" + difference});
    }

    Picture preview = Decode(plugin, fileInput, true);
    // A plug-in without this call passes. This has to be tested before the general check, which
    // would take the code for a failure.
    if (preview.result == susie::kNotImplemented) {
        findings.push_back({"GetPreview", true, "not exported"});
    } else {
        std::string problem;
        // Consistent is asked only after a success, so an empty problem with ok false means that
        // the call itself failed, and the detail then shows its code.
        bool ok = preview.result == susie::kSuccess && Consistent(preview, problem);
        findings.push_back(
            {"GetPreview", ok, ok ? CodeText(preview.result) : (problem.empty() ? CodeText(preview.result) : problem)});
    }
}

}  // namespace

Findings TestFile(const core::PluginModule& plugin, const std::string& path) {
    Findings findings;
    // The items returned are not used here; the call is made for the findings it adds about
    // buffers and counts.
    ReadPluginInfo(plugin, findings);
    CheckIsSupported(plugin, path, findings);
    if (plugin.Type() == susie::kTypeArchive) {
        TestArchive(plugin, path, findings);
    } else {
        TestPicture(plugin, path, findings);
    }
    return findings;
}

}  // namespace checks
