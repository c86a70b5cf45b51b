/*
 * Tests the JSON store engine against real files in temporary folders. A test loads a store by
 * file name, changes its entries in memory through the id it gets back, and then has them written
 * by a save, a flush, a short delay or the engine's destruction before comparing the bytes on
 * disk. `write_store` and `replace_file`, which turn entries into text and swap it in for the old
 * file, are also tested on their own. For failing writes, `Reports` collects what the engine
 * reports so that the test can wait for it.
 */
#include "platform/store_engine.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>

#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using platform::StoreEngine;
using platform::StoreError;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// A save delay no test run reaches, so the timer plays no part and a write comes only from what
// the test does itself.
constexpr std::chrono::hours never{24};

platform::StoreValue shared(json value) { return std::make_shared<const json>(std::move(value)); }

// Turns the callback form of `save` into a blocking call: empty means the write succeeded, a text
// is the error. The lambda holds `done` by reference, which works because `get()` keeps this frame
// alive until the value is set. If the callback never ran, this would wait forever.
std::optional<std::string> save_now(StoreEngine& engine, uint64_t rid) {
    std::promise<std::optional<std::string>> done;
    engine.save(rid, [&](std::optional<std::string> error) { done.set_value(error); });
    return done.get_future().get();
}

// Directory iteration has no defined order, so the names are sorted to let tests compare or index
// them. "zelbora.json" then comes before "zelbora.json.corrupt-...".
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// The bytes write_store gives for `entries`.
std::string serialised(const platform::StoreEntries& entries) {
    TempFolder folder;
    platform::replace_file(folder.path() / "out.json", [&](int fd) { platform::write_store(fd, entries); });
    return read_file(folder.path() / "out.json");
}

// The bytes are captured by value because the returned function outlives the argument, which
// callers pass as a temporary. `ASSERT_EQ` returns from the function it stands in, so the lambda
// must return void; a failed check leaves the lambda only, not the calling test.
std::function<void(int)> writing(const std::string& bytes) {
    return [bytes](int fd) { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); };
}

