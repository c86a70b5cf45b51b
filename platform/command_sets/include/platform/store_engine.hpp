#pragma once
// Key-value store files kept in memory and written behind on a writer thread.
// Plain code: no GTK, no GLib, so it is testable without a display.
//
// One in-memory store per file for the whole process: loading a file that is
// already loaded returns the same resource id and never reads the disk again.
// Reads come from memory. Each change restarts the store's auto-save delay; when
// it runs out the writer thread writes the whole object as JSON indented by two
// spaces, top-level keys in insertion order, by replacing the file atomically.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/write_retry.hpp"

namespace platform {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How far a store may grow. The app's own values are a few levels deep and its
// files a few megabytes at most; the limits keep a hostile or damaged value
// from exhausting the stack or the disk.
inline constexpr size_t kStoreMaxDepth = 100;                  // nested arrays and objects in one value
inline constexpr uint64_t kStoreMaxFileBytes = 256ull << 20;  // one store file

using StoreValue = std::shared_ptr<const nlohmann::json>;
using StoreEntries = std::vector<std::pair<std::string, StoreValue>>;

// Writes the file's bytes, `ordered_json(entries).dump(2)`, to `fd`, from the
// shared values without copying them. Throws StoreError, having written at most
// kStoreMaxFileBytes, when the file would be larger.
void write_store(int fd, const StoreEntries& entries);

// Replaces `target` with what `write_content` writes to the given descriptor:
// a temporary file in the same folder, flushed to disk, then renamed over the
// target, so the file is always either the old or the new content, never a
// mix. On failure the temporary file is removed and the previous file is left
// as it was. `before_rename` runs between the flush and the rename (a test
// seam for an interrupted write; it may throw).
void replace_file(const std::filesystem::path& target, const std::function<void(int fd)>& write_content,
                  const std::function<void()>& before_rename = nullptr);

// The outcome of a background write of the store file `name`: the error text,
// or nullopt for the first success after failures.
using WriteReport = std::function<void(const std::string& name, const std::optional<std::string>& error)>;

class StoreEngine {
public:
    // `folder` holds the store files; it is created with the first write.
    explicit StoreEngine(std::filesystem::path folder);
    // Writes what is pending, then stops the writer thread.
    ~StoreEngine();
    StoreEngine(const StoreEngine&) = delete;
    StoreEngine& operator=(const StoreEngine&) = delete;

    // `name` must be a plain file name (no "/", not "." or "..") and not one of
    // the program's own files (the instance lock, a write's temporary file); a
    // name of a copy kept aside ("<name>.corrupt-...") opens only while no such
    // file exists, as a new store (or the one this engine opened under it). A symbolic link in its place is not followed: the load
    // fails. A missing file is an empty store. Temporary files of the store's writes that are older
    // than this engine (left by a write that was killed) are removed. A file
    // that is not a JSON object, or holds a value
    // nested deeper than kStoreMaxDepth, is moved aside as
    // "<name>.corrupt-<UTC time>" and the store starts empty. `auto_save`
    // nullopt: changes are written only by save() and flush_all().
    uint64_t load(const std::string& name, std::optional<std::chrono::milliseconds> auto_save);
    std::optional<uint64_t> find(const std::string& name) const;

    // Each throws StoreError for an unknown resource id. set also refuses a
    // value nested deeper than kStoreMaxDepth or larger than a store file may be.
    // Values are shared, never copied: get returns the stored value itself (null
    // when the key is absent).
    StoreValue get(uint64_t rid, const std::string& key) const;
    void set(uint64_t rid, const std::string& key, StoreValue value);
    bool remove(uint64_t rid, const std::string& key);
    bool has(uint64_t rid, const std::string& key) const;
    void clear(uint64_t rid);
    StoreEntries entries(uint64_t rid) const;
    size_t length(uint64_t rid) const;
    // Replaces the memory with the file's content, dropping unsaved changes.
    void reload(uint64_t rid);

    // Writes the store now on the writer thread; `done` gets the error text, or
    // nullopt once the file holds every change made before the call.
    void save(uint64_t rid, std::function<void(std::optional<std::string>)> done);
    // Writes every store with changes and waits until those writes have been
    // tried once each. Returns the error of a store whose file still lacks
    // some of its changes, nullopt when every file holds every change.
    std::optional<std::string> flush_all();

    // Who hears of failed writes and of the success that ends them, on the
    // writer thread. A failed write is tried again, backing off (WriteRetry),
    // as long as its store has changes the file lacks. nullptr stops the
    // reports; it returns once a report under way has ended.
    void report_writes(WriteReport report);

    std::filesystem::path path_of(uint64_t rid) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Store {
        std::filesystem::path path;
        std::optional<std::chrono::milliseconds> auto_save;
        std::list<std::pair<std::string, StoreValue>> order;
        std::unordered_map<std::string, std::list<std::pair<std::string, StoreValue>>::iterator> index;
        uint64_t version = 0;          // bumped by every change
        uint64_t written_version = 0;  // what the file holds
        std::optional<Clock::time_point> due;
        WriteRetry retry;
        std::string last_error;  // of the last write, when it failed
        uint64_t writes_started = 0;
        uint64_t writes_finished = 0;
        std::vector<std::pair<uint64_t, std::function<void(std::optional<std::string>)>>> waiting;
    };

    Store& store_locked(uint64_t rid);
    const Store& store_locked(uint64_t rid) const;
    void fill_from_disk(Store& store);  // called with mutex_ held
    void remove_left_over_temporaries(const std::string& name) const;
    void changed(Store& store);         // called with mutex_ held
    void writer_loop();

    std::filesystem::path folder_;
    std::filesystem::file_time_type started_;  // temporary files older than this are left-overs
    mutable std::mutex mutex_;
    std::condition_variable wake_writer_;
    std::condition_variable writes_done_;
    std::map<uint64_t, std::unique_ptr<Store>> stores_;
    std::unordered_map<std::string, uint64_t> rid_by_name_;
    uint64_t next_rid_ = 1;
    bool stopping_ = false;
    std::mutex report_mutex_;  // held while a report runs
    WriteReport report_;       // guarded by report_mutex_
    std::thread writer_;
};

}  // namespace platform
