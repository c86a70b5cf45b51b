// The command sets as the shell calls them, against a stand-in application.
#include "platform/command_sets.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// Drives the platform's command sets through their handler tables and checks the answers, the
// files they leave on disk and the events they raise. The fixture gives each test a fresh folder
// as data home, and its call() turns a handler's two callbacks into one Answer that a test can
// compare. Initialising a plugin lets it register page scripts, exit hooks and close saves with
// StandInApp, which only keeps them, so a test runs a hook itself at the moment it wants to act
// out a closing window or an ending program. A plugin must therefore be initialised before a test
// reaches into those lists.
class StandInApp : public platform::AppHandle {
public:
    // The identifier names the program's folder below the data home, so it must stay equal to the
    // last part of the fixture's data path.
    StandInApp() { context_.config.identifier = "com.zelbora.planner"; }
    const config::ApplicationContext& context() const override { return context_; }
    // Raised from the store's writer thread too.
    void emit(const std::string& event, const nlohmann::json& payload) override {
        // The writer thread appends here while the test thread reads in event(), so both sides
        // take this mutex before touching events_.
        std::lock_guard lock(events_mutex_);
        events_.emplace_back(event, payload);
        event_raised_.notify_all();
    }
    // Waits for the count-th event (1 is the first); nullopt after a long time.
    std::optional<std::pair<std::string, json>> event(size_t count) {
        std::unique_lock lock(events_mutex_);
        // The predicate looks at the number of events so far, so an event raised before this call
        // is found at once and a spurious wake-up does no harm. Events are not consumed: asking
        // for the same count again gives the same event.
        if (!event_raised_.wait_for(lock, std::chrono::seconds(20), [&] { return events_.size() >= count; })) {
            return std::nullopt;
        }
        // The pair is copied while the lock is still held, so a later emit() that makes the vector
        // grow cannot disturb what the caller got.
        return events_[count - 1];
    }
    // Runs the task at once on the calling thread, so posted work is finished when this returns
    // and the tests need no event loop.
    void post_to_ui(std::function<void()> task) override { task(); }
    void add_page_script(std::string source) override { page_scripts.push_back(std::move(source)); }
    void on_exit(std::function<void()> hook) override { exit_hooks.push_back(std::move(hook)); }
    // The callback answers nullopt when nothing is left unsaved, or else the reason the write
    // failed.
    void save_before_close(std::function<std::optional<std::string>()> save) override {
        close_saves.push_back(std::move(save));
    }

    std::vector<std::string> page_scripts;
    std::vector<std::function<void()>> exit_hooks;
    std::vector<std::function<std::optional<std::string>()>> close_saves;

private:
    config::ApplicationContext context_;
    std::mutex events_mutex_;
    std::condition_variable event_raised_;
    std::vector<std::pair<std::string, json>> events_;
};

// What one command came back with; call() fills exactly one of the two fields. A command that
// answers JSON null has a value holding json(nullptr), which differs from an empty optional, so
// comparing value with json(nullptr) also proves that the command succeeded.
struct Answer {
    std::optional<json> value;
    std::optional<std::string> error;
};

