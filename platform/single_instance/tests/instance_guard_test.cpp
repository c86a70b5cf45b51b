#include "instance_guard.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// POSIX leaves this declaration to the program; Probe passes it on so that the child gets this
// process's environment.
extern char** environ;

namespace platform::single_instance {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    TempFolder() {
        // mkdtemp overwrites the X's, so the name must be a writable array. The folder is created
        // with mode 0700, which the private folder test relies on.
        char name[] = "/tmp/si-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// Hand-overs seen by a primary guard in this process.
struct Received {
    // Guards messages: deliver's function runs on the guard's threads while the test thread
    // counts.
    std::mutex mutex;
    std::vector<HandOver> messages;

    // The function keeps a pointer to this object, so a Received must be declared before the guard
    // that uses it and so outlive it.
    Deliver deliver() {
        return [this](HandOver message, Reply reply) {
            {
                std::lock_guard lock(mutex);
                messages.push_back(std::move(message));
            }
            // Answered only once the message is stored and the mutex is free: a test whose send
            // has returned can then count the message without waiting.
            reply.send();
        };
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

const GuardNames kNames = guard_names("com.zelbora.test");

std::chrono::steady_clock::time_point soon() { return std::chrono::steady_clock::now() + std::chrono::seconds(5); }

// A connected client of the listener at path that has read the title; -1 on failure.
int connect_and_read_title(const fs::path& path) {
    SocketAddress address(path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address.valid() || ::connect(fd, address.get(), address.size()) != 0) return -1;
    // The listener speaks first: a four-byte length in this machine's byte order, then that many
    // bytes of title. MSG_WAITALL waits for the full count, so a short result means the connection
    // ended or failed.
    uint32_t title_size = 0;
    if (::recv(fd, &title_size, sizeof(title_size), MSG_WAITALL) != static_cast<ssize_t>(sizeof(title_size))) return -1;
    std::string title(title_size, '\0');
    if (::recv(fd, title.data(), title.size(), MSG_WAITALL) != static_cast<ssize_t>(title.size())) return -1;
    return fd;
}

TEST(GuardNames, AreTheIdentifierWithTheFixedSuffixes) {
    EXPECT_EQ(kNames.lock, "com.zelbora.test-sim");
    EXPECT_EQ(kNames.socket, "com.zelbora.test-sic");
    EXPECT_EQ(kNames.title, "com.zelbora.test-siw");
}

TEST(Guard, SecondStartHandsOverAndTheFirstReceivesIt) {
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);

    HandOver own{"/home/ana", {"/usr/bin/zelbora", "zelbora://auth-callback?code=abc"}};
    // The second launch must not become the primary, so its own function fails the test if it is
    // ever called.
    auto second = start_guard(folder.path, kNames, own, [](HandOver, Reply) { FAIL(); });
    EXPECT_EQ(second.role, GuardRole::handed_over);
    EXPECT_EQ(second.primary, nullptr);
    // The send returns only after the first instance has answered.
    ASSERT_EQ(received.count(), 1u);
    EXPECT_EQ(received.messages[0].cwd, own.cwd);
    EXPECT_EQ(received.messages[0].args, own.args);
}

TEST(Guard, AnswersAForeignTagWithoutDelivering) {
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);

    // A tag that isn't kHandOverTag still gets the answer 1, so its sender isn't left waiting, but
    // the message goes no further. The same bytes under the right tag are delivered below.
    auto sent = send_message(folder.path / kNames.socket, kNames.title, 7, std::string("/w|/exe\0", 8), soon());
    EXPECT_TRUE(sent.found);
    EXPECT_EQ(sent.answer, 1u);
    EXPECT_EQ(received.count(), 0u);

    sent = send_message(folder.path / kNames.socket, kNames.title, kHandOverTag, std::string("/w|/exe\0", 8), soon());
    EXPECT_EQ(sent.answer, 1u);
    EXPECT_EQ(received.count(), 1u);
}

TEST(Guard, ListenerWithAnotherTitleIsNotFound) {
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);

    // The sender compares the announced title before it sends, so a listener of another name
    // counts as absent and receives nothing.
    auto sent = send_message(folder.path / kNames.socket, "other-siw", kHandOverTag, std::string("/w|/exe\0", 8), soon());
    EXPECT_FALSE(sent.found);
    EXPECT_EQ(received.count(), 0u);
}

TEST(Guard, RefusesAMessageOverTheSizeCap) {
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);

    // One byte over the cap: the title was read, so the listener is found, but the connection ends
    // without an answer. Exactly kMaxMessageBytes must still pass, which the second half checks.
    std::string huge(kMaxMessageBytes + 1, 'a');
    auto sent = send_message(folder.path / kNames.socket, kNames.title, kHandOverTag, huge, soon());
    EXPECT_TRUE(sent.found);
    EXPECT_FALSE(sent.answer.has_value());
    EXPECT_EQ(received.count(), 0u);

