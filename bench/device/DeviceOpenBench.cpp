// Opening a camera on a slow control link (2 MB/s, 100 us per transfer): with a cache
// hit the device only confirms the first 128 bytes of its description, with a miss the
// whole file crosses the link. Reports the bytes read per open from the producer's
// counters beside the time.
//
//   build/bench/device_open_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "sim_rig.h"

namespace {

const char* const kScenario = R"({"interfaces": [{"id": "CXP0", "devices": [
    {"id": "Plain", "model": "ZC-2040M", "description": {"format": "xml"},
     "link": {"latencyUs": 100, "bytesPerSecond": 2000000}},
    {"id": "Zipped", "model": "ZC-5120C", "description": {"format": "zip"},
     "link": {"latencyUs": 100, "bytesPerSecond": 2000000}}]}]})";

// The simulated producer with the slow-link scenario, an open transport and interface,
// and the cache in a folder of its own.
class Bench {
public:
    bool Ok() const { return m_tree.Ok(); }
    ZemCam::Interface* Iface() const { return m_tree.Iface(); }
    void RemoveCache() const { std::remove(m_cache.Database().c_str()); }
    // Empties the database but keeps it, as a camera not seen before meets it.
    void ForgetDescriptions() const {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_cache.Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_exec(db, "DELETE FROM cache", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }
    const zemtest::SimProducer& Sim() const { return m_sim; }

private:
    zemtest::XMLCacheFolder m_cache;
    zemtest::SimProducer m_sim;
    zemtest::DeviceTree m_tree{m_sim, kScenario};
};

Bench& Shared() {
    // The test rig finds the producer in the build folder, as the tests do under ctest.
    setenv("ZEM_BUILD_DIR", ZEM_BENCH_BUILD_DIR, 0);
    static Bench bench;
    return bench;
}

// Opens and closes device `state.range(0)` (0 plain XML, 1 zipped); with `hit` the cache
// holds its description, otherwise the database is emptied before every open.
void OpenDevice(benchmark::State& state, bool hit) {
    Bench& bench = Shared();
    if (!bench.Ok()) {
        state.SkipWithError("simulated producer not available");
        return;
    }
    const int index = static_cast<int>(state.range(0));
    bench.RemoveCache();
    // The database exists in both cases; with a hit it holds the description.
    { ZemCam::Device prime(bench.Iface(), index, true, nullptr); }
    bench.Sim().ResetCounters(0, index);
    for (auto _ : state) {
        if (!hit) {
            state.PauseTiming();
            bench.ForgetDescriptions();
            state.ResumeTiming();
        }
        ZemCam::Result result = ZemCam::UnknownError;
        ZemCam::Device device(bench.Iface(), index, true, &result);
        if (result != ZemCam::OK) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(device.GetNumFeatures());
    }
    const ZemSimCounters counters = bench.Sim().Counters(0, index);
    const double opens = static_cast<double>(state.iterations());
    state.counters["bytes_read_per_open"] = static_cast<double>(counters.bytesRead) / opens;
    state.counters["reads_per_open"] = static_cast<double>(counters.reads) / opens;
}

void BM_OpenCacheHit(benchmark::State& state) {
    OpenDevice(state, true);
}

void BM_OpenCacheMiss(benchmark::State& state) {
    OpenDevice(state, false);
}

BENCHMARK(BM_OpenCacheHit)->ArgName("zipped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCacheMiss)->ArgName("zipped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
