/*
 * Holds an exclusive flock on a file in the data folder for as long as its descriptor stays open.
 * take() returns an object owning that descriptor, or an empty one when another holder outlasts
 * the wait. Moving passes the descriptor on and leaves -1 behind, so no two objects close the same
 * one, and keep_until_exit() drops the number without closing it.
 */
#include "data_folder_lock.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::single_instance {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannot_lock(const fs::path& folder, const std::string& reason) {
    throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + reason);
}

}  // namespace

DataFolderLock DataFolderLock::take(const fs::path& folder, std::chrono::milliseconds give_up_after) {
    std::error_code created;
    fs::create_directories(folder, created);
    if (created) cannot_lock(folder, created.message());
    const int fd = ::open((folder / kDataLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) cannot_lock(folder, std::strerror(errno));
    // Owns fd from here on, so the throw and the empty return below both close it.
    DataFolderLock lock(fd);
    const auto deadline = std::chrono::steady_clock::now() + give_up_after;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) cannot_lock(folder, std::strerror(errno));
        // Tested after a failed attempt, so a wait of zero still tries once.
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

void DataFolderLock::keep_until_exit() && { fd_ = -1; }

}  // namespace platform::single_instance