    std::string largest(kMaxMessageBytes, 'a');
    sent = send_message(folder.path / kNames.socket, kNames.title, kHandOverTag, largest, soon());
    EXPECT_EQ(sent.answer, 1u);
    EXPECT_EQ(received.count(), 1u);
}

TEST(Guard, LockHeldWithoutAnAnsweringListenerGivesUp) {
    TempFolder folder;
    int held = ::open((folder.path / kNames.lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The test plays the running instance: start_guard opens the lock file anew, and its flock
    // conflicts with this one although both belong to the same process.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // No socket at all, then a listener that never accepts, as a stopped instance's is.
    auto start = start_guard(folder.path, kNames, {"/w", {"/exe"}}, [](HandOver, Reply) {},
                             std::chrono::milliseconds(200));
    EXPECT_EQ(start.role, GuardRole::unanswered);
    EXPECT_EQ(start.primary, nullptr);

    SocketAddress address(folder.path / kNames.socket);
    int stalled = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(stalled, address.get(), address.size()), 0);
    // From here the kernel completes connections into the backlog without any accept, so
    // connecting succeeds and the title never comes. The deadline has to cover that read as well,
    // not just the connect.
    ASSERT_EQ(::listen(stalled, 8), 0);
    start = start_guard(folder.path, kNames, {"/w", {"/exe"}}, [](HandOver, Reply) {},
                        std::chrono::milliseconds(200));
    EXPECT_EQ(start.role, GuardRole::unanswered);
    ::close(stalled);
    ::close(held);
}

TEST(Guard, ALaterLaunchTakesTheLockWhenItComesFreeWhileWaiting) {
    TempFolder folder;
    int held = ::open((folder.path / kNames.lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Closing the only descriptor of the open lock file frees the flock, as the end of its process
    // would.
    std::thread ending([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
    });
    // Twenty seconds against the 100 ms above: even on a slow machine the lock comes free long
    // before the launch would give up.
    auto start = start_guard(folder.path, kNames, {}, [](HandOver, Reply) {}, std::chrono::seconds(20));
    ending.join();
    EXPECT_EQ(start.role, GuardRole::primary);
}

TEST(Guard, AStalledClientDoesNotHoldUpAHandOver) {
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);

    // Half a header, then nothing: the listener waits kReadTimeoutMs for the rest.
    std::vector<int> stalled;
    // Three is well under kMaxConnections, so the test is about waiting clients and not about the
    // limit.
    for (size_t i = 0; i < 3; ++i) {
        int fd = connect_and_read_title(folder.path / kNames.socket);
        ASSERT_GE(fd, 0);
        uint32_t tag = kHandOverTag;
        ASSERT_EQ(::send(fd, &tag, sizeof(tag), MSG_NOSIGNAL), static_cast<ssize_t>(sizeof(tag)));
        stalled.push_back(fd);
    }
    // Served at once, well before the stalled ones time out.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs / 2);
    auto sent = send_message(folder.path / kNames.socket, kNames.title, kHandOverTag,
                             encode_hand_over({"/w", {"/exe", "x"}}), deadline);
    EXPECT_EQ(sent.answer, 1u);
    ASSERT_EQ(received.count(), 1u);
    EXPECT_EQ(received.messages[0].args, (std::vector<std::string>{"/exe", "x"}));
    for (int fd : stalled) ::close(fd);
}

TEST(Guard, ReleaseRemovesTheSocketAndFreesTheLock) {
    TempFolder folder;
    auto first = start_guard(folder.path, kNames, {}, [](HandOver, Reply) {});
    ASSERT_EQ(first.role, GuardRole::primary);
    first.primary->release();
    EXPECT_FALSE(fs::exists(folder.path / kNames.socket));

    // The first guard object still exists here, so it must be release itself, not the destructor,
    // that gave up the lock.
    auto next = start_guard(folder.path, kNames, {}, [](HandOver, Reply) {});
    EXPECT_EQ(next.role, GuardRole::primary);
}

TEST(Guard, ReleaseEndsAConnectionThatSendsNothing) {
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);

    int fd = connect_and_read_title(folder.path / kNames.socket);
    ASSERT_GE(fd, 0);

    // The listener is waiting for the message; release stops it without one.
    first.primary->release();
    char byte;
    // Zero means the other end has closed the connection; recv would block if release had left it
    // open.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
    EXPECT_EQ(received.count(), 0u);
}

TEST(Guard, HandsOverWhateverTheLengthOfTheSocketPath) {
    // Socket paths up to and past what a socket address holds (108 bytes).
    for (size_t socket_path_bytes : {107u, 108u, 300u, 2000u}) {
        SCOPED_TRACE(socket_path_bytes);
        TempFolder folder;
        fs::path deep = folder.path;
        // Adds folders until the socket's path has exactly the wanted length. The start is 19 + 1
        // + 20 = 40 bytes, so 300 leaves 260 missing: a name of 200 and its separator leave 59,
        // and a name of 58 and its separator leave 0. Names stop at 200 because file systems
        // commonly allow 255 bytes. A remainder of 1 could not be filled, since it would have room
        // for a separator but no name; hence the check for 2.
        for (size_t missing; (missing = socket_path_bytes - (deep / kNames.socket).native().size()) > 0;) {
            ASSERT_GE(missing, 2u);
            deep /= std::string(std::min<size_t>(200, missing - 1), 'd');  // the name and its separator
        }
        fs::create_directories(deep);
        ASSERT_EQ((deep / kNames.socket).native().size(), socket_path_bytes);

        Received received;
        auto first = start_guard(deep, kNames, {}, received.deliver());
        ASSERT_EQ(first.role, GuardRole::primary);
        EXPECT_TRUE(fs::is_socket(deep / kNames.socket));
        auto second = start_guard(deep, kNames, {"/w", {"/exe"}}, [](HandOver, Reply) { FAIL(); });
        EXPECT_EQ(second.role, GuardRole::handed_over);
        EXPECT_EQ(received.count(), 1u);
        first.primary->release();
        EXPECT_FALSE(fs::exists(deep / kNames.socket));
    }
}

TEST(Guard, RefusesAPeerOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    TempFolder folder;
    Received received;
    auto first = start_guard(folder.path, kNames, {}, received.deliver());
    ASSERT_EQ(first.role, GuardRole::primary);
    // Let the other user reach the socket, so that only the peer check stands in its way.
    fs::permissions(folder.path, fs::perms::all);
    fs::permissions(folder.path / kNames.socket, fs::perms::all);

    // Prepared before the fork: the listener's thread is running, and the child of a process with
    // several threads may only make async-signal-safe calls, which excludes allocating memory.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (folder.path / kNames.socket).string();
    std::copy(path.begin(), path.end(), address.sun_path);
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, as after setuid the child would no longer have the right to change
        // it. Each step has its own exit code (10, 11, 12), so the status tells which one failed.
        // _exit also keeps the child from running the destructors that would remove the folder.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) ::_exit(11);
        char byte;
        // Closed without the title announced.
        ::_exit(::recv(fd, &byte, 1, 0) == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received.count(), 0u);
}

TEST(PeerCheck, AcceptsThisUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of a socket pair belong to the process that made it. The -1 below stands for a
    // descriptor whose peer can't be read, which must count as a stranger.
    EXPECT_TRUE(peer_is_same_user(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peer_is_same_user(-1));
}

TEST(PrivateFolder, IsAFolderOfOursClosedToOthers) {
    TempFolder folder;
    EXPECT_TRUE(is_private_folder(folder.path));
    // Mode 0710: a single right for the group is enough to refuse the folder.
    fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_exec);
    EXPECT_FALSE(is_private_folder(folder.path));
    fs::permissions(folder.path, fs::perms::owner_all);

    // The link points to a folder that has just passed, so only its being a link can refuse it. It
    // lies beside the temporary folder, not in it, and has to be removed by hand.
    fs::create_directory_symlink(folder.path, folder.path.string() + "-link");
    EXPECT_FALSE(is_private_folder(folder.path.string() + "-link"));
    fs::remove(folder.path.string() + "-link");

    std::ofstream(folder.path / "file") << "x";
    ::chmod((folder.path / "file").c_str(), 0700);
    // Owner and mode 0700 are right here, which leaves the file type as the only reason to refuse.
    EXPECT_FALSE(is_private_folder(folder.path / "file"));
}

TEST(RuntimeFolder, IsTheXdgRuntimeFolderWhenPrivateElseOurOwnTmpFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    std::string saved_value = saved ? saved : "";
    TempFolder folder;

    ::setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
    EXPECT_EQ(runtime_folder(), folder.path);

    fs::path fallback = "/tmp/zelbora-" + std::to_string(::geteuid());
    // Open to everyone, the folder is passed over although the variable still names it. A relative
    // path and an unset variable must lead to the same fallback.
    fs::permissions(folder.path, fs::perms::all);
    EXPECT_EQ(runtime_folder(), fallback);
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(runtime_folder(), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtime_folder(), fallback);
    EXPECT_TRUE(is_private_folder(fallback));

    // When the variable was unset at the start, the unsetenv above has already restored that.
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
}

// A probe process with pipes to its standard input and output.
class Probe {
public:
    explicit Probe(const std::vector<std::string>& args) {
        int in[2], out[2];
        // O_CLOEXEC keeps the pipe ends out of the children; only the copies dup2 makes as
        // descriptors 0 and 1 survive. Otherwise a probe started later would hold the write end of
        // an earlier probe's input, and closing it here would not bring that probe the end of its
        // input.
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The program's path comes first as argv[0], which is why the tests find it at the head of
        // the handed-over arguments.
        std::vector<std::string> all{SINGLE_INSTANCE_PROBE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of all, which must stay unchanged until the process
        // has been spawned.
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, SINGLE_INSTANCE_PROBE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The child's ends are closed here by now: were out[1] still open, line() would never see
        // the end of the output.
        stdin_ = in[1];
        stdout_ = ::fdopen(out[0], "r");
    }
    ~Probe() {
        // Closing the input is what tells the probe to end, so it must come before the wait, which
        // would otherwise block for good.
        close_input();
        if (pid_ > 0) wait();
        std::fclose(stdout_);
    }

    // Blocks until the probe has written a whole line, which lets the tests use it to wait for a
    // state. At the end of the output it returns what it has, possibly nothing.
    std::string line() {
        std::string text;
        for (int c; (c = std::fgetc(stdout_)) != EOF && c != '\n';) text += static_cast<char>(c);
        return text;
    }
    void close_input() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }
    // Only for use before wait(), which sets pid_ to -1: kill with -1 signals every process this
    // user may signal.
    void kill() { ::kill(pid_, SIGKILL); }
    // The exit code, or -1 after a signal.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Marks the child as reaped, so that the destructor doesn't wait for it a second time.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    FILE* stdout_ = nullptr;
};

TEST(TwoProcesses, LaterLaunchHandsOverAndAKilledInstanceFreesTheLock) {
    TempFolder folder;
    TempFolder data;
    const std::string identifier = "com.zelbora.probe";
    const std::string cwd = fs::current_path().string();

    Probe first({folder.path, data.path, identifier});
    // Waiting for this line makes sure that the first probe is the primary before the next one
    // starts.
    ASSERT_EQ(first.line(), "primary");

    {
        Probe later({folder.path, data.path, identifier, "zelbora://auth-callback?code=abc", "a|b"});
        EXPECT_EQ(later.line(), "handed-over");
        EXPECT_EQ(later.wait(), 0);
    }
    // The probes inherit this process's working directory, hence cwd. The argument a|b arrives as
    // two, since the bar also separates arguments on the wire.
    EXPECT_EQ(nlohmann::json::parse(first.line()),
              (nlohmann::json{{"cwd", cwd},
                              {"args", {SINGLE_INSTANCE_PROBE, "zelbora://auth-callback?code=abc", "a", "b"}}}));
    {
        Probe later({folder.path, data.path, identifier});
        EXPECT_EQ(later.wait(), 0);
    }
    EXPECT_EQ(nlohmann::json::parse(first.line()),
              (nlohmann::json{{"cwd", cwd}, {"args", {SINGLE_INSTANCE_PROBE}}}));

    first.kill();
    // SIGKILL leaves the instance no chance to clean up: the kernel frees its lock, but the
    // socket's file stays. The next probe must therefore replace a stale file, and the hand-over
    // to it below shows that its listener works.
    EXPECT_EQ(first.wait(), -1);
    ASSERT_TRUE(fs::exists(folder.path / (identifier + "-sic")));  // left behind

    Probe next({folder.path, data.path, identifier});
    ASSERT_EQ(next.line(), "primary");
    {
        Probe later({folder.path, data.path, identifier, "x"});
        EXPECT_EQ(later.wait(), 0);
    }
    EXPECT_EQ(nlohmann::json::parse(next.line())["args"], (nlohmann::json{SINGLE_INSTANCE_PROBE, "x"}));
    // An orderly end, unlike the kill above, removes the socket's file too.
    next.close_input();
    EXPECT_EQ(next.wait(), 0);
    EXPECT_FALSE(fs::exists(folder.path / (identifier + "-sic")));
}

TEST(TwoProcesses, OnOneDataFolderThroughTwoRuntimeFoldersOnlyTheFirstRuns) {
    TempFolder runtime, other_runtime, data;
    const std::string identifier = "com.zelbora.probe";

    Probe first({runtime.path, data.path, identifier});
    ASSERT_EQ(first.line(), "primary");
    {
        // In its own runtime folder this probe finds the hand-over lock free, so only the lock on
        // the shared data folder can stop it.
        Probe later({other_runtime.path, data.path, identifier});
        EXPECT_EQ(later.line(), "data-folder-busy");
        EXPECT_EQ(later.wait(), 1);
    }
    first.close_input();
    EXPECT_EQ(first.wait(), 0);
    // Once the first has ended, a launch through the other runtime folder runs.
    Probe next({other_runtime.path, data.path, identifier});
    // Also shows that the refused launch left nothing in this runtime folder that would get in the
    // way.
    EXPECT_EQ(next.line(), "primary");
}

}  // namespace
}  // namespace platform::single_instance