// `depth` arrays, one inside the other, as file text: {"k": [[...]]}.
std::string nested_file(size_t depth) {
    return "{\"k\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Builds from the inside out: it starts with one empty array and wraps it `depth - 1` times, so 3
// gives [[[]]]. Depth 0 gives the same as 1. Moving the value saves copying the whole tree at each
// level.
json nested_value(size_t depth) {
    json value = json::array();
    for (size_t i = 1; i < depth; ++i) value = json::array({std::move(value)});
    return value;
}

TEST(WriteStore, EqualsAnOrderedDumpWithTwoSpaces) {
    // The cases cover where hand-written output could drift from the library's: NaN is dumped as
    // null, binary values as an object, control characters as escapes, and empty containers
    // without inner line breaks. The text with a zero byte needs its explicit length of 8, or it
    // would end at "nul".
    const std::vector<std::vector<std::pair<std::string, json>>> cases = {
        {},
        {{"a", 1}},
        {{"z", json::object()}, {"a", json::array()}, {"m", nullptr}},
        {{"PRE", {{"theme", "dark"}, {"layout", {{"sidebarCollapsed", false}}}}},
         {"SEM", json::array({json::array({"id-1", {{"name", "Mis Datos"}}})})}},
        {{"línea\n\"dos\"", "texto con\nsalto y \"comillas\" ñ"}, {"n", 1.5}},
        {{"big", json::array({std::string(300 * 1024, 'x'), std::string(100, 'y')})}, {"after", true}},
        {{"numbers", json::array({0, -7, 1765770000000, std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<uint64_t>::max(), 0.1, -0.0, 1e20, 5.5, 3.0,
                                  std::numeric_limits<double>::quiet_NaN()})}},
        {{"texts", json::array({"", "tab\there", "back\\slash", std::string("nul\0byte", 8), "\x01\x1f\x7f",
                                "á é ñ ü €", "emoji 😀"})}},
        {{"", json::object()}, {"ñandú", {{"", ""}, {"clave \"rara\"", {{"a", json::array()}}}}}},
        {{"empties", json::array({json::array(), json::object(), json::array({json::object()})})}},
        {{"deep", nested_value(platform::kStoreMaxDepth)}},
        {{"bytes", json::array({json::binary({1, 2, 3}), json::binary({}, 7)})}},
    };
    for (const auto& pairs : cases) {
        platform::StoreEntries entries;
        ordered_json expected = ordered_json::object();
        for (const auto& [key, value] : pairs) {
            entries.emplace_back(key, std::make_shared<const json>(value));
            // Only the top-level keys keep insertion order. The nested objects come from `json`,
            // which sorts its keys, so "layout" precedes "theme" on both sides although the case
            // lists "theme" first.
            expected[key] = ordered_json(value);
        }
        EXPECT_EQ(serialised(entries), expected.dump(2));
    }
}

TEST(WriteStore, RefusesWhatCannotBeWrittenAndLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        json value;
    } cases[] = {
        {"nested one level too deep", nested_value(platform::kStoreMaxDepth + 1)},
        {"a text that is not UTF-8", json::array({"ok", std::string("\xff\xfe")})},
        {"a key that is not UTF-8", {{std::string("\xc3"), 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.path() / "out.json";
        write_file(file, "{\n  \"a\": 1\n}");
        // The valid entry comes before the bad one and changes "a" from 1 to 2, so a write that
        // got part of the way into the file would show in the comparison below.
        const platform::StoreEntries entries{{"a", std::make_shared<const json>(2)},
                                             {"k", std::make_shared<const json>(c.value)}};
        EXPECT_ANY_THROW(platform::replace_file(file, [&](int fd) { platform::write_store(fd, entries); }));
        EXPECT_EQ(read_file(file), "{\n  \"a\": 1\n}");
        // A leftover temporary file would appear here as a second name.
        EXPECT_EQ(files_in(folder.path()), std::vector<fs::path>{"out.json"});
    }
}

// googletest builds a new fixture for each test, so every test starts with its own folder and no
// store file.
class StoreEngineTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path file() const { return folder.path() / "zelbora.json"; }
};

TEST_F(StoreEngineTest, WritesTheFileIndentedByTwoSpacesInInsertionOrder) {
    {
        // The inner block ends the engine's life before the file is read. With the timer out of
        // play, it is the destructor that writes these entries.
        StoreEngine engine(folder.path());
        uint64_t rid = engine.load("zelbora.json", never);
        engine.set(rid, "SEM", shared(json::array({json::array({"s1", {{"name", "Mis Datos"}}})})));
        engine.set(rid, "ACT", shared("s1"));
        engine.set(rid, "PRE", shared({{"theme", "dark"}}));
        engine.set(rid, "ACT", shared("s2"));  // keeps its place
    }
    EXPECT_EQ(read_file(file()),
              "{\n"
              "  \"SEM\": [\n"
              "    [\n"
              "      \"s1\",\n"
              "      {\n"
              "        \"name\": \"Mis Datos\"\n"
              "      }\n"
              "    ]\n"
              "  ],\n"
              "  \"ACT\": \"s2\",\n"
              "  \"PRE\": {\n"
              "    \"theme\": \"dark\"\n"
              "  }\n"
              "}");
}

TEST_F(StoreEngineTest, ReadsComeFromMemoryRightAfterAWrite) {
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", never);
    engine.set(rid, "k", shared({{"a", 1}}));
    EXPECT_EQ(*engine.get(rid, "k"), json({{"a", 1}}));
    EXPECT_TRUE(engine.has(rid, "k"));
    EXPECT_EQ(engine.get(rid, "missing"), nullptr);
    engine.set(rid, "nothing", shared(nullptr));
    // `get` returns a pointer, so a stored JSON null is a valid pointer to null, while the missing
    // key above gives a null pointer. Callers have to test the pointer before they look at the
    // value.
    EXPECT_EQ(*engine.get(rid, "nothing"), json(nullptr));
    engine.set(rid, "off", shared(false));
    EXPECT_EQ(*engine.get(rid, "off"), json(false));
    EXPECT_FALSE(fs::exists(file()));  // nothing written before the delay
}

TEST_F(StoreEngineTest, AMissingFileIsAnEmptyStoreAndIsNotCreatedByLoading) {
    // Neither the folder nor the file exists here, and loading must create neither.
    StoreEngine engine(folder.path() / "not-yet");
    uint64_t rid = engine.load("zelbora.json", never);
    EXPECT_EQ(engine.length(rid), 0u);
    EXPECT_FALSE(fs::exists(folder.path() / "not-yet"));
}

TEST_F(StoreEngineTest, LoadingTheSameFileAgainSharesTheStoreWithoutReadingTheDisk) {
    write_file(file(), R"({"z": 1, "a": 2})");
    StoreEngine engine(folder.path());
    uint64_t first = engine.load("zelbora.json", never);
    engine.set(first, "new", shared("value"));
    write_file(file(), R"({"other": true})");  // a change behind the store's back
    uint64_t second = engine.load("zelbora.json", std::chrono::milliseconds(100));
    EXPECT_EQ(first, second);
    EXPECT_EQ(engine.find("zelbora.json"), first);
    // `find` looks up stores that are already loaded and does not load one, so a name not loaded
    // yet gives no id.
    EXPECT_EQ(engine.find("zelbora-auth.json"), std::nullopt);
    std::vector<std::string> keys;
    for (const auto& [key, value] : engine.entries(second)) keys.push_back(key);
    // "other" is absent because the second load did not read the file again. "z" before "a" shows
    // that the order in the file is kept, not sorted, with later keys added after it.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "new"}));
}

TEST_F(StoreEngineTest, DeletingAndClearing) {
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", never);
    engine.set(rid, "a", shared(1));
    engine.set(rid, "b", shared(2));
    EXPECT_TRUE(engine.remove(rid, "a"));
    // `remove` tells whether the key was there, so the second call returns false instead of
    // throwing.
    EXPECT_FALSE(engine.remove(rid, "a"));
    engine.set(rid, "a", shared(3));  // a key set again goes to the end
    EXPECT_EQ(serialised(engine.entries(rid)), "{\n  \"b\": 2,\n  \"a\": 3\n}");
    engine.clear(rid);
    EXPECT_EQ(engine.length(rid), 0u);
    EXPECT_EQ(save_now(engine, rid), std::nullopt);
    EXPECT_EQ(read_file(file()), "{}");
}

TEST_F(StoreEngineTest, PendingChangesAreWrittenWhenFlushedAndOnDestruction) {
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", never);
    uint64_t auth = engine.load("zelbora-auth.json", never);
    engine.set(rid, "a", shared(1));
    engine.set(auth, "token", shared("t"));
    // One call writes both stores. The engine is still alive when the files are read, so these
    // bytes come from the flush and not from the destructor.
    engine.flush_all();
    EXPECT_EQ(read_file(file()), "{\n  \"a\": 1\n}");
    EXPECT_EQ(read_file(folder.path() / "zelbora-auth.json"), "{\n  \"token\": \"t\"\n}");
}

TEST_F(StoreEngineTest, AutoSaveWritesAfterTheDelay) {
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", std::chrono::milliseconds(10));
    engine.set(rid, "a", shared(1));
    // Polls instead of sleeping once for a fixed time: up to 500 waits of 10 ms, about 5 seconds,
    // on a slow machine, but ending as soon as the file has content.
    for (int i = 0; i < 500 && read_file(file()).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(read_file(file()), "{\n  \"a\": 1\n}");
}

TEST_F(StoreEngineTest, ReloadReplacesMemoryWithTheFile) {
    write_file(file(), R"({"a": 1})");
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", never);
    engine.set(rid, "unsaved", shared(true));
    write_file(file(), R"({"b": 2})");
    // Reloading drops changes that were never saved: "unsaved" existed only in memory and is gone
    // afterwards.
    engine.reload(rid);
    EXPECT_EQ(*engine.get(rid, "b"), json(2));
    EXPECT_FALSE(engine.has(rid, "unsaved"));
}

TEST_F(StoreEngineTest, AnUnreadableFileIsMovedAsideAndNeverOverwritten) {
    // Only a file holding exactly one JSON object counts as a store. Valid JSON of another type,
    // an empty file and an object followed by more text are treated like a truncated one.
    for (const std::string bytes : {"{\"a\": 1,", "[1, 2]", "", "\"text\"", "{} trailing"}) {
        SCOPED_TRACE(bytes);
        // Each round has its own folder, or the files set aside in earlier rounds would upset the
        // count below.
        TempFolder own;
        const fs::path path = own.path() / "zelbora.json";
        write_file(path, bytes);
        {
            StoreEngine engine(own.path());
            uint64_t rid = engine.load("zelbora.json", never);
            EXPECT_EQ(engine.length(rid), 0u);
            // Gives the engine something to write when the block ends, which shows that the new
            // file does not replace the one set aside.
            engine.set(rid, "fresh", shared(1));
        }
        auto files = files_in(own.path());
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "zelbora.json");
        // `rfind` with position 0 can match only at the start, so a result of 0 means the name
        // begins with this prefix.
        EXPECT_EQ(files[1].string().rfind("zelbora.json.corrupt-", 0), 0u);
        EXPECT_EQ(read_file(own.path() / files[1]), bytes);
        EXPECT_EQ(read_file(path), "{\n  \"fresh\": 1\n}");
    }
}

TEST_F(StoreEngineTest, AFileNestedTooDeepIsMovedAsideWithoutCrashing) {
    // Far past the depth limit, and deep enough that code calling itself once per level could run
    // out of stack.
    const std::string bytes = nested_file(200000);
    write_file(file(), bytes);
    {
        StoreEngine engine(folder.path());
        uint64_t rid = engine.load("zelbora.json", never);
        EXPECT_EQ(engine.length(rid), 0u);
        engine.set(rid, "fresh", shared(1));
    }
    auto files = files_in(folder.path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].string().rfind("zelbora.json.corrupt-", 0), 0u);
    EXPECT_EQ(read_file(folder.path() / files[1]), bytes);
    EXPECT_EQ(read_file(file()), "{\n  \"fresh\": 1\n}");
}

TEST_F(StoreEngineTest, AFileAtTheDepthLimitLoads) {
    // The limit counts the arrays under the key, not the object around them: this file has
    // `kStoreMaxDepth` arrays inside the outer braces and still loads.
    write_file(file(), nested_file(platform::kStoreMaxDepth));
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", never);
    EXPECT_EQ(*engine.get(rid, "k"), nested_value(platform::kStoreMaxDepth));
    EXPECT_EQ(files_in(folder.path()), std::vector<fs::path>{"zelbora.json"});
}

TEST_F(StoreEngineTest, SettingAValuePastALimitIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        json value;
        const char* message;
    };
    // The large text alone is as long as a whole file may be, so its quotes and brackets push it
    // past the limit. Both depth cases expect the same message, whether one level over or
    // thousands.
    const Case cases[] = {
        {"one level too deep", nested_value(platform::kStoreMaxDepth + 1), "nested deeper than 100 levels"},
        {"far too deep", nested_value(20000), "nested deeper than 100 levels"},
        {"too large", json::array({std::string(platform::kStoreMaxFileBytes, 'x')}),
         "larger than a store file may be"},
    };
    StoreEngine engine(folder.path());
    uint64_t rid = engine.load("zelbora.json", never);
    engine.set(rid, "k", shared("before"));
    EXPECT_EQ(save_now(engine, rid), std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            engine.set(rid, "k", shared(c.value));
            // Reached only if `set` did not throw. It records the failure and goes on, so the
            // stored value is still checked below.
            ADD_FAILURE() << "accepted";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // A refused `set` must leave the earlier value in place, not remove the key.
        EXPECT_EQ(*engine.get(rid, "k"), json("before"));
    }
    // Exactly at the limit is accepted, and after the refusals above the store still takes changes
    // and saves them.
    engine.set(rid, "k", shared(nested_value(platform::kStoreMaxDepth)));
    EXPECT_EQ(save_now(engine, rid), std::nullopt);
    EXPECT_EQ(json::parse(read_file(file()))["k"], nested_value(platform::kStoreMaxDepth));
}

