#include "platform/store_engine.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/app_data_files.hpp"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string system_error_text(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool is_plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string temporary_prefix(const std::string& file_name) { return "." + file_name + ".tmp-"; }

constexpr std::string_view corrupt_infix = ".corrupt-";

// The instance lock and write temporaries (".<name>.tmp-XXXXXX"): opening one
// as a store would move it aside or write over it.
bool is_own_file_name(const std::string& name) {
    return name == kInstanceLockName || (name.starts_with('.') && name.find(".tmp-") != std::string::npos);
}

// "<name>.corrupt-<time>": a page keeps an unreadable file's content under a new
// such name, but one already there is never opened again (read, moved aside or
// written over).
bool is_kept_copy_name(const std::string& name) { return name.find(corrupt_infix) != std::string::npos; }

std::string utc_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Keeps an unreadable file for the user instead of overwriting it later.
void move_aside(const fs::path& file) {
    const std::string base = file.filename().string() + std::string(corrupt_infix) + utc_stamp();
    fs::path aside = file.parent_path() / base;
    for (int n = 1; fs::exists(aside); ++n) aside = file.parent_path() / (base + "-" + std::to_string(n));
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        throw StoreError("cannot move the unreadable store file " + file.string() + " aside: " + ec.message());
    }
}

// The file's top-level object with its keys in file order; nullopt when the
// bytes are not a JSON object.
std::optional<StoreEntries> parse_store(const std::string& bytes) {
    std::vector<std::string> key_order;
    bool too_deep = false;
    // The parser itself does not recurse; a value nested too deep is dropped
    // while parsing, so it is never built, and the file counts as unreadable.
    // The file's own object is depth 0, so a value's containers start at 1.
    json::parser_callback_t read_keys_and_depth = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1) key_order.push_back(parsed.get<std::string>());
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            static_cast<size_t>(depth) > kStoreMaxDepth) {
            too_deep = true;
        }
        return !too_deep;
    };
    json object = json::parse(bytes, read_keys_and_depth, /*allow_exceptions=*/false);
    if (too_deep || !object.is_object()) return std::nullopt;
    StoreEntries entries;
    entries.reserve(object.size());
    for (const std::string& key : key_order) {
        auto it = object.find(key);
        if (it == object.end()) continue;  // a repeated key, already taken
        entries.emplace_back(key, std::make_shared<const json>(std::move(*it)));
        object.erase(it);
    }
    return entries;
}

std::string too_deep_text(const std::string& key) {
    return "the value for \"" + key + "\" is nested deeper than " + std::to_string(kStoreMaxDepth) +
           " levels; it was not stored";
}

std::string too_large_text(const std::string& key) {
    return "the value for \"" + key + "\" is larger than a store file may be (" +
           std::to_string(kStoreMaxFileBytes >> 20) + " MiB); it was not stored";
}

// Adds to `bytes` about what `value` takes in the file at `depth` containers
// in: indentation, line breaks, quotes and key texts included, strings'
// escapes left out (the writer checks the exact size). Throws once the value
// is nested deeper than kStoreMaxDepth or `bytes` passes kStoreMaxFileBytes,
// so the recursion never goes deeper than the limit.
void add_storable_bytes(const std::string& key, const json& value, size_t depth, uint64_t& bytes) {
    const uint64_t line = 2 * (depth + 1) + 2;  // indentation, separator and line break
    switch (value.type()) {
        case json::value_t::object:
            if (depth + 1 > kStoreMaxDepth) throw StoreError(too_deep_text(key));
            bytes += line + 2;
            for (const auto& [member_key, member] : value.items()) {
                bytes += member_key.size() + 4;
                add_storable_bytes(key, member, depth + 1, bytes);
            }
            break;
        case json::value_t::array:
            if (depth + 1 > kStoreMaxDepth) throw StoreError(too_deep_text(key));
            bytes += line + 2;
            for (const json& member : value) add_storable_bytes(key, member, depth + 1, bytes);
            break;
        case json::value_t::string: bytes += line + value.get_ref<const std::string&>().size() + 2; break;
        default: bytes += line + 24; break;
    }
    if (bytes > kStoreMaxFileBytes) throw StoreError(too_large_text(key));
}