// Points the data folder and PATH at fresh places for one test.
class CommandsTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so two of these tests cannot run side by side
    // in one process. The variable is set before a test body initialises a plugin. PATH is only
    // remembered here; the opener test is the one that changes it.
    CommandsTest() {
        setenv("XDG_DATA_HOME", root.path().c_str(), 1);
        old_path = getenv("PATH") ? getenv("PATH") : "";
    }
    ~CommandsTest() override { setenv("PATH", old_path.c_str(), 1); }

    // Looks the command up in the set, runs its handler on this thread and blocks until one of the
    // two callbacks fires, on whichever thread that happens. A handler that never answers would
    // hang the test, and one that answers twice would make set_value throw. The scopes are
    // borrowed pointers, and null means that the call carries none.
    Answer call(const platform::CommandSet& set, const std::string& command, json args,
                const config::CommandScope* scope = nullptr, const config::CommandScope* global = nullptr) {
        platform::CommandCall c;
        // Builds keys of the form "plugin:opener|open_url", the same spelling the link
        // interception test looks for in the page script.
        c.key = "plugin:" + set.name + "|" + command;
        c.set = set.name;
        c.command = command;
        c.args = std::move(args);
        c.window_label = "main";
        c.scope = scope;
        c.global_scope = global;
        auto handler = set.handlers.find(command);
        // An unknown command becomes an ordinary error answer, so a check on error alone is met by
        // a missing handler as well as by a refusal.
        if (handler == set.handlers.end()) return {std::nullopt, "no handler"};
        // Both callbacks share ownership of the promise, so it lives for as long as either of them
        // is kept, and the callbacks stay copyable although a promise is not.
        auto promise = std::make_shared<std::promise<Answer>>();
        handler->second(c, {[promise](json v) { promise->set_value({std::move(v), std::nullopt}); },
                            [promise](std::string e) { promise->set_value({std::nullopt, std::move(e)}); }});
        return promise->get_future().get();
    }

    // Each call initialises the plugin against the same app, so hooks pile up: after a second
    // store plugin, exit_hooks.front() still belongs to the first. The set is returned by value
    // and outlives the plugin object, which is a temporary at the calls here.
    platform::CommandSet only_set(const platform::Plugin& plugin) {
        auto sets = plugin.initialise(app);
        EXPECT_EQ(sets.size(), 1u);
        return sets.front();
    }

    TempFolder root;
    // Only the path is set here, not the folder, and tests that need the folder on disk make it
    // themselves. It is built from root, so root has to be declared first.
    fs::path data = root.path() / "com.zelbora.planner";
    StandInApp app;
    std::string old_path;
};