TEST_F(StoreEngineTest, TemporaryFilesOlderThanTheEngineAreRemovedAtLoad) {
    const auto now = fs::file_time_type::clock::now();
    // A file is removed only if its name is a dot, this store's name and ".tmp-", and it is older
    // than the engine. The second file is dated an hour ahead and stays; the last has no leading
    // dot and stays in spite of its age.
    const struct {
        const char* name;
        fs::file_time_type written;
        bool kept;
    } files[] = {
        {".zelbora.json.tmp-a1b2c3", now - std::chrono::hours(1), false},
        {".zelbora.json.tmp-d4e5f6", now + std::chrono::hours(1), true},  // as if this run's own write
        {".zelbora-auth.json.tmp-g7h8i9", now - std::chrono::hours(1), true},  // another store's
        {"zelbora.json.tmp-notours", now - std::chrono::hours(1), true},
    };
    for (const auto& f : files) {
        write_file(folder.path() / f.name, "partial");
        // Set after writing, since the write itself would reset the time to now.
        fs::last_write_time(folder.path() / f.name, f.written);
    }
    StoreEngine engine(folder.path());
    engine.load("zelbora.json", never);
    for (const auto& f : files) EXPECT_EQ(fs::exists(folder.path() / f.name), f.kept) << f.name;
}

