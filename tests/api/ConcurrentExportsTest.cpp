// The exports called from several threads at once: each call runs whole
// before the next one touches the engine state, so no call sees a module
// half made or half deleted, and every call gives one of its own results.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "orven.h"

using orven::test::writeFile;

TEST(ConcurrentExports, ThreadsNeverSeeTheEngineStateHalfChanged) {
    orven::test::EngineWorkDir work;
    FinalizeOrvenInterface();
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 0), 1);
    writeFile(work.file("a.h"), "A");
    ASSERT_EQ(CreateNewOXAModule("Saved", "a module on disk"), 1);
    ASSERT_EQ(AddNewGroupOfServices("G", "group"), 1);
    ASSERT_EQ(SaveOXAModule("saved.oxa"), 1);

    std::atomic<int> wrong{0};
    auto expectOneOf = [&](int result, std::initializer_list<int> allowed) {
        for (int a : allowed) {
            if (result == a)
                return;
        }
        ++wrong;
    };
    constexpr int kRounds = 400;
    std::vector<std::thread> threads;
    // Replaces and deletes the current module.
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            expectOneOf(CreateNewOXAModule("M", "made by a thread"), {1});
            expectOneOf(AddNewGroupOfServices("G", "group"), {0, 1});
            expectOneOf(DeleteCurrentOXAModule(), {0, 1});
        }
    });
    // Large texts of whatever module is current: copying them takes long
    // enough for the module to go meanwhile, unless the calls wait.
    const std::string big(1 << 20, 'x');
    threads.emplace_back([&] {
        std::vector<char> buffer(big.size() + 1);
        for (int i = 0; i < kRounds; ++i) {
            expectOneOf(ChangeOXAModuleGlobalData(big.c_str()), {0, 1});
            int got = RetrieveOXAModuleGlobalData(buffer.data(), static_cast<int>(buffer.size()));
            expectOneOf(got, {0, 1});
            if (got == 1 && buffer[0] != '\0' && std::string(buffer.data()) != big)
                ++wrong;
        }
    });
    // Reads and changes whatever module is current.
    threads.emplace_back([&] {
        char name[64];
        for (int i = 0; i < kRounds * 4; ++i) {
            int groups = NumberOfGroups();
            expectOneOf(groups, {0, 1, 2});
            expectOneOf(GetNameOfGroupByPos(0, sizeof name, name), {0, 1});
            expectOneOf(CreateOXAService("G", ("s" + std::to_string(i % 7)).c_str(), "d"), {0, 1});
            expectOneOf(NumberOfServices("G") <= 7 ? 1 : 0, {1});
            expectOneOf(ChangeOXAModuleGlobalCode("int x;"), {0, 1});
        }
    });
    // Loads, saves and keeps external files in the store.
    threads.emplace_back([&] {
        char error[128];
        for (int i = 0; i < kRounds / 4; ++i) {
            expectOneOf(LoadOXAModule("saved.oxa", sizeof error, error), {1});
            expectOneOf(ChangeExternalDataEntry(0, 0, ".", "a.h"), {0, 1});
            expectOneOf(SaveOXAModule("thread.oxa"), {0, 1});
            expectOneOf(DeleteExternalDataEntry(0, 0), {0, 1});
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // The engine is still whole: a module saved by a thread loads again.
    char error[128] = "";
    EXPECT_EQ(LoadOXAModule("thread.oxa", sizeof error, error), 1) << error;
    FinalizeOrvenInterface();
}
