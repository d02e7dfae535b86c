// Opening a camera on a slow control link (2 MB/s, 100 us per transfer): with a cache
// hit the device only confirms the first 128 bytes of its description, with a miss the
// whole file crosses the link. Reports the bytes read per open from the producer's
// counters beside the time.
//
//   build/bench/device_open_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ZemCam/Device.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "ZemCam/XMLCache.h"
#include "ZemSim/ZemSimControl.h"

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
    Bench() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zem-device-bench-XXXXXX";
        if (mkdtemp(pattern.data())) {
            m_cacheDir = pattern;
        }
        ZemCam::SetXMLCacheDir(m_cacheDir.c_str());
        m_sim = dlopen(ZEM_BENCH_SIM_PATH, RTLD_NOW);
        if (!m_sim) {
            return;
        }
        Sym<PZemSim_SetScenario>("ZemSim_SetScenario")(kScenario, nullptr);
        ZemCam::Result result = ZemCam::UnknownError;
        m_transport = std::make_unique<ZemCam::Transport>(ZEM_BENCH_SIM_PATH, &result);
        if (result != ZemCam::OK || m_transport->UpdateInterfaceList(5000, nullptr) != ZemCam::OK) {
            return;
        }
        m_interface = std::make_unique<ZemCam::Interface>(m_transport.get(), 0, &result);
        if (result != ZemCam::OK || m_interface->UpdateDeviceList(5000, nullptr) != ZemCam::OK) {
            return;
        }
        m_ok = true;
    }
    ~Bench() {
        m_interface.reset();
        m_transport.reset();
        RemoveCache();
        rmdir(m_cacheDir.c_str());
        if (m_sim) {
            Sym<PZemSim_SetScenario>("ZemSim_SetScenario")(nullptr, nullptr);
            dlclose(m_sim);
        }
    }

    bool Ok() const { return m_ok; }
    ZemCam::Interface* Iface() const { return m_interface.get(); }
    void RemoveCache() const { std::remove(Database().c_str()); }
    // Empties the database but keeps it, as a camera not seen before meets it.
    void ForgetDescriptions() const {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(db, "DELETE FROM cache", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }
    void ResetCounters(int device) const {
        Sym<PZemSim_ResetCounters>("ZemSim_ResetCounters")(0, device);
    }
    ZemSimCounters Counters(int device) const {
        ZemSimCounters counters{};
        Sym<PZemSim_GetCounters>("ZemSim_GetCounters")(0, device, &counters);
        return counters;
    }

private:
    std::string Database() const { return m_cacheDir + "/xmlcache.db"; }
    template <typename Fn>
    Fn Sym(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(m_sim, name));
    }

    bool m_ok = false;
    std::string m_cacheDir;
    void* m_sim = nullptr;
    std::unique_ptr<ZemCam::Transport> m_transport;
    std::unique_ptr<ZemCam::Interface> m_interface;
};

Bench& Shared() {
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
    bench.ResetCounters(index);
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
    const ZemSimCounters counters = bench.Counters(index);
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