TEST_F(StoreEngineTest, AFolderInPlaceOfTheFileFailsTheLoad) {
    // A folder under the store's name is an error for the caller, neither taken for a missing file
    // nor moved aside.
    fs::create_directories(file());
    StoreEngine engine(folder.path());
    EXPECT_THROW(engine.load("zelbora.json", never), StoreError);
}

TEST_F(StoreEngineTest, OnlyPlainFileNamesAreStorePaths) {
    StoreEngine engine(folder.path());
    // Joining a folder with an absolute path gives the absolute path alone, and ".." climbs to the
    // parent, so names like these would lead away from the store folder.
    for (const std::string name : {"", ".", "..", "a/b", "../zelbora.json", "/etc/passwd", "sub/"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(engine.load(name, never), StoreError);
    }
}

TEST_F(StoreEngineTest, UnknownResourceIdsFail) {
    // Nothing has been loaded, so no id is valid. An unknown id throws, whereas an unknown key in
    // a loaded store just gives a null pointer.
    StoreEngine engine(folder.path());
    EXPECT_THROW(engine.get(42, "a"), StoreError);
    EXPECT_THROW(engine.set(42, "a", shared(1)), StoreError);
}

TEST_F(StoreEngineTest, AFailedWriteIsReportedAndKeepsTheData) {
    // The engine's folder is in fact a regular file. Loading still succeeds as an empty store; the
    // trouble shows only on writing, which must hand back an error and keep the value in memory.
    write_file(folder.path() / "blocker", "a file where the folder should be");
    StoreEngine engine(folder.path() / "blocker");
    uint64_t rid = engine.load("zelbora.json", never);
    engine.set(rid, "a", shared(1));
    EXPECT_NE(save_now(engine, rid), std::nullopt);
    EXPECT_EQ(*engine.get(rid, "a"), json(1));
}

// The write reports of one engine, in order.
class Reports {
public:
    // The returned function keeps a pointer to this object, so the object must outlive the engine,
    // or the engine must be given another callback first.
    platform::WriteReport report() {
        return [this](const std::string& name, const std::optional<std::string>& error) {
            std::lock_guard lock(mutex_);
            seen_.emplace_back(name, error);
            changed_.notify_all();
        };
    }
    // Waits until a report matching `wanted` arrives; false after a long time.
    bool wait_for(const std::function<bool(const std::string&, const std::optional<std::string>&)>& wanted) {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, so a report that arrived before this call
        // counts too. It runs with the mutex held, which keeps `seen_` from changing during the
        // scan.
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            for (; checked_ < seen_.size(); ++checked_) {
                if (wanted(seen_[checked_].first, seen_[checked_].second)) return true;
            }
            return false;
        });
    }
    size_t count() {
        // Reports can arrive from the engine's background writes while the test is counting, hence
        // the lock.
        std::lock_guard lock(mutex_);
        return seen_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, std::optional<std::string>>> seen_;
    size_t checked_ = 0;
};