TEST_F(CommandsTest, StoreCommandsAsThePagesCallThem) {
    auto store = only_set(platform::store_plugin());
    json rid = call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", 100}}}}).value.value();
    EXPECT_TRUE(rid.is_number_unsigned());
    // Loading the same path again gives the same resource id instead of a second store on one
    // file. get_store only looks among the loaded stores and answers null for the rest.
    EXPECT_EQ(call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", 100}}}}).value, rid);
    EXPECT_EQ(call(store, "get_store", {{"path", "zelbora.json"}}).value, rid);
    EXPECT_EQ(call(store, "get_store", {{"path", "other.json"}}).value, json(nullptr));

    EXPECT_EQ(call(store, "set", {{"rid", rid}, {"key", "ACT"}, {"value", "s1"}}).value, json(nullptr));
    EXPECT_EQ(call(store, "set", {{"rid", rid}, {"key", "PSH"}, {"value", json::array()}}).value, json(nullptr));
    // The answer is a pair of value and presence, so a missing key, [null, false], can be told
    // from a key that holds null.
    EXPECT_EQ(call(store, "get", {{"rid", rid}, {"key", "ACT"}}).value, json::parse(R"(["s1", true])"));
    EXPECT_EQ(call(store, "get", {{"rid", rid}, {"key", "nope"}}).value, json::parse(R"([null, false])"));
    EXPECT_EQ(call(store, "has", {{"rid", rid}, {"key", "ACT"}}).value, json(true));
    EXPECT_EQ(call(store, "keys", {{"rid", rid}}).value, json::parse(R"(["ACT", "PSH"])"));
    EXPECT_EQ(call(store, "values", {{"rid", rid}}).value, json::parse(R"(["s1", []])"));
    EXPECT_EQ(call(store, "entries", {{"rid", rid}}).value, json::parse(R"([["ACT", "s1"], ["PSH", []]])"));
    EXPECT_EQ(call(store, "length", {{"rid", rid}}).value, json(2));
    // Entries are applied in order and the last one for a key wins: "a" becomes 1 and then 2,
    // while "PSH" is overwritten in place, which leaves three entries. ACT, PSH, a is both
    // insertion order and byte order, so this expectation holds for either.
    EXPECT_EQ(call(store, "set_many", {{"rid", rid}, {"entries", json::parse(R"([["a", 1], ["PSH", []], ["a", 2]])")}}).value,
              json(nullptr));
    EXPECT_EQ(call(store, "entries", {{"rid", rid}}).value, json::parse(R"([["ACT", "s1"], ["PSH", []], ["a", 2]])"));
    // One bad entry refuses the whole batch: the second key is the number 2, so the valid "b"
    // before it must not be stored either.
    EXPECT_TRUE(call(store, "set_many", {{"rid", rid}, {"entries", json::parse(R"([["b", 1], [2, 3]])")}}).error);
    EXPECT_EQ(call(store, "has", {{"rid", rid}, {"key", "b"}}).value, json(false));
    call(store, "delete", {{"rid", rid}, {"key", "a"}});
    EXPECT_EQ(call(store, "length", {{"rid", rid}}).value, json(2));
    // The answer tells whether the key was there, so deleting it a second time is not an error but
    // gives false.
    EXPECT_EQ(call(store, "delete", {{"rid", rid}, {"key", "ACT"}}).value, json(true));
    EXPECT_EQ(call(store, "delete", {{"rid", rid}, {"key", "ACT"}}).value, json(false));
    EXPECT_EQ(call(store, "save", {{"rid", rid}}).value, json(nullptr));
    EXPECT_EQ(read_file(data / "zelbora.json"), "{\n  \"PSH\": []\n}");
    EXPECT_EQ(call(store, "clear", {{"rid", rid}}).value, json(nullptr));
    EXPECT_EQ(call(store, "length", {{"rid", rid}}).value, json(0));
    // clear emptied the store in memory while the file still holds what save wrote, so reading it
    // again brings back PSH alone.
    EXPECT_EQ(call(store, "reload", {{"rid", rid}}).value, json(nullptr));
    EXPECT_EQ(call(store, "keys", {{"rid", rid}}).value, json::parse(R"(["PSH"])"));
}

TEST_F(CommandsTest, StoreRefusesPathsOutsideTheDataFolderAndBadArguments) {
    auto store = only_set(platform::store_plugin());
    // One case for each way out of a plain name: climbing, an absolute path, a subfolder, the
    // empty name and the parent folder itself.
    for (const char* path : {"../zelbora.json", "/etc/passwd", "sub/zelbora.json", "", ".."}) {
        Answer answer = call(store, "load", {{"path", path}});
        ASSERT_TRUE(answer.error) << path;
        EXPECT_NE(answer.error->find("plain file name"), std::string::npos) << *answer.error;
    }
    // The three calls fail for different reasons: an id that no store has, an id of the wrong
    // type, and a missing path.
    EXPECT_TRUE(call(store, "get", {{"rid", 99}, {"key", "a"}}).error);
    EXPECT_TRUE(call(store, "get", {{"rid", "1"}, {"key", "a"}}).error);
    EXPECT_TRUE(call(store, "load", json::object()).error);
}

TEST_F(CommandsTest, StoreRefusesTheProgramsOwnFilesAndLeavesThemAsTheyAre) {
    const std::map<std::string, std::string> own = {
        {"instance.lock", ""},
        {"zelbora.json.corrupt-20260101T000000Z", "{\"SEM\": []}"},
        {"zelbora.json.corrupt-20260101T000000Z-2", "not JSON"},
        {".zelbora.json.tmp-Ab12Cd", "{}"},
    };
    for (const auto& [name, content] : own) write_file(data / name, content);
    auto store = only_set(platform::store_plugin());
    for (const auto& [name, content] : own) {
        Answer answer = call(store, "load", {{"path", name}, {"options", {{"autoSave", 100}}}});
        ASSERT_TRUE(answer.error) << name;
        // Two wordings are accepted because the refused names fall into two groups, files the
        // program keeps for itself and copies of damaged stores.
        EXPECT_TRUE(answer.error->find("keeps for itself") != std::string::npos ||
                    answer.error->find("copy kept aside") != std::string::npos)
            << *answer.error;
    }
    for (const auto& [name, content] : own) EXPECT_EQ(read_file(data / name), content) << name;
    // Still exactly the four files written above, so a refused load leaves no new file behind
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 4);
    // Names that merely look alike are store files.
    for (const char* name : {"instance.lock.json", "tmp-zelbora.json"})
        EXPECT_TRUE(call(store, "load", {{"path", name}}).value) << name;
}

