#pragma once
// One running instance per user, without any window system: an exclusive lock
// on a file marks the running instance, and a local socket beside it accepts
// the hand-overs of later launches.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

#include "hand_over.hpp"

namespace platform::single_instance {

struct GuardNames {
    std::string lock;    // identifier + "-sim"
    std::string socket;  // identifier + "-sic"
    std::string title;   // identifier + "-siw", announced by the listener
};

GuardNames guard_names(const std::string& identifier);

// XDG_RUNTIME_DIR, else /tmp/zelbora-<uid>, created 0700; absent when neither
// is a real folder of ours that no one else may enter.
std::optional<std::filesystem::path> runtime_folder();

// A folder that is no symlink, owned by this user and closed to everyone else.
bool is_private_folder(const std::filesystem::path& folder);

// Whether the process at the other end of a connected socket runs as this user.
bool peer_is_same_user(int socket_fd);

// Sends the answer of one hand-over (1) to the later launch, which is waiting
// for it. Copies share the connection; it closes with the last copy.
class Reply {
public:
    explicit Reply(int connection_fd);
    void send() const;

private:
    std::shared_ptr<int> connection_;
};

// Called on the listener thread with each decoded hand-over; calls reply.send()
// once it has handled the message, from any thread.
using Deliver = std::function<void(HandOver message, Reply reply)>;

// The running instance's side: the lock and the listener thread, which serves
// each connection on a thread of its own, so a client that stalls holds up no
// other.
class PrimaryGuard {
public:
    // Takes over the held lock and the listening socket (-1: none could be made;
    // the lock is held all the same) and starts the listener.
    PrimaryGuard(int lock_fd, int listen_fd, std::filesystem::path socket_path, std::string title,
                 Deliver deliver);
    ~PrimaryGuard();
    PrimaryGuard(const PrimaryGuard&) = delete;
    PrimaryGuard& operator=(const PrimaryGuard&) = delete;

    // Stops the listener and removes the socket, then gives up the lock.
    void release();

private:
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void listen_loop();
    void serve(int connection_fd);

    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int stop_fd_ = -1;
    std::filesystem::path socket_path_;
    std::string title_;
    Deliver deliver_;
    std::thread listener_;
    std::vector<Connection> connections_;  // the listener thread's own
};

enum class GuardRole {
    primary,      // this process holds the lock and receives hand-overs
    handed_over,  // another instance runs and has been sent this launch's message
    unanswered,   // another instance holds the lock but took no hand-over in time
    ordinary,     // the lock file cannot be used: run normally, receiving no hand-overs
};

struct GuardStart {
    GuardRole role = GuardRole::ordinary;
    std::unique_ptr<PrimaryGuard> primary;  // set for GuardRole::primary
};

// How long a later launch keeps trying to hand over (the running instance may
// still be starting its listener, or be stopped) before it gives up.
inline constexpr std::chrono::milliseconds kHandOverTimeout{3000};

// Takes the lock in folder, or hands own over to the instance holding it. The
// later launch blocks until the running instance has answered, retrying until
// give_up_after has passed; when the lock comes free meanwhile it takes it.
GuardStart start_guard(const std::filesystem::path& folder, const GuardNames& names, const HandOver& own,
                       Deliver deliver, std::chrono::milliseconds give_up_after = kHandOverTimeout);

// The later launch's side: looks for the listener announcing title at
// socket_path and sends it one message with tag and data (the NUL included),
// giving up at deadline. found is false when no such listener is there; answer
// is absent when the connection closed or the deadline passed before the
// answer came.
struct SendResult {
    bool found = false;
    std::optional<uint32_t> answer;
};
SendResult send_message(const std::filesystem::path& socket_path, const std::string& title, uint32_t tag,
                        const std::string& data, std::chrono::steady_clock::time_point deadline);

// A local socket's address. A path too long for the address (108 bytes on
// Linux) is reached through a descriptor of its folder, as
// /proc/self/fd/<n>/<name>, which is short whatever the folder.
class SocketAddress {
public:
    explicit SocketAddress(const std::filesystem::path& path);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool valid() const { return valid_; }
    const sockaddr* get() const;
    socklen_t size() const;

private:
    sockaddr_un address_{};
    int folder_fd_ = -1;
    bool valid_ = false;
};

// Limits on what the listener reads from a connection, and on how many
// connections it serves at once.
inline constexpr uint32_t kMaxMessageBytes = 1024 * 1024;
inline constexpr int kReadTimeoutMs = 5000;
inline constexpr size_t kMaxConnections = 16;

}  // namespace platform::single_instance