// Passed to `wait_for` as the wanted report. Checking the name keeps a report about another store
// from counting.
bool failed(const std::string& name, const std::optional<std::string>& error) {
    return name == "zelbora.json" && error.has_value();
}
// A report without an error; the engine sends one when a write succeeds after a failure.
bool recovered(const std::string& name, const std::optional<std::string>& error) {
    return name == "zelbora.json" && !error.has_value();
}

TEST_F(StoreEngineTest, AFailedBackgroundWriteIsReportedAndRetriedUntilItSucceeds) {
    // A file where the store's folder should be: nothing can be written in it.
    const fs::path store_folder = folder.path() / "data";
    write_file(store_folder, "in the way");
    // Declared before the engine so that it is destroyed after it and can still receive a report
    // from the engine's last write.
    Reports reports;
    StoreEngine engine(store_folder);
    engine.report_writes(reports.report());
    uint64_t rid = engine.load("zelbora.json", std::chrono::milliseconds(10));
    engine.set(rid, "a", shared(1));
    ASSERT_TRUE(reports.wait_for(failed));
    // Tried again without any further change.
    ASSERT_TRUE(reports.wait_for(failed));

    // Clears the way without touching the store. The engine creates the folder itself on its next
    // try, as the read below confirms.
    fs::remove(store_folder);
    ASSERT_TRUE(reports.wait_for(recovered));
    EXPECT_EQ(read_file(store_folder / "zelbora.json"), "{\n  \"a\": 1\n}");
    // Taken once the recovery report is in, as the baseline for the check that ordinary writes add
    // none.
    const size_t after_recovery = reports.count();

    // Later successful writes report nothing.
    engine.set(rid, "b", shared(2));
    engine.flush_all();
    EXPECT_EQ(read_file(store_folder / "zelbora.json"), "{\n  \"a\": 1,\n  \"b\": 2\n}");
    EXPECT_EQ(reports.count(), after_recovery);
}

