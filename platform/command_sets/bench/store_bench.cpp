// Cost of a store change followed by its file write, beside a plain two-space
// dump of the same data written to disk. Run by hand:
//   store_bench [--benchmark_filter=...]
// At the end it prints, per value size, the median time per write of each side
// with its spread over the repetitions, and the store's ratio to each plain
// dump (target: at most 2 against the safe dump).
//
// What the plain dump stands for. The store replaces its file atomically (a new
// file, flushed, renamed over the old one) so that a crash never leaves half a
// file; a program that dumps its data as JSON and cares about it does the same,
// so the baseline the target is measured against, "safe", takes exactly those
// file-system steps. What the store adds on top is its own work: the checks on
// set, the hand-off to the writer thread, the snapshot and its serialiser. The
// "in place" dump (truncate, write, flush) is printed beside it to show what
// the crash safety itself costs; it loses the data if the program dies while
// writing, so it is no fair baseline.
//
// Flushes wait on a disk that other programs share, so single runs swing. Every
// benchmark runs several repetitions, interleaved at random with the others' so
// that a slow stretch of the disk falls on all sides alike, and the figures are
// medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/store_engine.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr int kRepetitions = 15;

// A collection array of [id, record] pairs of roughly `bytes` bytes when dumped.
json collection_of(size_t bytes) {
    json list = json::array();
    size_t size = 0;
    for (int i = 0; size < bytes; ++i) {
        json pair = json::array({"id-" + std::to_string(i),
                                 {{"text", "Entregar informe de laboratorio " + std::to_string(i)},
                                  {"body", std::string(40, 'x')},
                                  {"completed", i % 2 == 0},
                                  {"ramoId", nullptr},
                                  {"createdAt", 1765770000000 + i}}});
        size += pair.dump(2).size();
        list.push_back(std::move(pair));
    }
    return list;
}

// One size's data, built once: every repetition of every benchmark writes the
// same. `plain` is the whole file as one object holding the store's two keys.
struct Data {
    platform::StoreValue value;
    ordered_json plain;
};

const Data& data_of(size_t bytes) {
    static std::map<size_t, Data> built;
    if (auto it = built.find(bytes); it != built.end()) return it->second;
    auto value = std::make_shared<const json>(collection_of(bytes));
    ordered_json plain = ordered_json::object();
    plain["PRE"] = {{"theme", "dark"}};
    plain["s1_TOD"] = ordered_json::parse(value->dump());
    return built.emplace(bytes, Data{std::move(value), std::move(plain)}).first->second;
}

fs::path bench_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return folder;
}

void write_whole(int fd, const std::string& bytes) {
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
}

void BM_Store(benchmark::State& state) {
    const platform::StoreValue& value = data_of(static_cast<size_t>(state.range(0))).value;
    platform::StoreEngine engine(bench_folder() / "store");
    const uint64_t rid = engine.load("zelbora.json", std::nullopt);
    engine.set(rid, "PRE", std::make_shared<const json>(json{{"theme", "dark"}}));
    for (auto _ : state) {
        engine.set(rid, "s1_TOD", value);
        std::promise<void> written;
        engine.save(rid, [&](std::optional<std::string>) { written.set_value(); });
        written.get_future().wait();
    }
}

void BM_PlainSafe(benchmark::State& state) {
    const ordered_json& object = data_of(static_cast<size_t>(state.range(0))).plain;
    const fs::path file = bench_folder() / "plain-safe.json";
    const fs::path temp = bench_folder() / ".plain-safe.json.tmp";
    for (auto _ : state) {
        const std::string bytes = object.dump(2);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        write_whole(fd, bytes);
        if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) std::abort();
    }
}

void BM_PlainInPlace(benchmark::State& state) {
    const ordered_json& object = data_of(static_cast<size_t>(state.range(0))).plain;
    const fs::path file = bench_folder() / "plain-in-place.json";
    for (auto _ : state) {
        const std::string bytes = object.dump(2);
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        write_whole(fd, bytes);
        if (::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
    }
}

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t bytes : {1 << 10, 10 << 10, 100 << 10, 1 << 20, 10 << 20}) b->Arg(bytes);
    // Real time: the writes wait on the writer thread and the disk, not on this thread's CPU.
    b->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->Repetitions(kRepetitions)
        ->MinTime(0.2)
        ->DisplayAggregatesOnly()
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest);
}

// Keeps each benchmark's median, least and greatest time per write for the
// table at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double median = 0, least = 0, greatest = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.error_occurred) continue;
            Figures& f = figures[std::stoll(run.run_name.args)][run.run_name.function_name];
            if (run.aggregate_name == "median") f.median = run.GetAdjustedRealTime();
            if (run.aggregate_name == "min") f.least = run.GetAdjustedRealTime();
            if (run.aggregate_name == "max") f.greatest = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<long long, std::map<std::string, Figures>> figures;  // by value size, then benchmark
};

std::string cell(const SummaryReporter::Figures& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%9.0f (%.0f-%.0f)", f.median, f.least, f.greatest);
    return text;
}

}  // namespace

BENCHMARK(BM_Store)->Apply(sizes);
BENCHMARK(BM_PlainSafe)->Apply(sizes);
BENCHMARK(BM_PlainInPlace)->Apply(sizes);

int main(int argc, char** argv) {
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmicroseconds per write, median (least-greatest) of %d repetitions\n", kRepetitions);
    std::printf("%11s  %-26s%-26s%-26s%s\n", "value bytes", "store", "plain, safe", "plain, in place",
                "store/safe  store/in place");
    for (const auto& [size, by_name] : reporter.figures) {
        auto store = by_name.find("BM_Store");
        auto safe = by_name.find("BM_PlainSafe");
        auto in_place = by_name.find("BM_PlainInPlace");
        if (store == by_name.end() || safe == by_name.end() || in_place == by_name.end()) continue;
        std::printf("%11lld  %-26s%-26s%-26s%10.2f  %13.2f\n", size, cell(store->second).c_str(),
                    cell(safe->second).c_str(), cell(in_place->second).c_str(),
                    store->second.median / safe->second.median, store->second.median / in_place->second.median);
    }
    std::error_code ec;
    fs::remove_all(bench_folder(), ec);
    benchmark::Shutdown();
}
