/*
 * Decides whether this process becomes the running instance or passes its command line to the one
 * already there. start_guard() competes for a file lock: the winner gets a PrimaryGuard listening
 * on a Unix socket, a loser calls send_message(). The listener speaks first with the length and
 * text of its title, the client sends a tag, a size and the data, and a four-byte answer ends the
 * exchange. PrimaryGuard uses one listener thread and one thread per connection; release() stops
 * them through a shared eventfd before it frees the lock.
 */
#include "instance_guard.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::single_instance {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds what send_message() allocates for a length that comes from the other end.
constexpr uint32_t kMaxTitleBytes = 4096;
constexpr uint32_t kHandledAnswer = 1;

// Waits until fd is ready for events before deadline; false when the deadline
// passes or stop_fd (ignored when -1) fires first.
bool wait_ready(int fd, short events, int stop_fd, Clock::time_point deadline) {
    for (;;) {
        // Worked out anew on each round, so an interrupting signal does not lengthen the wait.
        // Less than a full millisecond left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // poll() skips a negative descriptor and reports no events for it, which is how a stop_fd
        // of -1 is ignored.
        pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
        int ready = ::poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        // The stop descriptor wins even when fd is ready too. An error or hang-up on fd counts as
        // ready; the send or recv that follows reports it.
        return ready > 0 && fds[1].revents == 0;
    }
}

// Sends all of size bytes before deadline.
bool send_all_until(int fd, int stop_fd, const void* data, size_t size, Clock::time_point deadline) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (!wait_ready(fd, POLLOUT, stop_fd, deadline)) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process. A send may be partial: 4 of 10 bytes leaves 6 for the next round.
        ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (sent < 0) return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads exactly size bytes before deadline, giving up early when stop_fd
// (ignored when -1) fires.
bool read_all_until(int fd, int stop_fd, void* data, size_t size, Clock::time_point deadline) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!wait_ready(fd, POLLIN, stop_fd, deadline)) return false;
        ssize_t got = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // 0 means the peer closed before all bytes came, which is a failure here. A request for
        // zero bytes never gets this far and succeeds at once.
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Binds a listening socket at path; -1 when that is not possible.
int listen_at(const std::filesystem::path& path) {
    // Must live until bind() is done, since a long path is reached through the folder descriptor
    // it owns. The caller holds the instance lock, so the socket file removed below is not one a
    // running holder of that lock listens on.
    SocketAddress address(path);
    if (!address.valid()) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    ::unlink(path.c_str());  // left behind by an instance that was killed
    if (::bind(fd, address.get(), address.size()) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SocketAddress::SocketAddress(const std::filesystem::path& path) {
    address_.sun_family = AF_UNIX;
    std::string text = path.native();
    // The text and its NUL must both fit. A longer path is rewritten through an open descriptor of
    // its folder, such as "/proc/self/fd/7/name", which leaves only the file name to matter. If
    // that is still too long, valid_ stays false.
    if (text.size() >= sizeof(address_.sun_path)) {
        folder_fd_ = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd_ < 0) return;
        text = "/proc/self/fd/" + std::to_string(folder_fd_) + "/" + path.filename().native();
        if (text.size() >= sizeof(address_.sun_path)) return;
    }
    std::memcpy(address_.sun_path, text.c_str(), text.size() + 1);
    valid_ = true;
}

SocketAddress::~SocketAddress() {
    if (folder_fd_ >= 0) ::close(folder_fd_);
}

const sockaddr* SocketAddress::get() const { return reinterpret_cast<const sockaddr*>(&address_); }

socklen_t SocketAddress::size() const { return sizeof(address_); }

GuardNames guard_names(const std::string& identifier) {
    return {identifier + "-sim", identifier + "-sic", identifier + "-siw"};
}

bool is_private_folder(const std::filesystem::path& folder) {
    // lstat() does not follow a symbolic link, so a link to a folder fails the test. The mask
    // covers group and others: mode 0700 passes, while 0750 leaves 050 and fails.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> runtime_folder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        std::filesystem::path folder(xdg);
        if (folder.is_absolute() && is_private_folder(folder)) return folder;
    }
    // The result of mkdir() is not needed: a folder that already exists is fine, and the check
    // after it decides whether the folder can be used.
    std::filesystem::path fallback = "/tmp/zelbora-" + std::to_string(::geteuid());
    ::mkdir(fallback.c_str(), 0700);
    if (is_private_folder(fallback)) return fallback;
    return std::nullopt;
}

bool peer_is_same_user(int socket_fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           peer.uid == ::geteuid();
}

// The deleter closes the connection once its last owner is gone, so serve() can return at any
// point without closing it.
Reply::Reply(int connection_fd)
    : connection_(new int(connection_fd), [](int* fd) {
          ::close(*fd);
          delete fd;
      }) {}

void Reply::send() const {
    // Four bytes into a fresh connection's buffer: this never blocks.
    ::send(*connection_, &kHandledAnswer, sizeof(kHandledAnswer), MSG_NOSIGNAL | MSG_DONTWAIT);
}

PrimaryGuard::PrimaryGuard(int lock_fd, int listen_fd, std::filesystem::path socket_path, std::string title,
                           Deliver deliver)
    : lock_fd_(lock_fd),
      listen_fd_(listen_fd),
      stop_fd_(::eventfd(0, EFD_CLOEXEC)),
      socket_path_(std::move(socket_path)),
      title_(std::move(title)),
      deliver_(std::move(deliver)) {
    // Started in the body, when the members that listen_loop() reads have been initialised. With
    // no listening socket there is no thread, and the guard only holds the lock.
    if (listen_fd_ >= 0) listener_ = std::thread([this] { listen_loop(); });
}

