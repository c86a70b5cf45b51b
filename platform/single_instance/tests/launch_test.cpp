// A launch becomes the running instance only while no other instance runs on its
// data folder, whichever runtime folder either of them uses.
#include "launch.hpp"

#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace platform::single_instance {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct TempFolder {
    TempFolder() {
        // mkdtemp replaces the X's in place, so the name has to be a writable array. The path
        // copies the result before the array goes out of scope.
        char name[] = "/tmp/si-launch-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

const GuardNames kNames = guard_names("com.zelbora.test");
const HandOver kOwn{"/w", {"/exe"}};

// Stands in for an application that replies to a hand-over as soon as it arrives.
Deliver answer_at_once() {
    return [](HandOver, Reply reply) { reply.send(); };
}

TEST(DataFolderLock, IsHeldByOneTakerAtATimeAndCreatesTheFolder) {
    TempFolder root;
    const fs::path data = root.path / "share" / "com.zelbora.test";
    // The optional lets the test end this lock midway with reset, while the folder itself stays in
    // place.
    std::optional<DataFolderLock> first = DataFolderLock::take(data, milliseconds(0));
    ASSERT_TRUE(first->held());
    EXPECT_TRUE(fs::is_regular_file(data / kDataLockName));

    // The first lock is still held, so the wait of 100 ms runs out and the result is an object
    // that holds nothing, not an exception.
    EXPECT_FALSE(DataFolderLock::take(data, milliseconds(100)).held());
    first.reset();
    EXPECT_TRUE(DataFolderLock::take(data, milliseconds(0)).held());
}

TEST(DataFolderLock, IsTakenWhenItComesFreeWhileWaiting) {
    TempFolder root;
    auto first = std::make_unique<DataFolderLock>(DataFolderLock::take(root.path, milliseconds(0)));
    // This check comes before the thread starts, because a failed ASSERT returns from the test and
    // destroying a thread that is still joinable ends the process.
    ASSERT_TRUE(first->held());
    std::thread ending([&first] {
        std::this_thread::sleep_for(milliseconds(100));
        first.reset();
    });
    // The lock comes free after about 100 ms. The 20 seconds are only an upper limit, so a slow
    // machine does not fail the test.
    const DataFolderLock later = DataFolderLock::take(root.path, std::chrono::seconds(20));
    ending.join();
    EXPECT_TRUE(later.held());
}

// A lock that can never be taken throws, unlike one that is merely held by another taker, which
// comes back with held() false.
TEST(DataFolderLock, ThatCannotBeTakenAtAllFailsWithTheFolderAndTheReason) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& data);
    };
    const Case cases[] = {
        {"the folder is a file", [](const fs::path& data) { std::ofstream(data) << "x"; }},
        {"the lock file is a folder", [](const fs::path& data) { fs::create_directories(data / kDataLockName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const fs::path data = root.path / "com.zelbora.test";
        c.prepare(data);
        try {
            DataFolderLock::take(data, milliseconds(0));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // Only the fixed start of the message is compared. The reason after the colon may
            // vary, so it is printed but not checked.
            EXPECT_NE(std::string(error.what()).find("cannot lock the data folder " + data.string() + ": "),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(Launch, OnADataFolderInUseRunsOnlyWhenItCanHandOver) {
    enum class Runtime { same, other, none };
    struct Case {
        const char* name;
        Runtime first;
        Runtime later;
        LaunchRole expected;
    };
    const Case cases[] = {
        {"same runtime folder", Runtime::same, Runtime::same, LaunchRole::handed_over},
        {"another runtime folder", Runtime::same, Runtime::other, LaunchRole::data_folder_busy},
        {"later launch without a runtime folder", Runtime::same, Runtime::none, LaunchRole::data_folder_busy},
        {"first launch without a runtime folder", Runtime::none, Runtime::other, LaunchRole::data_folder_busy},
        {"neither has a runtime folder", Runtime::none, Runtime::none, LaunchRole::data_folder_busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the launches, so they are destroyed after them: both launches have ended
        // by the time their folders are removed.
        TempFolder same, other, data;
        const auto folder = [&](Runtime runtime) -> std::optional<fs::path> {
            if (runtime == Runtime::same) return same.path;
            if (runtime == Runtime::other) return other.path;
            return std::nullopt;
        };
        Launch first = start_instance(folder(c.first), data.path, kNames, {}, answer_at_once());
        ASSERT_EQ(first.role, LaunchRole::run);
        EXPECT_TRUE(first.data_lock.held());
        // Without a runtime folder the first launch still runs and holds the data lock, but it has
        // nothing to receive hand-overs with.
        EXPECT_EQ(first.hand_overs != nullptr, c.first != Runtime::none);

        // In the busy cases the first launch keeps the data lock throughout, so this wait of 200
        // ms bounds how long each of them takes.
        Launch later = start_instance(folder(c.later), data.path, kNames, kOwn, answer_at_once(), milliseconds(200));
        EXPECT_EQ(later.role, c.expected);
        EXPECT_FALSE(later.data_lock.held());
        EXPECT_EQ(later.hand_overs, nullptr);
        if (c.later == Runtime::other) {
            // Giving up left the other runtime folder free for the next launch there.
            EXPECT_FALSE(fs::exists(other.path / kNames.socket));
            EXPECT_EQ(start_guard(other.path, kNames, kOwn, answer_at_once()).role, GuardRole::primary);
        }
    }
}

TEST(Launch, ThatCannotLockItsDataFolderThrowsAndFreesItsRuntimeFolder) {
    TempFolder runtime, root;
    const fs::path data = root.path / "file";
    std::ofstream(data) << "x";
    // The data path is a regular file, so locking it fails. The checks after it show that the
    // socket is gone and that a new guard can become primary in the same runtime folder.
    EXPECT_THROW(start_instance(runtime.path, data, kNames, kOwn, answer_at_once()), std::runtime_error);
    EXPECT_FALSE(fs::exists(runtime.path / kNames.socket));
    EXPECT_EQ(start_guard(runtime.path, kNames, kOwn, answer_at_once()).role, GuardRole::primary);
}

}  // namespace
}  // namespace platform::single_instance