// Refuses a value the store could not write back: one nested deeper than
// kStoreMaxDepth (the serialiser recurses once per level) or one whose file
// form would pass kStoreMaxFileBytes. Stops as soon as a limit is passed.
void check_storable(const std::string& key, const json& value) {
    uint64_t bytes = key.size() + 6;
    add_storable_bytes(key, value, 0, bytes);
}

}  // namespace

namespace {

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StoreError(system_error_text("cannot write the store file", errno));
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Gathers small pieces into large writes.
class FileOutput {
public:
    explicit FileOutput(int fd) : fd_(fd) {}
    void write(const char* s, size_t length) {
        if (length > buffer_.size() - used_) {
            flush();
            if (length >= buffer_.size()) {
                count(length);
                write_all(fd_, s, length);
                return;
            }
        }
        std::memcpy(buffer_.data() + used_, s, length);
        used_ += length;
    }
    void write(std::string_view text) { write(text.data(), text.size()); }
    void flush() {
        count(used_);
        write_all(fd_, buffer_.data(), used_);
        used_ = 0;
    }

private:
    // Counted before the bytes reach the file, so no more than the limit is written.
    void count(size_t length) {
        total_ += length;
        if (total_ > kStoreMaxFileBytes) {
            throw StoreError("the store file would be larger than " + std::to_string(kStoreMaxFileBytes >> 20) +
                             " MiB; it was not written");
        }
    }

    int fd_;
    std::array<char, 64 * 1024> buffer_;
    size_t used_ = 0;
    uint64_t total_ = 0;
};

// Writes the store object as dump(2) of the whole object would, straight from
// the shared values into the file's buffer: no copy of a value, no text of it
// in memory. Layout and plain texts are written here; numbers with a fraction,
// texts that need escaping or are not plain ASCII (the library checks their
// UTF-8) and other rare leaves take the library's own form of that one leaf.
class StoreSerializer {
public:
    explicit StoreSerializer(FileOutput& out) : out_(out) {}

    void entries(const StoreEntries& entries) {
        if (entries.empty()) {
            out_.write("{}");
            return;
        }
        out_.write("{\n");
        bool first = true;
        for (const auto& [key, value] : entries) {
            if (!first) out_.write(",\n");
            first = false;
            write_member(key, *value, 1);
        }
        out_.write("\n}");
    }

private:
    // `level`: the containers around `value`, the file's object included.
    void write_value(const json& value, size_t level) {
        switch (value.type()) {
            case json::value_t::object: {
                check_depth(level);
                if (value.empty()) {
                    out_.write("{}");
                    return;
                }
                out_.write("{\n");
                bool first = true;
                for (auto it = value.begin(); it != value.end(); ++it) {
                    if (!first) out_.write(",\n");
                    first = false;
                    write_member(it.key(), it.value(), level + 1);
                }
                close(level, '}');
                return;
            }
            case json::value_t::array: {
                check_depth(level);
                if (value.empty()) {
                    out_.write("[]");
                    return;
                }
                out_.write("[\n");
                bool first = true;
                for (const json& element : value) {
                    if (!first) out_.write(",\n");
                    first = false;
                    indent(level + 1);
                    write_value(element, level + 1);
                }
                close(level, ']');
                return;
            }
            case json::value_t::string: write_text(value.get_ref<const std::string&>(), &value, level); return;
            case json::value_t::boolean: out_.write(value.get<bool>() ? "true" : "false"); return;
            case json::value_t::null: out_.write("null"); return;
            case json::value_t::number_integer: write_number(value.get<json::number_integer_t>()); return;
            case json::value_t::number_unsigned: write_number(value.get<json::number_unsigned_t>()); return;
            default: library_form(value, level); return;
        }
    }

