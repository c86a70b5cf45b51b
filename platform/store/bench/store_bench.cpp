// Cost of a store change followed by its file write, beside a plain two-space
// dump of the same value to a file (both flushed to disk). Run by hand:
//   store_bench [--benchmark_filter=...]
// After the runs it prints the ratio per value size (target: at most 2).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>

#include "platform/store_engine.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// A collection array of [id, record] pairs of roughly `bytes` bytes when dumped.
json collection_of(size_t bytes) {
    // Adds records until their summed two-space dumps reach the target, so the result overshoots
    // by up to one record. The first pair counts 200 bytes and the second 201; for 1024 bytes,
    // five pairs give 1002, so a sixth is added and the count ends at 1203.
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

// The static makes the folder once, on first use. Both benchmarks write into it and main removes
// it at the end.
fs::path bench_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return folder;
}

void BM_StoreSetAndWrite(benchmark::State& state) {
    // The value is built once, outside the timed loop, and passed as a shared pointer, so the loop
    // does not pay for building it.
    const auto value = std::make_shared<const json>(collection_of(static_cast<size_t>(state.range(0))));
    platform::StoreEngine engine(bench_folder() / "store");
    const uint64_t rid = engine.load("zelbora.json", std::nullopt);
    engine.set(rid, "PRE", std::make_shared<const json>(json{{"theme", "dark"}}));
    for (auto _ : state) {
        engine.set(rid, "s1_TOD", value);
        // save reports through a callback, so the iteration waits on this promise to include the
        // write in its time. The wait also keeps the promise alive until the callback has used it.
        std::promise<void> written;
        engine.save(rid, [&](std::optional<std::string>) { written.set_value(); });
        written.get_future().wait();
    }
}

void BM_PlainDumpAndWrite(benchmark::State& state) {
    ordered_json object = ordered_json::object();
    object["PRE"] = {{"theme", "dark"}};
    // Goes through text to turn the plain json into ordered_json. This happens before the loop and
    // is not timed.
    object["s1_TOD"] = ordered_json::parse(collection_of(static_cast<size_t>(state.range(0))).dump());
    const fs::path file = bench_folder() / "plain.json";
    for (auto _ : state) {
        const std::string bytes = object.dump(2);
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // A short write aborts the run, so that an incomplete file is never timed as a full one.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::fsync(fd);
        ::close(fd);
    }
}

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos || run.iterations == 0) continue;
            // Splits a name such as BM_StoreSetAndWrite/1024 at the slash and files the time under
            // "1024", then under the benchmark, so both benchmarks meet at the same size.
            times[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Sizes are sorted as text, which for the five registered ones is also their numeric order.
    std::map<std::string, std::map<std::string, double>> times;  // by size, then benchmark
};

}  // namespace

// Both registrations need the same sizes and time unit, since the ratio pairs them by size and
// divides the raw times.
BENCHMARK(BM_StoreSetAndWrite)->RangeMultiplier(10)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDumpAndWrite)->RangeMultiplier(10)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nvalue bytes   store / plain\n");
    for (const auto& [size, by_name] : reporter.times) {
        auto store = by_name.find("BM_StoreSetAndWrite");
        auto plain = by_name.find("BM_PlainDumpAndWrite");
        // A filter may have left out one of the two benchmarks, and then there is no ratio to
        // print.
        if (store == by_name.end() || plain == by_name.end()) continue;
        std::printf("%11s   %.2f\n", size.c_str(), store->second / plain->second);
    }
    std::error_code ec;
    fs::remove_all(bench_folder(), ec);
    benchmark::Shutdown();
}