TEST_F(StoreEngineTest, FlushingReturnsAfterOneTryWhenTheWriteKeepsFailing) {
    const fs::path store_folder = folder.path() / "data";
    write_file(store_folder, "in the way");
    Reports reports;
    {
        StoreEngine engine(store_folder);
        engine.report_writes(reports.report());
        // The timer is out of play, so the flush makes the only try before the count is checked.
        uint64_t rid = engine.load("zelbora.json", never);
        engine.set(rid, "a", shared(1));
        EXPECT_NE(engine.flush_all(), std::nullopt);
        EXPECT_EQ(reports.count(), 1u);
        EXPECT_TRUE(reports.wait_for(failed));
        // Without a callback, the try made on destruction cannot add a report, so the count stays
        // at 1 after the block. The test gets there only if the destructor returns while the write
        // still fails.
        engine.report_writes(nullptr);
    }  // and so does the destructor
    EXPECT_EQ(reports.count(), 1u);
}

TEST_F(StoreEngineTest, AnInterruptedReplacementLeavesThePreviousFileIntact) {
    write_file(file(), "{\n  \"a\": 1\n}");
    // The third argument runs before the new file takes the old one's place, so throwing there
    // stands for a stop halfway through. The error must reach the caller and the old bytes must
    // remain.
    EXPECT_THROW(platform::replace_file(file(), writing("{\n  \"a\": 2\n}"), [] { throw StoreError("power cut"); }),
                 StoreError);
    EXPECT_EQ(read_file(file()), "{\n  \"a\": 1\n}");
    EXPECT_EQ(files_in(folder.path()), std::vector<fs::path>{"zelbora.json"});  // no temporary file left

    // The same replacement without the interruption goes through, which shows that it was the hook
    // that stopped the first one.
    platform::replace_file(file(), writing("{\n  \"a\": 2\n}"));
    EXPECT_EQ(read_file(file()), "{\n  \"a\": 2\n}");
    EXPECT_EQ(files_in(folder.path()), std::vector<fs::path>{"zelbora.json"});
}

}  // namespace