TEST_F(CommandsTest, APageKeepsACopyAsideUnderANewNameOnly) {
    const std::string name = "zelbora.json.corrupt-20260101T000000Z-3";
    auto store = only_set(platform::store_plugin());
    // The name has the form of a kept-aside copy, but no such file exists yet, so the load is
    // allowed and starts empty. With autoSave off, only the explicit save below writes it.
    json rid = call(store, "load", {{"path", name}, {"options", {{"autoSave", false}}}}).value.value();
    EXPECT_EQ(call(store, "length", {{"rid", rid}}).value, json(0));
    call(store, "set_many", {{"rid", rid}, {"entries", json::parse(R"([["SEM", 5]])")}});
    EXPECT_EQ(call(store, "save", {{"rid", rid}}).value, json(nullptr));
    EXPECT_EQ(read_file(data / name), "{\n  \"SEM\": 5\n}");
    // The same run finds the copy it wrote; a later one never opens it.
    EXPECT_EQ(call(store, "load", {{"path", name}}).value, rid);
    // Ends the first run. The plugin made next shares the folder but knows nothing of the stores
    // opened before, so it meets the copy as a file that already exists and must refuse it.
    app.exit_hooks.front()();
    auto later = only_set(platform::store_plugin());
    EXPECT_TRUE(call(later, "load", {{"path", name}}).error);
    EXPECT_EQ(read_file(data / name), "{\n  \"SEM\": 5\n}");
}

TEST_F(CommandsTest, StoreOpensNoSymbolicLink) {
    write_file(root.path() / "outside.json", "{\"secret\": 1}");
    fs::create_directories(data);
    fs::create_symlink(root.path() / "outside.json", data / "linked.json");
    // This link points inside the data folder at a file that does not exist. A check that follows
    // links would take the name for a free one, so the refusal has to look at the link itself.
    fs::create_symlink(data / "absent.json", data / "dangling.json");
    auto store = only_set(platform::store_plugin());
    for (const char* name : {"linked.json", "dangling.json"}) {
        Answer answer = call(store, "load", {{"path", name}});
        ASSERT_TRUE(answer.error) << name;
        EXPECT_NE(answer.error->find("symbolic link"), std::string::npos) << *answer.error;
        // A refused load must not leave a store registered under that name.
        EXPECT_EQ(call(store, "get_store", {{"path", name}}).value, json(nullptr));
    }
    EXPECT_EQ(read_file(root.path() / "outside.json"), "{\"secret\": 1}");
    EXPECT_TRUE(fs::is_symlink(data / "linked.json"));
}

