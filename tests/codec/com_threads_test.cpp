// The writers run on worker threads. COM is brought up for a call where the
// thread has none and taken down again; a thread whose apartment the caller
// set up keeps it as it was.
#include "pixlode_host.h"
#include "file_helpers.h"
#include "test_support.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <thread>

namespace codec_test {
namespace {

struct ThreadRun {
    int saved = -1;
    int decoded = -1;
    HRESULT afterwards = E_FAIL;  // CoInitializeEx(MTA) once the library is done
};

// PNG writing and decoding both go through COM.
ThreadRun RunOnThread(DWORD apartment) {
    ThreadRun run;
    std::thread worker([&] {
        const bool own = apartment != 0xFFFFFFFF;
        if (own) CoInitializeEx(nullptr, apartment);
        const auto source = MakeDib(DibShape{24});
        testing_support::TempFolder folder;
        const std::string path = folder / "thread.png";
        run.saved = Library().codec->SavePng(path.c_str(), 0, source->header(), source->bits.data());
        DecodedDib decoded;
        run.decoded = DecodeFile(path, 0, decoded);
        run.afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(run.afterwards)) CoUninitialize();
        if (own) CoUninitialize();
    });
    worker.join();
    return run;
}

TEST(ComThreads, BareThreadIsLeftWithoutCom) {
    const ThreadRun run = RunOnThread(0xFFFFFFFF);
    EXPECT_EQ(run.saved, 0);
    EXPECT_EQ(run.decoded, 0);
    EXPECT_EQ(run.afterwards, S_OK) << "every initialisation of the library was undone";
}

TEST(ComThreads, MultithreadedCallerKeepsItsApartment) {
    const ThreadRun run = RunOnThread(COINIT_MULTITHREADED);
    EXPECT_EQ(run.saved, 0);
    EXPECT_EQ(run.decoded, 0);
    EXPECT_EQ(run.afterwards, S_FALSE) << "the caller's initialisation is still there";
}

TEST(ComThreads, SingleThreadedCallerKeepsItsApartment) {
    const ThreadRun run = RunOnThread(COINIT_APARTMENTTHREADED);
    EXPECT_EQ(run.saved, 0);
    EXPECT_EQ(run.decoded, 0);
    EXPECT_EQ(run.afterwards, RPC_E_CHANGED_MODE) << "still a single-threaded apartment";
}

}  // namespace
}  // namespace codec_test