PrimaryGuard::~PrimaryGuard() { release(); }

void PrimaryGuard::release() {
    // A lock_fd_ of -1 marks a guard already released, which makes the destructor harmless after
    // an explicit call.
    if (lock_fd_ < 0) return;
    if (listener_.joinable()) {
        // Nobody reads the eventfd, so it stays readable after this one write and wakes the
        // listener and each connection thread alike.
        uint64_t one = 1;
        ssize_t ignored = ::write(stop_fd_, &one, sizeof(one));
        (void)ignored;
        // The threads use the descriptors closed below, so they have to end first.
        listener_.join();
    }
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        // Removed while the lock is still held, so a newer instance's socket is never hit.
        ::unlink(socket_path_.c_str());
    }
    ::close(stop_fd_);
    ::close(lock_fd_);
    lock_fd_ = listen_fd_ = stop_fd_ = -1;
}

void PrimaryGuard::listen_loop() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // The listening socket is non-blocking: a client that left in the meantime gives an error
        // here, not a hang.
        if (connection < 0) continue;
        // Joins threads that have finished. The flag is set as their last step, so the join hardly
        // waits.
        std::erase_if(connections_, [](Connection& served) {
            if (!*served.finished) return false;
            served.thread.join();
            return true;
        });
        // A client turned away here reads no title; start_guard() on its side tries again until
        // its deadline.
        if (connections_.size() >= kMaxConnections) {
            ::close(connection);
            continue;
        }
        // Shared between the thread and its entry, so the flag stays put when entries move within
        // connections_.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        connections_.push_back({std::thread([this, connection, finished] {
                                    serve(connection);
                                    *finished = true;
                                }),
                                finished});
    }
    // Each connection's reads end when the stop descriptor fires.
    for (Connection& served : connections_) served.thread.join();
    connections_.clear();
}

void PrimaryGuard::serve(int connection_fd) {
    Reply reply(connection_fd);
    if (!peer_is_same_user(connection_fd)) return;
    // One deadline spans the whole exchange, so a client sending byte by byte cannot stretch it.
    auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    uint32_t title_size = static_cast<uint32_t>(title_.size());
    if (!send_all_until(connection_fd, stop_fd_, &title_size, sizeof(title_size), deadline) ||
        !send_all_until(connection_fd, stop_fd_, title_.data(), title_.size(), deadline)) {
        return;
    }

    uint32_t header[2];  // tag, size of the data
    if (!read_all_until(connection_fd, stop_fd_, header, sizeof(header), deadline)) return;
    // Checked before the buffer is allocated, because the size is the client's own claim.
    if (header[1] > kMaxMessageBytes) return;
    std::string data(header[1], '\0');
    if (!read_all_until(connection_fd, stop_fd_, data.data(), data.size(), deadline)) return;

    if (header[0] != kHandOverTag) {
        reply.send();
        return;
    }
    // Nothing is sent here: the client waits until the receiver of reply calls send() or its own
    // deadline passes.
    deliver_(decode_hand_over(data), reply);
}

GuardStart start_guard(const std::filesystem::path& folder, const GuardNames& names, const HandOver& own,
                       Deliver deliver, std::chrono::milliseconds give_up_after) {
    int lock_fd = ::open((folder / names.lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return {};
    const std::filesystem::path socket_path = folder / names.socket;
    const std::string message = encode_hand_over(own);
    const auto deadline = Clock::now() + give_up_after;
    // The instance holding the lock may still be starting its listener, or be
    // ending and about to free the lock: try both until the deadline.
    while (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            ::close(lock_fd);
            return {};
        }
        // The holder took the message, so this launch has no further work. Without an answer the
        // loop goes back to the lock, and this process becomes the primary if the holder has ended
        // meanwhile.
        if (send_message(socket_path, names.title, kHandOverTag, message, deadline).answer) {
            ::close(lock_fd);
            return {GuardRole::handed_over, nullptr};
        }
        if (Clock::now() >= deadline) {
            ::close(lock_fd);
            return {GuardRole::unanswered, nullptr};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Without a listener the lock is still held: later launches give up
    // instead of running beside this one.
    const int listen_fd = listen_at(socket_path);
    // The guard takes over both descriptors; listen_fd may be -1.
    return {GuardRole::primary,
            std::make_unique<PrimaryGuard>(lock_fd, listen_fd, socket_path, names.title, std::move(deliver))};
}

SendResult send_message(const std::filesystem::path& socket_path, const std::string& title, uint32_t tag,
                        const std::string& data, Clock::time_point deadline) {
    SendResult result;
    SocketAddress address(socket_path);
    if (!address.valid()) return result;
    // Non-blocking, so that a listener whose queue is full cannot hold the connect.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return result;
    // On a Unix socket a non-blocking connect succeeds or fails at once, so there is no pending
    // state to wait for.
    if (::connect(fd, address.get(), address.size()) == 0) {
        uint32_t title_size = 0;
        std::string announced;
        if (read_all_until(fd, -1, &title_size, sizeof(title_size), deadline) && title_size <= kMaxTitleBytes) {
            announced.resize(title_size);
            // found is set as soon as the title matches, so a result can say that the right
            // listener was there even though no answer came.
            result.found = read_all_until(fd, -1, announced.data(), announced.size(), deadline) && announced == title;
        }
        if (result.found) {
            uint32_t header[2] = {tag, static_cast<uint32_t>(data.size())};
            uint32_t answer = 0;
            if (send_all_until(fd, -1, header, sizeof(header), deadline) &&
                send_all_until(fd, -1, data.data(), data.size(), deadline) &&
                read_all_until(fd, -1, &answer, sizeof(answer), deadline)) {
                result.answer = answer;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace platform::single_instance