TEST_F(CommandsTest, StoreRefusesAnAutoSaveDelayOutsideZeroToAnHour) {
    auto store = only_set(platform::store_plugin());
    // 3600001 is one above the upper limit. 1e19 does not fit a signed 64-bit integer and 1e300
    // fits no integer type, so the range has to be checked before any conversion. A null delay is
    // refused too, unlike an absent one.
    for (const json& delay : {json(1e19), json(-1), json(3600001), json(1e300), json("100"), json(nullptr)}) {
        Answer answer = call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", delay}}}});
        ASSERT_TRUE(answer.error) << delay;
        EXPECT_NE(answer.error->find("autoSave"), std::string::npos) << *answer.error;
    }
    EXPECT_EQ(call(store, "get_store", {{"path", "zelbora.json"}}).value, json(nullptr));
    // Both limits are included, fractions are allowed, and false is accepted beside the numbers.
    for (const json& delay : {json(0), json(3600000), json(2.5), json(false)})
        EXPECT_TRUE(call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", delay}}}}).value) << delay;
}

TEST_F(CommandsTest, TheExitHookWritesPendingChanges) {
    auto store = only_set(platform::store_plugin());
    // A delay of 100000 ms is far longer than the test runs, so the file found below can only come
    // from the exit hook.
    json rid = call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", 100000}}}}).value.value();
    call(store, "set", {{"rid", rid}, {"key", "PRE"}, {"value", {{"theme", "nord"}}}});
    ASSERT_EQ(app.exit_hooks.size(), 1u);
    app.exit_hooks.front()();
    EXPECT_EQ(read_file(data / "zelbora.json"), "{\n  \"PRE\": {\n    \"theme\": \"nord\"\n  }\n}");
}

TEST_F(CommandsTest, ClosingTheWindowWritesPendingChangesAndReportsAWriteThatFails) {
    auto store = only_set(platform::store_plugin());
    ASSERT_EQ(app.close_saves.size(), 1u);
    const auto save_before_close = app.close_saves.front();
    EXPECT_EQ(save_before_close(), std::nullopt);  // nothing loaded, nothing to write

    json rid = call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", 100000}}}}).value.value();
    call(store, "set", {{"rid", rid}, {"key", "PRE"}, {"value", {{"theme", "nord"}}}});
    // The store file's place is taken: the change cannot be written, also not by root.
    fs::create_directories(data / "zelbora.json");
    const std::optional<std::string> failure = save_before_close();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("zelbora.json"), std::string::npos) << *failure;
    // A failed write keeps the change pending, so asking again tries again and reports the same
    // reason instead of claiming success.
    EXPECT_EQ(save_before_close(), failure);  // still unsaved, still the same reason

    fs::remove(data / "zelbora.json");
    EXPECT_EQ(save_before_close(), std::nullopt);
    EXPECT_EQ(read_file(data / "zelbora.json"), "{\n  \"PRE\": {\n    \"theme\": \"nord\"\n  }\n}");
    EXPECT_EQ(save_before_close(), std::nullopt);  // and nothing is left to write
    app.exit_hooks.front()();
}

TEST_F(CommandsTest, AFailedSaveAndTheSuccessAfterItRaiseTheWriteStatusEvent) {
    // A regular file sits where the folder belongs, so the folder cannot be made and the automatic
    // save, due after 1 ms, fails on the writer thread.
    write_file(data, "a file where the data folder should be");
    auto store = only_set(platform::store_plugin());
    json rid = call(store, "load", {{"path", "zelbora.json"}, {"options", {{"autoSave", 1}}}}).value.value();
    call(store, "set", {{"rid", rid}, {"key", "PRE"}, {"value", {{"theme", "nord"}}}});
    auto failed = app.event(1);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->first, platform::kWriteStatusEvent);
    EXPECT_EQ(failed->second["path"], "zelbora.json");
    EXPECT_TRUE(failed->second["error"].is_string());

    fs::remove(data);
    // The retries keep failing until the folder can be made; the first success then is reported.
    for (size_t n = 2;; ++n) {
        // How many failures come before the success depends on timing, so the loop reads event
        // after event until one has a null error. If no further event arrives, event() gives
        // nullopt and the assertion ends the loop.
        auto next = app.event(n);
        ASSERT_TRUE(next);
        if (next->second["error"].is_null()) break;
    }
    EXPECT_EQ(read_file(data / "zelbora.json"), "{\n  \"PRE\": {\n    \"theme\": \"nord\"\n  }\n}");
    app.exit_hooks.front()();
}

