// The row probe: the cache gives what a probe file of each name gives, and
// names from a plug-in never reach outside the work folder nor remove what
// the probe did not make.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "entry_probe.h"
#include "test_support.h"

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::TempFolder;

namespace {

susie::FileEntryRecord Record(const std::string& path, const std::string& fileName) {
    susie::FileEntryRecord record = {};
    std::memcpy(record.method, "STORE", 5);
    std::memcpy(record.path, path.data(), std::min(path.size(), sizeof record.path));
    std::memcpy(record.filename, fileName.data(), std::min(fileName.size(), sizeof record.filename));
    return record;
}

// What a folder holds, by name.
std::vector<std::string> Contents(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
            names.push_back(found.cFileName);
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

class Probe : public ::testing::Test {
protected:
    // The work folder sits in a folder of its own, so that a name that
    // climbed out of it would show there.
    TempFolder parent;
    std::string work = parent.MakeFolder("work") + "\\";
};

TEST_F(Probe, CachedAnswersAgreeWithAProbeFileOfEachName) {
    // Pairs of names that share what the shell keys its answer on; the
    // second of each is answered from the cache. The letter case of an
    // extension counts: the shell names an unregistered one as written.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"readme.txt", "notes.txt"}, {"a.zip", "b.zip"},    {"p.png", "q.png"}, {"P.PNG", "Q.PNG"},
        {"README", "LICENSE"},       {"x.qqq9", "y.qqq9"}, {"表.dat", "ソ.dat"}, {"表.DAT", "ソ.DAT"},
    };
    browser::EntryProbe probe(work.c_str());
    int realProbes = 0;
    for (const auto& [first, second] : names) {
        for (const std::string& name : {first, second}) {
            browser::ProbeResult expected = browser::ProbeRecord(work.c_str(), Record("", name));
            browser::ProbeResult cached = probe.Probe(Record("dir\\", name));
            EXPECT_EQ(cached.icon, expected.icon) << name;
            EXPECT_EQ(cached.typeName, expected.typeName) << name;
            EXPECT_GE(cached.icon, 0) << name;
        }
        EXPECT_EQ(probe.RealProbes(), ++realProbes) << first << " then " << second;
    }
    // Folder records: one created folder, then the cache.
    for (const char* folder : {"docs\\", "pictures", "写真\\"}) {
        browser::ProbeResult expected = browser::ProbeRecord(work.c_str(), Record(folder, ""));
        browser::ProbeResult cached = probe.Probe(Record(folder, ""));
        EXPECT_EQ(cached.icon, expected.icon) << folder;
        EXPECT_EQ(cached.typeName, expected.typeName) << folder;
        EXPECT_NE(cached.typeName, "ファイル") << folder;
    }
    EXPECT_EQ(probe.RealProbes(), realProbes + 1);
    EXPECT_TRUE(Contents(work).empty());
}

TEST_F(Probe, NamesThatLeaveTheFolderGetTheDefaultsAndTouchNothing) {
    const std::string outside = parent / "escaped.txt";
    const std::string drive = "C:\\tarnwick_probe_escape.txt";
    const std::vector<susie::FileEntryRecord> records = {
        Record("", "..\\escaped.txt"), Record("", "..\\..\\escaped.txt"), Record("", drive),
        Record("", "\\escaped.txt"),   Record("", "sub/escaped.txt"),     Record("", ".."),
        Record("", "con.txt"),         Record("", "a:stream"),             Record("", "trailing."),
        Record("..\\", ""),            Record("C:\\", ""),                Record("a\\b\\", ""),
        Record("..", ""),              Record("\\", ""),                  Record("x/", ""),
    };
    browser::EntryProbe probe(work.c_str());
    for (const susie::FileEntryRecord& record : records) {
        for (const browser::ProbeResult& result : {probe.Probe(record), browser::ProbeRecord(work.c_str(), record)}) {
            EXPECT_EQ(result.icon, -1) << record.path << "|" << record.filename;
            EXPECT_EQ(result.typeName, "ファイル") << record.path << "|" << record.filename;
        }
    }
    EXPECT_EQ(probe.RealProbes(), 0);

    // A work folder so deep that a long name does not fit the path buffer.
    std::string deep = parent.MakeFolder(std::string(100, 'd')) + "\\";
    browser::EntryProbe deepProbe(deep.c_str());
    browser::ProbeResult tooLong = deepProbe.Probe(Record("", std::string(196, 'n') + ".txt"));
    EXPECT_EQ(tooLong.icon, -1);
    EXPECT_EQ(tooLong.typeName, "ファイル");
    EXPECT_TRUE(Contents(deep).empty());
    RemoveDirectoryA(deep.c_str());

    EXPECT_EQ(Contents(parent.Path()), std::vector<std::string>{"work"});
    EXPECT_TRUE(Contents(work).empty());
    EXPECT_FALSE(FileExists(outside));
    EXPECT_FALSE(FileExists(drive));
}

TEST_F(Probe, WhatTheWorkFolderAlreadyHoldsIsProbedForRealAndKept) {
    const std::string kept = parent.Write("work\\keep.txt", "not empty");
    parent.MakeFolder("work\\docs");
    browser::EntryProbe probe(work.c_str());
    // Seen before: .txt is in the cache, but keep.txt is an existing file.
    probe.Probe(Record("", "other.txt"));
    browser::ProbeResult result = probe.Probe(Record("", "KEEP.TXT"));
    EXPECT_EQ(probe.RealProbes(), 2);
    browser::ProbeResult expected = browser::ProbeRecord(work.c_str(), Record("", "keep.txt"));
    EXPECT_EQ(result.icon, expected.icon);
    EXPECT_EQ(result.typeName, expected.typeName);
    EXPECT_EQ(ReadFile(kept), "not empty");

    // An existing folder is neither a file to open nor a folder to make.
    probe.Probe(Record("new\\", ""));  // a folder answer in the cache
    for (const susie::FileEntryRecord& record : {Record("docs\\", ""), Record("", "docs")}) {
        browser::ProbeResult answer = probe.Probe(record);
        EXPECT_EQ(answer.icon, -1);
        EXPECT_EQ(answer.typeName, "ファイル");
    }
    EXPECT_EQ(GetFileAttributesA((work + "docs").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(Contents(work).size(), 2u);
}

TEST_F(Probe, NamesWithoutZeroBytesAreReadWithinTheirFields) {
    susie::FileEntryRecord record = {};
    std::memset(record.filename, 'f', sizeof record.filename);
    std::memset(record.path, 'p', sizeof record.path);
    record.crc = 0x7478742E;  // the bytes ".txt" right after the name must not be read as part of it
    browser::EntryProbe probe(work.c_str());
    browser::ProbeResult result = probe.Probe(record);
    browser::ProbeResult noExtension = browser::ProbeRecord(work.c_str(), Record("", "plain"));
    EXPECT_EQ(result.icon, noExtension.icon);
    EXPECT_EQ(result.typeName, noExtension.typeName);
    EXPECT_TRUE(Contents(work).empty());
}

}  // namespace
