// A hostile plug-in in a host against the program: what it tried when the
// program ran plug-ins in hosts with its own rights, shared objects under
// names anyone could guess, replies read in place and a heartbeat anyone
// could beat. The program here is this test process, which runs plug-ins
// through the same entries as tarnwick.exe and tarnwick-check.exe do (the
// checker is also attacked as a program of its own, below and in its tests).
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>
#include <map>
#include <string>
#include <vector>

#include "host_process.h"
#include "hostile_files.h"
#include "plugin_calls.h"
#include "plugin_failure.h"
#include "plugin_host.h"
#include "plugin_module.h"
#include "shared_channel.h"
#include "skip_progress.h"
#include "test_support.h"

using testing_support::CapturedMessageBoxes;
using testing_support::TempFolder;

namespace {

class HostAttacks : public ::testing::Test {
protected:
    void SetUp() override { core::PluginHost::Instance().Stop(); }
    void TearDown() override { core::SetPluginTimeLimit(30000); }

    // A fresh copy each time: a plug-in that failed stays failed, by path.
    std::string Attacker() { return plugins.AddFixture("fx_hostile_attack.spi", "attack" + std::to_string(++copies_) + ".spi"); }
    std::string ArchiveWith(uint32_t attack, uint32_t entryOptions = 0) {
        return files.Write("attack" + std::to_string(++copies_) + ".fxa",
                           hostile_testing::Archive({{"a.txt", "abc"}, {"b.txt", "defg"}}, attack | entryOptions));
    }
    std::string Shown() const {
        std::string shown;
        for (const auto& box : boxes.Boxes()) shown += "[" + box.caption + ": " + box.text + "] ";
        return shown;
    }

    TempFolder plugins, files;
    CapturedMessageBoxes boxes;

private:
    int copies_ = 0;
};

// The records' file names "what=value" as a map.
std::map<std::string, std::string> Findings(HLOCAL table) {
    std::map<std::string, std::string> found;
    const auto* records = static_cast<const susie::FileEntryRecord*>(table);
    for (size_t i = 0; i < LocalSize(table) / sizeof *records && records[i].method[0]; ++i) {
        std::string text(records[i].filename, strnlen(records[i].filename, sizeof records[i].filename));
        size_t equals = text.find('=');
        if (equals != std::string::npos) found[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return found;
}

TEST_F(HostAttacks, AHostCannotReachIntoTheProgramWhereTheSystemHoldsItsToken) {
    TempFolder temporary;
    core::SetHostTemporaryFolder(temporary.Path());
    core::PluginModule attacker(Attacker());
    ASSERT_EQ(attacker.Load(), susie::kTypeArchive);
    HLOCAL table = nullptr;
    const std::string archive = ArchiveWith(fixture::kAttackReach);
    ASSERT_EQ(attacker.GetArchiveInfo(archive.c_str(), 0, 0, &table), 0) << Shown();
    core::SetHostTemporaryFolder("");
    std::map<std::string, std::string> found = Findings(table);
    LocalFree(table);
    ASSERT_EQ(found.size(), 8u);

    // Everywhere: in a job, no shared object under a name to find, and a
    // temporary folder of the hosts' own.
    EXPECT_EQ(found["job"], "1");
    EXPECT_EQ(found["named"], "0");
    EXPECT_EQ(found["temp"], temporary.Path() + "\\");
    const unsigned long level = std::stoul(found["level"]);
    if (level <= 0x1000) {
        // The system runs the host at the level asked for: it can open
        // neither the program for writing nor the user's folder.
        EXPECT_EQ(found["opened"], "0");
        EXPECT_EQ(found["wrote"], "0");
        EXPECT_EQ(found["thread"], "0");
        EXPECT_EQ(found["userfile"], "0");
    } else {
        // Wine starts it under the program's own token: the review's attack
        // still gets in, and only what the program asks for can be seen.
        RecordProperty("platform", "the host's token was not applied (level " + found["level"] + ")");
        std::string problem;
        EXPECT_TRUE(core::MakeRestrictedHostToken(&problem)) << problem;
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << Shown();
}

TEST_F(HostAttacks, TheTokenAHostIsStartedWithHasNoPrivilegesNoAdministratorsAndTheLowLevel) {
    std::string problem;
    core::UniqueKernelHandle token = core::MakeRestrictedHostToken(&problem);
    ASSERT_TRUE(token) << problem;
    char buffer[8192];
    DWORD size = 0;
    // What the system keeps of it: Wine keeps the administrators' group as
    // deny-only, but neither drops privileges nor sets the level, which
    // Windows does.
    ASSERT_TRUE(GetTokenInformation(token.get(), TokenGroups, buffer, sizeof buffer, &size));
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer);
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        char* sid = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidA(groups->Groups[i].Sid, &sid));
        if (std::string(sid) == "S-1-5-32-544") {
            EXPECT_TRUE(groups->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY) << "administrators";
        }
        LocalFree(sid);
    }
    ASSERT_TRUE(GetTokenInformation(token.get(), TokenIntegrityLevel, buffer, sizeof buffer, &size));
    PSID level = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
    const DWORD rid = *GetSidSubAuthority(level, *GetSidSubAuthorityCount(level) - 1);
    ASSERT_TRUE(GetTokenInformation(token.get(), TokenPrivileges, buffer, sizeof buffer, &size));
    const DWORD privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer)->PrivilegeCount;
    if (rid == 0x1000) {
        EXPECT_LE(privileges, 1u) << "only the one for walking folders";
    } else {
        RecordProperty("platform", "the level and the privileges were not applied");
    }
}