TEST_F(CommandsTest, FileListingAndSizesWithinTheirScopes) {
    write_file(data / "zelbora.json", "{}");
    write_file(data / "zelbora-auth.json", "{\"a\": 1}");
    write_file(data / "sub" / "inner.txt", "12345");
    // The link leads to root, which contains the data folder itself, so following it would go
    // round in a circle. It also leads out of the scope.
    fs::create_directory_symlink(root.path(), data / "up");
    config::CommandScope scope1, scope2;
    // "*" covers one level and "**" all levels below, so scope1 reaches data/sub/inner.txt while
    // scope2 stops at data/sub.
    for (const char* p : {"$APPDATA", "$APPDATA/*", "$APPDATA/**"}) scope1.allow.push_back({{"path", p}});
    for (const char* p : {"$APPDATA", "$APPDATA/*"}) scope2.allow.push_back({{"path", p}});
    auto fs_set = only_set(platform::fs_plugin());

    json listing = call(fs_set, "read_dir", {{"path", data.string()}}, &scope1).value.value();
    std::map<std::string, json> by_name;
    for (const auto& entry : listing) by_name[entry["name"]] = entry;
    EXPECT_EQ(by_name.size(), 4u);
    EXPECT_EQ(by_name["zelbora.json"], json({{"name", "zelbora.json"}, {"isDirectory", false}, {"isFile", true},
                                             {"isSymlink", false}}));
    EXPECT_EQ(by_name["sub"]["isDirectory"], true);
    // The link is described as itself and not by its target, so isDirectory is false although it
    // points to a folder.
    EXPECT_EQ(by_name["up"]["isSymlink"], true);
    EXPECT_EQ(by_name["up"]["isDirectory"], false);

    EXPECT_TRUE(call(fs_set, "read_dir", {{"path", (data / "sub").string()}}, &scope1).value);
    for (const fs::path& refused : {root.path(), data / ".." / "x", data / "up"}) {
        Answer answer = call(fs_set, "read_dir", {{"path", refused.string()}}, &scope1);
        ASSERT_TRUE(answer.error) << refused;
        EXPECT_EQ(*answer.error, "forbidden path: " + refused.string());
    }

    EXPECT_EQ(call(fs_set, "size", {{"path", (data / "zelbora-auth.json").string()}}, &scope2).value, json(8));
    // A folder's size is the sum of the files below it. Only the path asked for has to match the
    // scope: inner.txt counts its 5 bytes here, yet asking for it directly is refused below.
    EXPECT_EQ(call(fs_set, "size", {{"path", (data / "sub").string()}}, &scope2).value, json(5));
    // 2 bytes of "{}", 8 of the auth file and 5 in sub make 15; the link "up" adds nothing.
    EXPECT_EQ(call(fs_set, "size", {{"path", data.string()}}, &scope2).value, json(2 + 8 + 5));
    EXPECT_TRUE(call(fs_set, "size", {{"path", (data / "sub" / "inner.txt").string()}}, &scope2).error);
    EXPECT_TRUE(call(fs_set, "size", {{"path", (data / "absent").string()}}, &scope2).error);
    // Without a scope nothing is admitted; a null scope does not mean unrestricted.
    EXPECT_TRUE(call(fs_set, "read_dir", {{"path", data.string()}}, nullptr).error);
}

TEST_F(CommandsTest, PathCommands) {
    auto path = platform::path_command_set(app);
    EXPECT_EQ(call(path, "resolve_directory", {{"directory", "AppData"}}).value, json(data.string()));
    // A base folder can be given by name or by number, and 14 gives the same folder as "AppData".
    EXPECT_EQ(call(path, "resolve_directory", {{"directory", 14}}).value, json(data.string()));
    EXPECT_EQ(call(path, "resolve_directory", {{"directory", "AppData"}, {"path", "zelbora.json"}}).value,
              json((data / "zelbora.json").string()));
    EXPECT_EQ(call(path, "resolve_directory", {{"directory", "Data"}}).value, json(root.path().string()));
    EXPECT_TRUE(call(path, "resolve_directory", {{"directory", "Nowhere"}}).error);
    EXPECT_TRUE(call(path, "resolve_directory", {{"directory", 999}}).error);

    EXPECT_EQ(call(path, "join", {{"paths", {data.string(), "zelbora.json"}}}).value,
              json((data / "zelbora.json").string()));
    // The joined text is normalised as well: "/a/", "b" and "../c" make /a/b/../c, where ".."
    // cancels b and leaves /a/c.
    EXPECT_EQ(call(path, "join", {{"paths", {"/a/", "b", "../c"}}}).value, json("/a/c"));
    EXPECT_EQ(call(path, "normalize", {{"path", "/a/./b/../c/"}}).value, json("/a/c"));
    EXPECT_EQ(call(path, "basename", {{"path", "/a/zelbora.json"}}).value, json("zelbora.json"));
    // The ending to strip is given with its dot, whereas extname answers without one.
    EXPECT_EQ(call(path, "basename", {{"path", "/a/zelbora.json"}, {"ext", ".json"}}).value, json("zelbora"));
    EXPECT_EQ(call(path, "dirname", {{"path", "/a/zelbora.json"}}).value, json("/a"));
    EXPECT_EQ(call(path, "extname", {{"path", "/a/zelbora.json"}}).value, json("json"));
    EXPECT_EQ(call(path, "is_absolute", {{"path", "/a"}}).value, json(true));
    EXPECT_EQ(call(path, "is_absolute", {{"path", "a"}}).value, json(false));
    EXPECT_EQ(call(path, "resolve", {{"paths", {"/a", "b"}}}).value, json("/a/b"));
}

