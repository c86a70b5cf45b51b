#pragma once
// The running instance's claim on its application-data folder: an exclusive
// lock on a file there. The hand-over lock lives in the runtime folder, and two
// launches with different runtime folders would both run on one data folder
// without it, the last writer of the store file winning.
#include <chrono>
#include <filesystem>

#include "platform/app_data_files.hpp"

namespace platform::single_instance {

inline constexpr const char* kDataLockName = kInstanceLockName;

class DataFolderLock {
public:
    // Takes the lock on folder/kDataLockName, creating the folder when missing.
    // While another process holds it, tries again until give_up_after has passed
    // (an instance that is ending still writes its store first), then returns a
    // lock that is not held. Throws std::runtime_error when the lock cannot be
    // taken for any other reason.
    static DataFolderLock take(const std::filesystem::path& folder, std::chrono::milliseconds give_up_after);

    DataFolderLock() = default;  // not held
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    // Frees the lock.
    ~DataFolderLock();

    bool held() const { return fd_ >= 0; }
    // Keeps the lock until the process ends, past every exit hook (the store's
    // last write among them); the kernel frees it then.
    void keep_until_exit() &&;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform::single_instance