    void write_member(const std::string& key, const json& value, size_t level) {
        indent(level);
        write_text(key, nullptr, level);
        out_.write(": ");
        write_value(value, level);
    }

    // `node`: the string value holding `text`, or null for a key.
    void write_text(const std::string& text, const json* node, size_t level) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
                library_form(node ? *node : json(text), level);
                return;
            }
        }
        out_.write("\"");
        out_.write(text);
        out_.write("\"");
    }

    template <typename Integer>
    void write_number(Integer n) {
        std::array<char, 24> digits;
        const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), n);
        out_.write(digits.data(), static_cast<size_t>(end - digits.data()));
    }

    // The leaf as dump(2) writes it, its line breaks (a binary value has some)
    // moved `level` steps in.
    void library_form(const json& leaf, size_t level) {
        const std::string form = leaf.dump(2);
        size_t start = 0;
        for (size_t end; (end = form.find('\n', start)) != std::string::npos; start = end + 1) {
            out_.write(form.data() + start, end + 1 - start);
            indent(level);
        }
        out_.write(form.data() + start, form.size() - start);
    }

    void close(size_t level, char bracket) {
        out_.write("\n");
        indent(level);
        out_.write(&bracket, 1);
    }

    // A value loaded or set is never this deep; the check keeps the recursion
    // bounded for any entries passed in.
    static void check_depth(size_t level) {
        if (level > kStoreMaxDepth) {
            throw StoreError("a value is nested deeper than " + std::to_string(kStoreMaxDepth) +
                             " levels; the store file was not written");
        }
    }

    void indent(size_t level) {
        static const std::string spaces(2 * (kStoreMaxDepth + 1), ' ');
        out_.write(spaces.data(), 2 * level);
    }

    FileOutput& out_;
};

}  // namespace

void write_store(int fd, const StoreEntries& entries) {
    FileOutput file(fd);
    StoreSerializer(file).entries(entries);
    file.flush();
}