TEST_F(CommandsTest, OpenUrlStartsTheSystemOpenerForAdmittedAddressesOnly) {
    const fs::path bin = root.path() / "bin";
    const fs::path record = root.path() / "opened.txt";
    // A fake opener that appends each of its arguments as a line of its own. A URL split into
    // several arguments, or joined by an extra one, would show up as additional lines.
    write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The fake's folder goes first, so it is found before a real xdg-open; the old PATH stays
    // behind it because the script still needs the usual tools. The fixture's destructor puts PATH
    // back.
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

    config::CommandScope opener_scope;
    for (const char* p : {"mailto:*", "tel:*", "http://*", "https://*"}) opener_scope.allow.push_back({{"url", p}});
    auto opener = only_set(platform::opener_plugin(false));
    EXPECT_TRUE(app.page_scripts.empty());

    const std::vector<std::string> admitted = {"https://example.com/a?b=1", "http://example.com",
                                               "mailto:ana@example.com", "tel:+56912345678"};
    for (const auto& url : admitted) {
        // The patterns are passed as the global scope, with no scope of the command's own, so the
        // opener has to honour the global one by itself.
        Answer answer = call(opener, "open_url", {{"url", url}}, nullptr, &opener_scope);
        EXPECT_EQ(answer.value, json(nullptr)) << url << " " << answer.error.value_or("");
    }
    for (const char* url : {"file:///etc/passwd", "zelbora://auth-callback?code=1"}) {
        Answer answer = call(opener, "open_url", {{"url", url}}, nullptr, &opener_scope);
        ASSERT_TRUE(answer.error) << url;
        EXPECT_EQ(*answer.error, std::string("URL not allowed by the opener scope: ") + url);
    }
    // The address is admitted, but choosing the program to open it with is refused.
    EXPECT_TRUE(call(opener, "open_url", {{"url", "https://example.com"}, {"with", "firefox"}}, nullptr, &opener_scope)
                    .error);
    EXPECT_TRUE(call(opener, "reveal_item_in_dir", {{"path", data.string()}}, nullptr, &opener_scope).error);

    // The stand-in runs detached; wait for its four records.
    std::string lines;
    // Waits at most 500 times 10 ms, about 5 seconds. Counting newlines instead of text means that
    // a half-written last line is not taken for a finished record.
    for (int i = 0; i < 500; ++i) {
        lines = read_file(record);
        if (std::count(lines.begin(), lines.end(), '\n') >= 4) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> opened;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) opened.push_back(line);
    // The openers run as separate processes and may finish in any order, so both lists are sorted
    // before they are compared.
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected = admitted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
}

TEST_F(CommandsTest, LinkInterceptionAddsOnePageScript) {
    // The flag alone decides whether the script is added: the opener test passes false and finds
    // none. The returned set is not needed here.
    only_set(platform::opener_plugin(true));
    ASSERT_EQ(app.page_scripts.size(), 1u);
    EXPECT_NE(app.page_scripts.front().find("plugin:opener|open_url"), std::string::npos);
}

}  // namespace
