// tarnwick-check: checks a Susie plug-in from the command line.
//
//   tarnwick-check info PLUGIN [--json]
//   tarnwick-check test PLUGIN FILE... [--json]
//   tarnwick-check bench PLUGIN FILE [--count N] [--json]
//
// Every command takes --time-limit SECONDS: how long one plug-in call may
// run before its host is ended and the plug-in reported (30 unless given).
//
// Exit status: 0 when everything agrees, 1 when something disagrees or a
// call fails, 2 for a usage error or a file that cannot be read.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "failure_sink.h"
#include "json_text.h"
#include "message_box.h"
#include "plugin_failure.h"
#include "plugin_host.h"
#include "plugin_info_check.h"
#include "plugin_module.h"
#include "plugin_off.h"
#include "plugin_examination.h"
#include "result_message.h"
#include "speed_measurement.h"
#include "susie_plugin.h"

namespace {

constexpr int kAgrees = 0, kDisagrees = 1, kUsageError = 2;

constexpr char kUsage[] =
    "usage: tarnwick-check info PLUGIN [--json]\n"
    "       tarnwick-check test PLUGIN FILE... [--json]\n"
    "       tarnwick-check bench PLUGIN FILE [--count N] [--json]\n"
    "       --time-limit SECONDS: how long one plug-in call may run (30)\n";

struct Options {
    std::string command;
    std::vector<std::string> operands;
    bool json = false;
    // Used by bench on an image plug-in; an archive is measured without it.
    uint32_t count = 100;
    DWORD timeLimit = 30000;  // milliseconds
};

using checker::JsonString;
using checker::Print;

// A console program must never wait for a click: what the program would
// show in a box (a plug-in that crashed or did not answer in time, a host
// that could not start) goes to the report of the file being tested, or
// else to standard error, and the run counts as one that failed.
bool g_failureReported = false;
// Points at a local of Test, so it must be null again before that string goes away.
std::string* g_failuresOfFile = nullptr;  // while a file is tested
void Report(const char* caption, const std::string& text) {
    g_failureReported = true;
    // Kept in code page 932, like the texts it joins: the file's report is converted with the
    // other findings, and only the line for standard error is converted here.
    const std::string message = std::string(caption) + ": " + text;
    if (g_failuresOfFile) {
        *g_failuresOfFile += (g_failuresOfFile->empty() ? "" : "\n") + message;
        return;
    }
    const std::string line = checker::Utf8(message) + "\n";
    // Not through Print: standard output may be carrying JSON, which a stray line would break.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

class ReportedFailures : public core::FailureSink {
public:
    void PluginFailed(const core::PluginFailure& failure) override {
        Report(core::kPluginFailureCaption, core::PluginFailureText(failure));
    }
    void HostCannotStart(const core::HostFailure& failure) override {
        Report(core::kHostFailureCaption, core::HostFailureText(failure));
    }
    // The checker binds no codec library.
    void CodecMissing() override {}
};

// Nor does anything else wait for a click: a box is reported the same way.
int ReportInsteadOfBox(HWND, const char* text, const char* caption, UINT) {
    // std::string cannot be built from a null pointer, so missing texts become empty ones.
    Report(caption ? caption : "", text ? text : "");
    return IDOK;
}
using checker::Utf8;

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // GetFullPathNameA returns 0 on failure and, when the buffer is too small, the size it would
    // need, zero included. With 520 bytes of room an answer of 601 means nothing usable was
    // written, and the path is used as given.
    return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

bool IsReadableFile(const std::string& path) {
    // Opened for real, as a file can exist and still be denied. Sharing only reads also refuses a
    // file that another process has open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    // If the attributes cannot be had, the value has all bits set, the directory bit among them,
    // so the file counts as unreadable.
    return !(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// Goes to standard output in both forms, so a caller reading JSON gets an object here too. Its
// status is returned directly by those who call it.
int Fail(const Options& options, const std::string& message) {
    if (options.json) {
        Print("{\"command\": " + JsonString(options.command) + ", \"ok\": false, \"error\": " + JsonString(message) +
              "}\n");
    } else {
        Print("tarnwick-check: " + Utf8(message) + "\n");
    }
    return kUsageError;
}

// Anything but an archive is called 00IN, so this is for plug-ins that LoadPlugin has accepted.
std::string TypeName(uint32_t type) { return type == susie::kTypeArchive ? "00AM" : "00IN"; }

// Loads the plug-in named by the first operand; a message when it is no
// file or no Susie plug-in.
bool LoadPlugin(const Options& options, core::PluginModule& plugin, std::string& problem) {
    const std::string& path = options.operands[0];
    if (!IsReadableFile(path)) {
        problem = "cannot read the plug-in " + path;
        return false;
    }
    plugin = core::PluginModule(FullPath(path));
    // Asked before Load, whose 0 would only lead to the general message below and hide the real
    // reason.
    if (!core::UsableOnThisWindows(plugin.Width())) {
        problem = path + " is a 64-bit plug-in (.sph): it runs only on 64-bit Windows";
        return false;
    }
    // 0 does not tell which step failed, so the message lists the possible causes.
    if (plugin.Load() == 0) {
        problem = path +
                  " is no Susie plug-in: no library that loads, or no GetPluginInfo and IsSupported, "
                  "or a type other than 00IN and 00AM, or the calls of its type missing";
        return false;
    }
    return true;
}

int Info(const Options& options, const core::PluginModule& plugin) {
    checks::Findings findings;
    std::vector<std::string> items;
    for (const checks::InfoItem& item : checks::ReadPluginInfo(plugin, findings)) items.push_back(item.text);
    // Only now, since ReadPluginInfo adds to findings while it collects the items.
    const bool ok = checks::AllOk(findings);
    // The narrow entry points, then the wide ones.
    std::vector<const char*> exports = {
        susie::kExportGetPluginInfo, susie::kExportIsSupported, susie::kExportGetPictureInfo,
        susie::kExportGetPicture,    susie::kExportGetPreview,  susie::kExportGetArchiveInfo,
        susie::kExportGetFileInfo,   susie::kExportGetFile,     susie::kExportConfigurationDlg,
    };
    exports.insert(exports.end(), std::begin(susie::kWideExportNames), std::end(susie::kWideExportNames));
    const std::string type = TypeName(plugin.Type());
    const bool x64 = plugin.Width() == core::PluginWidth::k64;
    if (options.json) {
        std::string out = "{\"command\": \"info\", \"ok\": " + std::string(ok ? "true" : "false") +
                          ", \"plugin\": " + JsonString(plugin.Path()) + ", \"type\": \"" + type +
                          "\", \"kind\": \"" + (x64 ? "x64" : "x86") + "\", \"info\": [";
        for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + JsonString(items[i]);
        out += "], \"exports\": {";
        bool first = true;
        for (const char* name : exports) {
            out += std::string(first ? "" : ", ") + "\"" + name + "\": " + (plugin.HasExport(name) ? "true" : "false");
            first = false;
        }
        out += "}, \"findings\": [";
        for (size_t i = 0; i < findings.size(); ++i) {
            // Written as failed without a look at its ok, here and in the text form:
            // ReadPluginInfo may add only findings that are failures, or a passing one would read
            // as FAIL.
            out += std::string(i ? ", " : "") + "{\"check\": " + JsonString(findings[i].check) +
                   ", \"ok\": false, \"detail\": " + JsonString(findings[i].detail) + "}";
        }
        Print(out + "]}\n");
        return ok ? kAgrees : kDisagrees;
    }
    std::string out = "Plug-in : " + Utf8(plugin.Path()) + "\nType    : " + type + "\nKind    : " +
                      (x64 ? "64-bit (.sph), run in tarnwick-host64.exe" : "32-bit (.spi)") + "\n";
    for (size_t i = 0; i < items.size(); ++i) out += "Info " + std::to_string(i) + "  : " + Utf8(items[i]) + "\n";
    out += "Exports :";
    for (const char* name : exports) {
        if (plugin.HasExport(name)) out += std::string(" ") + name;
    }
    out += "\nMissing :";
    for (const char* name : exports) {
        if (!plugin.HasExport(name)) out += std::string(" ") + name;
    }
    out += "\n";
    for (const checks::Finding& finding : findings)
        out += "  FAIL  " + Utf8(finding.check) + ": " + Utf8(finding.detail) + "\n";
    Print(out);
    return ok ? kAgrees : kDisagrees;
}

// A finding's detail, indented below its line.
std::string Indented(const std::string& detail) {
    // The first line's indent; each line break is followed by another, so "a\nb" comes out as two
    // lines six spaces in.
    std::string out = "      ";
    for (char c : detail) {
        out += c;
        if (c == '\n') out += "      ";
    }
    return out;
}

int Test(const Options& options, const core::PluginModule& plugin) {
    std::vector<std::string> files(options.operands.begin() + 1, options.operands.end());
    // Every file is checked before the first is tested, so a mistyped name ends the run as a usage
    // error and not halfway through a report.
    for (const std::string& file : files) {
        if (!IsReadableFile(file)) return Fail(options, "cannot read " + file);
    }
    bool allOk = true;
    // Both forms are built side by side and one of them is printed at the end; until then the loop
    // writes nothing to standard output.
    std::string text, json = "{\"command\": \"test\", \"plugin\": " + JsonString(plugin.Path()) + ", \"type\": \"" +
                             TypeName(plugin.Type()) + "\", \"files\": [";
    std::string wentOffOn;  // the file on which the plug-in crashed or hung
    for (size_t f = 0; f < files.size(); ++f) {
        json += std::string(f ? ", " : "") + "{\"file\": " + JsonString(files[f]);
        if (!wentOffOn.empty()) {
            // Its calls would fail without asking it: nothing to report but that.
            const std::string why = "the plug-in is off since it crashed or did not answer on " + wentOffOn;
            allOk = false;
            text += Utf8(files[f]) + ": not tested, " + Utf8(why) + "\n";
            // Closes the object itself, as continue skips the closing of the normal path.
            json += ", \"ok\": false, \"tested\": false, \"detail\": " + JsonString(why) + ", \"findings\": []}";
            continue;
        }
        std::string failures;
        // Set only while this file is tested: a crash or timeout in the calls is then collected in
        // failures and becomes a finding of this file.
        g_failuresOfFile = &failures;
        checks::Findings findings = checks::TestFile(plugin, FullPath(files[f]));
        g_failuresOfFile = nullptr;
        // A failure makes the file disagree even if all its own checks passed.
        if (!failures.empty()) findings.push_back({"plug-in failure", false, failures});
        // Asked after the test, so the file that brought the plug-in down still has its own
        // findings; the files after it take the branch above.
        if (checks::PluginIsOff(plugin)) wentOffOn = files[f];
        const bool ok = checks::AllOk(findings);
        allOk = allOk && ok;
        text += Utf8(files[f]) + ": " + (ok ? "all checks agree" : "DISAGREES") + "\n";
        json += ", \"ok\": " + std::string(ok ? "true" : "false") + ", \"tested\": true, \"findings\": [";
        for (size_t i = 0; i < findings.size(); ++i) {
            const checks::Finding& finding = findings[i];
            // supported is looked at first: a check marked as unsupported shows n/a whatever its
            // ok says.
            const char* mark = !finding.supported ? "  n/a   " : finding.ok ? "  ok    " : "  FAIL  ";
            text += mark + Utf8(finding.check) + "\n" + Indented(Utf8(finding.detail)) + "\n";
            json += std::string(i ? ", " : "") + "{\"check\": " + JsonString(finding.check) +
                    ", \"ok\": " + (finding.ok ? "true" : "false") +
                    (finding.supported ? "" : ", \"supported\": false") +
                    ", \"detail\": " + JsonString(finding.detail) + "}";
        }
        json += "]}";
    }
    json += std::string("], \"ok\": ") + (allOk ? "true" : "false") + "}\n";
    Print(options.json ? json : text);
    return allOk ? kAgrees : kDisagrees;
}

int Bench(const Options& options, const core::PluginModule& plugin) {
    // ParseArguments asks only for two operands or more, so extra files are turned down here.
    if (options.operands.size() != 2) return Fail(options, std::string("bench takes one file\n") + kUsage);
    const std::string file = FullPath(options.operands[1]);
    if (!IsReadableFile(file)) return Fail(options, "cannot read " + options.operands[1]);
    // Points into file, which must stay alive and unchanged while measuring.
    const checks::PluginInput input{file.c_str(), 0, 0};
    std::string report, json, failure;
    int result = susie::kSuccess;
    if (plugin.Type() == susie::kTypeImage) {
        checks::PictureTiming timing = checks::MeasurePicture(plugin, input, options.count);
        result = timing.result;
        report = checks::PictureReport(plugin.Path(), timing);
        // Only the members that differ by type, without braces; the Print below puts them inside
        // the common object. std::to_string gives seconds six decimals: 0.0123456 becomes
        // 0.012346.
        json = "\"type\": \"00IN\", \"count\": " + std::to_string(timing.count) +
               ", \"done\": " + std::to_string(timing.done) + ", \"seconds\": " + std::to_string(timing.seconds);
    } else {
        checks::ArchiveTiming timing = checks::MeasureArchive(plugin, input);
        if (!timing.gotTable) {
            // A missing table must not pass as success: if the call for it claimed success and
            // still gave none, kBrokenData takes its place.
            result = timing.tableResult != susie::kSuccess ? timing.tableResult : susie::kBrokenData;
        } else {
            result = timing.result;
        }
        report = checks::ArchiveReport(plugin.Path(), timing);
        json = "\"type\": \"00AM\", \"table\": " + std::string(timing.gotTable ? "true" : "false") +
               ", \"fileCount\": " + std::to_string(timing.fileCount) +
               ", \"getArchiveInfoSeconds\": " + std::to_string(timing.archiveSeconds) +
               ", \"getFileSeconds\": " + std::to_string(timing.fileSeconds);
    }
    const bool ok = result == susie::kSuccess;
    if (options.json) {
        Print("{\"command\": \"bench\", \"ok\": " + std::string(ok ? "true" : "false") +
              ", \"plugin\": " + JsonString(plugin.Path()) + ", \"file\": " + JsonString(file) + ", " + json +
              ", \"result\": " + std::to_string(result) + ", \"resultText\": " + JsonString(core::ResultText(result)) +
              "}\n");
    } else {
        if (!ok) report += "\n\nFailed: " + std::to_string(result) + " " + core::ResultText(result);
        Print(Utf8(report) + "\n");
    }
    return ok ? kAgrees : kDisagrees;
}

bool ParseArguments(int argc, char** argv, Options& options, std::string& problem) {
    // Looked for first, so that even a usage error is told in JSON.
    for (int i = 1; i < argc; ++i) {
        // This also finds a --json that the second loop takes as the value of another option.
        if (std::string(argv[i]) == "--json") options.json = true;
    }
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--count") {
            if (i + 1 >= argc) {
                problem = "--count needs a number";
                return false;
            }
            char* end = nullptr;
            std::string value = argv[++i];
            unsigned long count = std::strtoul(value.c_str(), &end, 10);
            // strtoul accepts a minus sign and wraps, so -1 would come out as 4294967295; hence
            // the test for it. 12x leaves end at the x, and an empty value has to be caught by
            // itself since it leaves end at the closing zero.
            if (value.empty() || *end || value[0] == '-' || count > 0xFFFFFFFFul) {
                problem = "--count needs a number from 0 to 4294967295, not " + value;
                return false;
            }
            options.count = static_cast<uint32_t>(count);
        } else if (arg == "--time-limit") {
            char* end = nullptr;
            const std::string value = i + 1 < argc ? argv[++i] : "";
            const double seconds = std::strtod(value.c_str(), &end);
            // Put as a negated range so that nan, which strtod accepts and which fails both
            // comparisons, is refused too.
            if (value.empty() || *end || !(seconds >= 0.001 && seconds <= 86400)) {
                problem = "--time-limit needs a number of seconds from 0.001 to 86400, not " + value;
                return false;
            }
            // The cast cuts off the fraction, so 0.5 is added to round: 0.0016 seconds becomes 2
            // milliseconds. The upper limit, 86400000, still fits a DWORD.
            options.timeLimit = static_cast<DWORD>(seconds * 1000 + 0.5);
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            // A bare -- and words with a single dash do not get here: they count as the command or
            // an operand.
            problem = "unknown option " + arg;
            return false;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.operands.push_back(arg);
        }
    }
    const bool known = options.command == "info" || options.command == "test" || options.command == "bench";
    if (!known) {
        problem = options.command.empty() ? "no command" : "unknown command " + options.command;
        return false;
    }
    const size_t needed = options.command == "info" ? 1 : 2;
    // info takes the plug-in alone; test and bench need it and at least one file.
    if (options.operands.size() < needed || (options.command == "info" && options.operands.size() != 1)) {
        problem = "wrong number of operands for " + options.command;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Print writes UTF-8 bytes as they are, so the console has to read them as such.
    SetConsoleOutputCP(CP_UTF8);
    // A plug-in that fails to load shows no box of the system's.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ReportedFailures reported;
    // Set before any plug-in is loaded, as loading can fail already. reported is declared before
    // plugin, so it is still there while plugin is destroyed.
    core::SetFailureSink(&reported);
    core::SetMessageBoxHandler(ReportInsteadOfBox);
    Options options;
    std::string problem;
    if (!ParseArguments(argc, argv, options, problem)) return Fail(options, problem + "\n" + kUsage);
    // Nobody is there to be asked whether to wait: the limit holds.
    core::SetPluginTimeLimit(options.timeLimit);
    core::PluginModule plugin;
    if (!LoadPlugin(options, plugin, problem)) return Fail(options, problem);
    // ParseArguments lets only three commands through, so what is neither info nor test is bench.
    int status = options.command == "info"   ? Info(options, plugin)
                 : options.command == "test" ? Test(options, plugin)
                                             : Bench(options, plugin);
    // A failure reported along the way turns 0 into 1, and leaves 1 and 2 as they are.
    return status == kAgrees && g_failureReported ? kDisagrees : status;
}