// The access masks a descriptor's list grants, by SID string.
std::map<std::string, ACCESS_MASK> Grants(const void* descriptor, bool sacl = false) {
    std::map<std::string, ACCESS_MASK> grants;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    auto* sd = const_cast<PSECURITY_DESCRIPTOR>(descriptor);
    if (!(sacl ? GetSecurityDescriptorSacl(sd, &present, &list, &defaulted)
               : GetSecurityDescriptorDacl(sd, &present, &list, &defaulted)) ||
        !present || !list) {
        return grants;
    }
    for (DWORD i = 0; i < list->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;  // a label has the same layout
        if (!GetAce(list, i, reinterpret_cast<void**>(&ace))) continue;
        char* sid = nullptr;
        if (!ConvertSidToStringSidA(&ace->SidStart, &sid)) continue;
        grants[std::string(sid) + (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE ? "" : ":other") +
               ":" + std::to_string(ace->Header.AceFlags)] = ace->Mask;
        LocalFree(sid);
    }
    return grants;
}

TEST_F(HostAttacks, SharedObjectsLetTheirHolderDoNoMoreThanTheHandOverNeeds) {
    hostlink::SharedChannel channel;
    ASSERT_TRUE(channel.Create());
    struct Case {
        HANDLE object;
        ACCESS_MASK rights;
    };
    const Case cases[] = {{channel.ControlMapping(), SECTION_QUERY | SECTION_MAP_READ | SECTION_MAP_WRITE},
                          {channel.RequestEvent(), SYNCHRONIZE | EVENT_MODIFY_STATE},
                          {channel.ReplyEvent(), SYNCHRONIZE | EVENT_MODIFY_STATE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        char buffer[1024];
        DWORD size = 0;
        ASSERT_TRUE(GetKernelObjectSecurity(c.object, DACL_SECURITY_INFORMATION, buffer, sizeof buffer, &size));
        const std::map<std::string, ACCESS_MASK> grants = Grants(buffer);
        // The owner's rights (no changing the descriptor) and the user's,
        // both only these: a holder cannot duplicate itself more.
        ASSERT_EQ(grants.size(), 2u);
        EXPECT_EQ(grants.count("S-1-3-4:0"), 1u);
        for (const auto& [sid, mask] : grants) EXPECT_EQ(mask, c.rights) << sid;
    }
}

TEST_F(HostAttacks, FoldersHostsWriteIntoAreLabelledForTheirLevel) {
    // Wine keeps no labels, so the descriptor the folder is made with is
    // what can be seen here: low, for the folder and what is made in it.
    SECURITY_ATTRIBUTES* attributes = core::HostWritableFolderAttributes();
    ASSERT_TRUE(attributes);
    const std::map<std::string, ACCESS_MASK> labels = Grants(attributes->lpSecurityDescriptor, true);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.begin()->first,
              "S-1-16-4096:other:" + std::to_string(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
    EXPECT_EQ(labels.begin()->second, static_cast<ACCESS_MASK>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
    EXPECT_TRUE(Grants(attributes->lpSecurityDescriptor).empty()) << "the users' list stays as inherited";
    TempFolder parent;
    EXPECT_TRUE(core::CreateHostWritableFolder(parent / "scratch"));
    EXPECT_EQ(GetFileAttributesA((parent / "scratch").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(HostAttacks, SquattedNamesNeitherStopTheNextHostNorBringPluginsIntoTheProgram) {
    const std::string path = Attacker();
    core::PluginModule attacker(path);
    ASSERT_EQ(attacker.Load(), susie::kTypeArchive);
    HLOCAL table = nullptr;
    const std::string archive = ArchiveWith(fixture::kAttackSquat);
    EXPECT_EQ(attacker.GetArchiveInfo(archive.c_str(), 0, 0, &table), susie::kInternalError);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << Shown();
    EXPECT_EQ(boxes.Boxes()[0].caption, core::kPluginFailureCaption);

    // The next hosts start, and serve in their own process.
    for (int i = 0; i < 3; ++i) {
        core::PluginHost::Instance().Stop();
        core::PluginModule good(plugins.AddFixture("fx_archive.spi", "good" + std::to_string(i) + ".spi"));
        ASSERT_EQ(good.Load(), susie::kTypeArchive) << Shown();
        EXPECT_TRUE(good.RunsInHost());
    }
    EXPECT_FALSE(core::PluginsInProcess());
    // Nor is the plug-in that failed loaded into the program by the
    // comparison switch.
    testing_support::ScopedPluginsInProcess inProcess(true);
    EXPECT_EQ(core::PluginModule(path).Load(), 0u);
    EXPECT_EQ(boxes.Boxes().size(), 1u) << Shown();
}

TEST_F(HostAttacks, FlippedSpansAreNeverReadOutsideTheReply) {
    // Each time the flips land somewhere else: the table comes back whole,
    // or as a block of the data area where a flipped span put it (never
    // beyond the area), or as none, or the reply is refused as broken and the
    // plug-in reported.
    int whole = 0, refused = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        boxes.Clear();
        core::PluginModule attacker(Attacker());
        ASSERT_EQ(attacker.Load(), susie::kTypeArchive);
        const std::string archive = ArchiveWith(fixture::kAttackFlip);
        HLOCAL table = nullptr;
        const int result = attacker.GetArchiveInfo(archive.c_str(), 0, 0, &table);
        if (result == 0) {
            EXPECT_TRUE(boxes.Boxes().empty()) << Shown();
            if (!table) continue;
            const size_t size = LocalSize(table);
            EXPECT_TRUE(size == 3 * sizeof(susie::FileEntryRecord) || size == 16 || size == 0 || size == (1u << 20))
                << size;
            if (size == 3 * sizeof(susie::FileEntryRecord) &&
                std::string(static_cast<const susie::FileEntryRecord*>(table)[1].filename) == "b.txt") {
                ++whole;
            }
        } else {
            ++refused;
            EXPECT_EQ(result, susie::kInternalError);
            ASSERT_EQ(boxes.Boxes().size(), 1u) << Shown();
            EXPECT_NE(boxes.Boxes()[0].text.find("応答が壊れています"), std::string::npos) << Shown();
        }
        LocalFree(table);
    }
    RecordProperty("whole", whole);
    RecordProperty("refused", refused);
}

// How long a call took, and what it returned.
template <typename Call>
std::pair<DWORD, int> Timed(Call call) {
    const DWORD start = GetTickCount();
    const int result = call();
    return {GetTickCount() - start, result};
}

TEST_F(HostAttacks, EndlessHeartbeatsAndEndlessProgressEndAtTheirBound) {
    core::SetPluginTimeLimit(300);
    struct Case {
        const char* what;
        uint32_t attack;
        bool getFile;
        bool withCallback;
        DWORD atLeast, atMost;  // milliseconds
        const char* message;
    };
    const Case cases[] = {
        // Counting in the shared block is no progress: no callback was given.
        {"heartbeat", fixture::kAttackBeat, false, false, 250, 2500, "応答がありません (0.3 秒)"},
        // A callback called for ever: the limit again each time, up to ten
        // limits in all.
        {"progress", 0, true, true, 2900, 6500, "応答がありません (3 秒)"},
        // The same plug-in given no callback: the limit alone.
        {"progress without a callback", 0, true, false, 250, 2500, "応答がありません (0.3 秒)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        core::PluginModule attacker(Attacker());
        ASSERT_EQ(attacker.Load(), susie::kTypeArchive);
        const std::string archive = ArchiveWith(c.attack, c.getFile ? fixture::kAttackProgress : 0);
        auto [took, result] = Timed([&] {
            if (!c.getFile) {
                HLOCAL table = nullptr;
                return attacker.GetArchiveInfo(archive.c_str(), 0, 0, &table);
            }
            HLOCAL bytes = nullptr;
            return attacker.GetFile(archive.c_str(), sizeof(fixture::ArchiveHeader), reinterpret_cast<char*>(&bytes),
                                    susie::kOutputMemory, c.withCallback ? core::SkipProgress : nullptr, 0);
        });
        EXPECT_EQ(result, susie::kInternalError);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << Shown();
        EXPECT_NE(boxes.Boxes()[0].text.find(c.message), std::string::npos) << Shown();
    }
}


TEST_F(HostAttacks, KillingTheProgramInTheMiddleOfAnEndlessCallEndsItsHost) {
    // The console checker as the program, with a plug-in that never returns
    // and a limit it will not reach.
    const std::string plugin = plugins.AddFixture("fx_hostile_loop_archive.spi");
    const std::string archive = files.Write("endless.fxa", hostile_testing::Archive({{"a.txt", "abc"}}));
    std::string command = "\"" + testing_support::ProgramFolder() + "tarnwick-check.exe\" test \"" + plugin + "\" \"" +
                          archive + "\" --time-limit 120";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION checker = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &checker));
    CloseHandle(checker.hThread);
    std::vector<DWORD> hosts;
    for (int i = 0; i < 100 && hosts.empty(); ++i) {
        Sleep(100);
        hosts = testing_support::PluginHostsOf(checker.dwProcessId);
    }
    ASSERT_EQ(hosts.size(), 1u);
    HANDLE host = OpenProcess(SYNCHRONIZE, FALSE, hosts[0]);
    ASSERT_TRUE(host);
    Sleep(1000);  // well inside GetArchiveInfo
    EXPECT_EQ(WaitForSingleObject(host, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateProcess(checker.hProcess, 9);
    CloseHandle(checker.hProcess);
    EXPECT_EQ(WaitForSingleObject(host, 5000), WAIT_OBJECT_0) << "the host outlived the program";
    CloseHandle(host);
}

}  // namespace