void replace_file(const fs::path& target, const std::function<void(int fd)>& write_content,
                  const std::function<void()>& before_rename) {
    const fs::path folder = target.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw StoreError("cannot create the folder " + folder.string() + ": " + ec.message());

    std::string temp = (folder / (temporary_prefix(target.filename().string()) + "XXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) throw StoreError(system_error_text("cannot create a temporary file in " + folder.string(), errno));
    try {
        write_content(fd);
        if (::fsync(fd) != 0) throw StoreError(system_error_text("cannot flush " + temp, errno));
        int closing = fd;
        fd = -1;
        if (::close(closing) != 0) throw StoreError(system_error_text("cannot close " + temp, errno));
        if (before_rename) before_rename();
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            throw StoreError(system_error_text("cannot replace " + target.string(), errno));
        }
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
}

StoreEngine::StoreEngine(fs::path folder)
    : folder_(std::move(folder)), started_(fs::file_time_type::clock::now()), writer_([this] { writer_loop(); }) {}

StoreEngine::~StoreEngine() {
    flush_all();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_writer_.notify_all();
    writer_.join();
}

uint64_t StoreEngine::load(const std::string& name, std::optional<std::chrono::milliseconds> auto_save) {
    if (!is_plain_file_name(name)) {
        throw StoreError("store path must be a plain file name inside the application-data folder: \"" + name +
                         "\"");
    }
    if (is_own_file_name(name)) {
        throw StoreError("store path names a file the program keeps for itself: \"" + name + "\"");
    }
    std::lock_guard lock(mutex_);
    if (auto it = rid_by_name_.find(name); it != rid_by_name_.end()) return it->second;
    if (is_kept_copy_name(name)) {
        struct stat info {};
        if (::lstat((folder_ / name).c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
            throw StoreError("store path names a copy kept aside, which is not opened again: \"" + name + "\"");
        }
    }
    remove_left_over_temporaries(name);
    auto store = std::make_unique<Store>();
    store->path = folder_ / name;
    store->auto_save = auto_save;
    fill_from_disk(*store);
    const uint64_t rid = next_rid_++;
    stores_.emplace(rid, std::move(store));
    rid_by_name_.emplace(name, rid);
    return rid;
}

std::optional<uint64_t> StoreEngine::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = rid_by_name_.find(name);
    if (it == rid_by_name_.end()) return std::nullopt;
    return it->second;
}

StoreEngine::Store& StoreEngine::store_locked(uint64_t rid) {
    auto it = stores_.find(rid);
    if (it == stores_.end()) throw StoreError("no store with resource id " + std::to_string(rid));
    return *it->second;
}

const StoreEngine::Store& StoreEngine::store_locked(uint64_t rid) const {
    return const_cast<StoreEngine*>(this)->store_locked(rid);
}

void StoreEngine::remove_left_over_temporaries(const std::string& name) const {
    const std::string prefix = temporary_prefix(name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
        std::error_code entry_ec;
        if (!entry.is_regular_file(entry_ec) || entry.last_write_time(entry_ec) >= started_ || entry_ec) continue;
        fs::remove(entry.path(), entry_ec);  // best effort: a left-over that stays does no harm
    }
}

void StoreEngine::fill_from_disk(Store& store) {
    store.order.clear();
    store.index.clear();
    // Opened without following a link, so the store reads only a file of the data folder itself.
    const int fd = ::open(store.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // No file, or no folder yet (a file in its place fails the writes, which report it).
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return;
    if (fd < 0 && errno == ELOOP) {
        throw StoreError("the store file " + store.path.string() + " is a symbolic link; it is not followed");
    }
    if (fd < 0) throw StoreError(system_error_text("cannot read the store file " + store.path.string(), errno));
    std::string bytes;
    try {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            throw StoreError(system_error_text("cannot read the store file " + store.path.string(), errno));
        }
        if (!S_ISREG(info.st_mode)) throw StoreError("the store file " + store.path.string() + " is not a regular file");
        std::array<char, 64 * 1024> chunk;
        for (;;) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw StoreError(system_error_text("cannot read the store file " + store.path.string(), errno));
            if (n == 0) break;
            bytes.append(chunk.data(), static_cast<size_t>(n));
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    std::optional<StoreEntries> entries = parse_store(bytes);
    if (!entries) {
        move_aside(store.path);
        return;
    }
    for (auto& [key, value] : *entries) {
        store.order.emplace_back(key, std::move(value));
        store.index.emplace(key, std::prev(store.order.end()));
    }
}

void StoreEngine::changed(Store& store) {
    ++store.version;
    if (store.auto_save) {
        store.due = Clock::now() + *store.auto_save;
        wake_writer_.notify_all();
    }
}

StoreValue StoreEngine::get(uint64_t rid, const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Store& store = store_locked(rid);
    auto it = store.index.find(key);
    if (it == store.index.end()) return nullptr;
    return it->second->second;
}

void StoreEngine::set(uint64_t rid, const std::string& key, StoreValue value) {
    check_storable(key, *value);
    StoreValue shared = std::move(value);
    StoreValue replaced;
    std::lock_guard lock(mutex_);
    Store& store = store_locked(rid);
    if (auto it = store.index.find(key); it != store.index.end()) {
        // The replaced value is freed after the lock is released.
        replaced = std::exchange(it->second->second, std::move(shared));
    } else {
        store.order.emplace_back(key, std::move(shared));
        store.index.emplace(key, std::prev(store.order.end()));
    }
    changed(store);
}

bool StoreEngine::remove(uint64_t rid, const std::string& key) {
    std::lock_guard lock(mutex_);
    Store& store = store_locked(rid);
    auto it = store.index.find(key);
    if (it == store.index.end()) return false;
    store.order.erase(it->second);
    store.index.erase(it);
    changed(store);
    return true;
}

bool StoreEngine::has(uint64_t rid, const std::string& key) const {
    std::lock_guard lock(mutex_);
    return store_locked(rid).index.count(key) > 0;
}

void StoreEngine::clear(uint64_t rid) {
    std::lock_guard lock(mutex_);
    Store& store = store_locked(rid);
    store.order.clear();
    store.index.clear();
    changed(store);
}

StoreEntries StoreEngine::entries(uint64_t rid) const {
    std::lock_guard lock(mutex_);
    const Store& store = store_locked(rid);
    return StoreEntries(store.order.begin(), store.order.end());
}

size_t StoreEngine::length(uint64_t rid) const {
    std::lock_guard lock(mutex_);
    return store_locked(rid).order.size();
}

void StoreEngine::reload(uint64_t rid) {
    std::lock_guard lock(mutex_);
    Store& store = store_locked(rid);
    fill_from_disk(store);
    ++store.version;
    store.written_version = store.version;
    store.due.reset();
}

void StoreEngine::save(uint64_t rid, std::function<void(std::optional<std::string>)> done) {
    {
        std::lock_guard lock(mutex_);
        Store& store = store_locked(rid);
        store.waiting.emplace_back(store.version, std::move(done));
        store.due = Clock::now();
    }
    wake_writer_.notify_all();
}

std::optional<std::string> StoreEngine::flush_all() {
    std::unique_lock lock(mutex_);
    // Waits for the first write of each store that starts after this point.
    std::vector<std::pair<const Store*, uint64_t>> awaited;
    for (auto& [rid, store] : stores_) {
        if (store->version == store->written_version) continue;
        store->due = Clock::now();
        awaited.emplace_back(store.get(), store->writes_started);
    }
    wake_writer_.notify_all();
    writes_done_.wait(lock, [&awaited] {
        for (const auto& [store, started] : awaited) {
            if (store->writes_finished <= started) return false;
        }
        return true;
    });
    for (const auto& [rid, store] : stores_) {
        if (store->version != store->written_version && store->retry.failing()) return store->last_error;
    }
    return std::nullopt;
}

void StoreEngine::report_writes(WriteReport report) {
    std::lock_guard lock(report_mutex_);
    report_ = std::move(report);
}

fs::path StoreEngine::path_of(uint64_t rid) const {
    std::lock_guard lock(mutex_);
    return store_locked(rid).path;
}

void StoreEngine::writer_loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Store* next = nullptr;
        for (auto& [rid, store] : stores_) {
            if (store->due && (!next || *store->due < *next->due)) next = store.get();
        }
        if (!next) {
            wake_writer_.wait(lock);
            continue;
        }
        if (*next->due > Clock::now()) {
            wake_writer_.wait_until(lock, *next->due);
            continue;
        }

        // The snapshot shares the values, so taking it costs one pointer per key.
        next->due.reset();
        ++next->writes_started;
        StoreEntries snapshot(next->order.begin(), next->order.end());
        const uint64_t version = next->version;
        const fs::path path = next->path;
        lock.unlock();

        std::optional<std::string> error;
        try {
            replace_file(path, [&](int fd) { write_store(fd, snapshot); });
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Values replaced meanwhile are freed here, outside the lock.
        StoreEntries().swap(snapshot);

        lock.lock();
        bool report = true;
        if (!error) {
            if (version > next->written_version) next->written_version = version;
            report = next->retry.failing();
            next->retry.succeeded();
        } else {
            next->last_error = *error;
            const Clock::time_point retry_at = next->retry.failed(Clock::now());
            // A change made meanwhile has brought the next write forward already.
            if (next->version != next->written_version && !next->due) next->due = retry_at;
        }
        std::vector<std::function<void(std::optional<std::string>)>> answered;
        auto& waiting = next->waiting;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->first <= version) {
                answered.push_back(std::move(it->second));
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
        lock.unlock();
        for (auto& done : answered) done(error);
        if (report) {
            std::lock_guard reporting(report_mutex_);
            if (report_) report_(path.filename().string(), error);
        }
        lock.lock();
        // Finished once answered and reported, so flush_all returns after both.
        ++next->writes_finished;
        writes_done_.notify_all();
    }
}

}  // namespace platform
