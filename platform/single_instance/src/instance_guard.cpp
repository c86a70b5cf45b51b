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

constexpr uint32_t kMaxTitleBytes = 4096;
constexpr uint32_t kHandledAnswer = 1;

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool send_all(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Blocking read of exactly size bytes; false on error or end of stream.
bool read_all(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Reads exactly size bytes before deadline, giving up early when stop_fd fires.
bool read_all_until(int fd, int stop_fd, void* data, size_t size, Clock::time_point deadline) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        int ready = ::poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || fds[1].revents != 0) return false;
        ssize_t got = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

GuardNames guard_names(const std::string& identifier) {
    return {identifier + "-sim", identifier + "-sic", identifier + "-siw"};
}

bool is_private_folder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> runtime_folder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        std::filesystem::path folder(xdg);
        if (folder.is_absolute() && is_private_folder(folder)) return folder;
    }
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
    listener_ = std::thread([this] { listen_loop(); });
}

PrimaryGuard::~PrimaryGuard() { release(); }

void PrimaryGuard::release() {
    if (lock_fd_ < 0) return;
    if (listener_.joinable()) {
        uint64_t one = 1;
        ssize_t ignored = ::write(stop_fd_, &one, sizeof(one));
        (void)ignored;
        listener_.join();
    }
    ::close(listen_fd_);
    ::close(stop_fd_);
    // Removed while the lock is still held, so a newer instance's socket is never hit.
    ::unlink(socket_path_.c_str());
    ::close(lock_fd_);
    lock_fd_ = listen_fd_ = stop_fd_ = -1;
}

void PrimaryGuard::listen_loop() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) serve(connection);
    }
}

void PrimaryGuard::serve(int connection_fd) {
    Reply reply(connection_fd);
    if (!peer_is_same_user(connection_fd)) return;
    timeval send_timeout{kReadTimeoutMs / 1000, 0};
    ::setsockopt(connection_fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof(send_timeout));

    uint32_t title_size = static_cast<uint32_t>(title_.size());
    if (!send_all(connection_fd, &title_size, sizeof(title_size)) ||
        !send_all(connection_fd, title_.data(), title_.size())) {
        return;
    }

    auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    uint32_t header[2];  // tag, size of the data
    if (!read_all_until(connection_fd, stop_fd_, header, sizeof(header), deadline)) return;
    if (header[1] > kMaxMessageBytes) return;
    std::string data(header[1], '\0');
    if (!read_all_until(connection_fd, stop_fd_, data.data(), data.size(), deadline)) return;

    if (header[0] != kHandOverTag) {
        reply.send();
        return;
    }
    deliver_(decode_hand_over(data), reply);
}

GuardStart start_guard(const std::filesystem::path& folder, const GuardNames& names, const HandOver& own,
                       Deliver deliver) {
    int lock_fd = ::open((folder / names.lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return {};
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        bool held_elsewhere = errno == EWOULDBLOCK;
        ::close(lock_fd);
        if (!held_elsewhere) return {};
        SendResult sent = send_message(folder / names.socket, names.title, kHandOverTag, encode_hand_over(own));
        return {sent.found ? GuardRole::handed_over : GuardRole::ordinary, nullptr};
    }

    std::filesystem::path socket_path = folder / names.socket;
    auto address = socket_address(socket_path);
    int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (address) ::unlink(socket_path.c_str());  // left behind by an instance that was killed
    if (!address || listen_fd < 0 ||
        ::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::listen(listen_fd, 8) != 0) {
        if (listen_fd >= 0) ::close(listen_fd);
        ::close(lock_fd);
        return {};
    }
    return {GuardRole::primary, std::make_unique<PrimaryGuard>(lock_fd, listen_fd, std::move(socket_path),
                                                               names.title, std::move(deliver))};
}

SendResult send_message(const std::filesystem::path& socket_path, const std::string& title, uint32_t tag,
                        const std::string& data) {
    SendResult result;
    auto address = socket_address(socket_path);
    if (!address) return result;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return result;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
        uint32_t title_size = 0;
        std::string announced;
        if (read_all(fd, &title_size, sizeof(title_size)) && title_size <= kMaxTitleBytes) {
            announced.resize(title_size);
            result.found = read_all(fd, announced.data(), announced.size()) && announced == title;
        }
        if (result.found) {
            uint32_t header[2] = {tag, static_cast<uint32_t>(data.size())};
            uint32_t answer = 0;
            if (send_all(fd, header, sizeof(header)) && send_all(fd, data.data(), data.size()) &&
                read_all(fd, &answer, sizeof(answer))) {
                result.answer = answer;
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace platform::single_instance
