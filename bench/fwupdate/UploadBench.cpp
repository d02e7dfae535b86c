// The FileUpload step of an update on a slow control link (2 MB/s, 100 us per transfer),
// timed from the step's begin to its end (no device open, no reset), beside what the link
// itself needs for the transfers the step made: bytes over bandwidth plus latency times
// transfers, from the producer's counters. `overhead_pct` is the step's time over the link's
// need, minus one. The simulated link sleeps per transfer, and on a busy machine each sleep
// ends late; `sleeps_ms` times the same number of sleeps of the same average length alone,
// and `overhead_vs_sleeps_pct` compares the step with that. `cpu_ms` is the thread's CPU time
// during the step: the module's, the library's and the producer's work together.
//
//   build/bench/fwupdate_upload_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "sim_rig.h"
#include "tempdir.h"
#include "update_device.h"
#include "update_files.h"

namespace {

constexpr std::uint64_t kLatencyUs = 100;
constexpr std::uint64_t kBytesPerSecond = 2000000;

// One ZC-2040M camera with the usual 1024-byte file buffer; the link is slowed for the
// upload alone.
const char* const kScenario = R"({"interfaces": [{"id": "CXP0", "devices": [
    {"id": "Cam0", "vendor": "Zemtec", "model": "ZC-2040M", "deviceVersion": "1.0.0",
     "firmwareVersion": "1.0.0.100", "serialNumber": "SN-1", "fileBufferLength": 1024,
     "resetDowntimeMs": 30}]}]})";

const char* const kControl = R"(
  <Procedure Id="p">
    <FileUpload><Description>Upload</Description><DeviceFileName>Firmware1</DeviceFileName>
      <FileName>fw.bin</FileName></FileUpload>
  </Procedure>
  <Update ProcedureId="p"><Info><Entry Key="Version">1.1.0</Entry>
    <Entry Key="Description">d</Entry></Info>
    <Condition Feature="DeviceModelName">^ZC-2040M$</Condition></Update>)";

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// How long `count` sleeps of `each` seconds take on this machine.
double SleepsSeconds(double count, double each) {
    const auto begin = std::chrono::steady_clock::now();
    for (double i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::duration<double>(each));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_UploadOnSlowLink(benchmark::State& state) {
    setenv("ZEM_BUILD_DIR", ZEM_BENCH_BUILD_DIR, 0);
    // The simulated link sleeps on this thread; the default 50 us timer slack would add half
    // a latency to every transfer and be counted against the upload.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const std::size_t imageBytes = static_cast<std::size_t>(state.range(0));
    const zemtest::SimProducer sim;
    const zemtest::DeviceTree tree(sim, kScenario);
    if (!tree.Ok()) {
        state.SkipWithError("simulated producer not available");
        return;
    }
    zemtest::TempDir dir;
    const std::string path = zemtest::WriteUpdateFile(
        dir, "bench.guf", zemtest::UpdateControlXml(kControl),
        {{"fw.bin", zemtest::MakeFirmwareImage("ZC-2040M", "1.1.0", "1.1.0.9", imageBytes)}});
    const GenApi::CFirmwareUpdateInfo record = zemtest::ReadUpdateRecords(path).at(0);

    using Clock = std::chrono::steady_clock;
    double measured = 0;
    double link = 0;
    double transfers = 0;
    double cpu = 0;
    double sleeps = 0;
    for (auto _ : state) {
        Clock::time_point begin;
        double seconds = 0;
        double cpuBegin = 0;
        const auto onBegin = [&](GenApi::EFirmwareUpdateProgressStepType step) {
            if (step == GenApi::ProgressStepType_FileUpload) {
                sim.SetLinkTiming(0, 0, kLatencyUs, kBytesPerSecond);
                sim.ResetCounters();
                cpuBegin = ThreadCpuSeconds();
                begin = Clock::now();
            }
        };
        zemtest::UpdateTrace trace;
        zemtest::UpdatableCamera device(tree.Iface(), trace);
        zemtest::TracingObserver observer(trace);
        observer.onStepBegin = onBegin;
        observer.onStepEnd = [&](GenApi::EFirmwareUpdateProgressStepType step) {
            if (step == GenApi::ProgressStepType_FileUpload) {
                seconds = std::chrono::duration<double>(Clock::now() - begin).count();
                cpu += ThreadCpuSeconds() - cpuBegin;
                sim.SetLinkTiming(0, 0, 0, 0);
            }
        };
        GenApi::CFirmwareUpdater updater;
        try {
            updater.ApplyUpdate(&device, record, &observer);
        } catch (const GenICam::GenericException& e) {
            state.SkipWithError(e.GetDescription());
            return;
        }
        const ZemSimCounters c = sim.Counters();
        const double count = static_cast<double>(c.reads + c.writes + c.failed);
        const double need = static_cast<double>(c.bytesRead + c.bytesWritten) / kBytesPerSecond +
                            count * kLatencyUs * 1e-6;
        state.SetIterationTime(seconds);
        measured += seconds;
        link += need;
        transfers += count;
        state.PauseTiming();
        sleeps += SleepsSeconds(count, need / count);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["link_ms"] = 1000 * link / n;
    state.counters["transfers"] = transfers / n;
    state.counters["overhead_pct"] = 100 * (measured / link - 1);
    state.counters["sleeps_ms"] = 1000 * sleeps / n;
    state.counters["overhead_vs_sleeps_pct"] = 100 * (measured / sleeps - 1);
    state.counters["cpu_ms"] = 1000 * cpu / n;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_UploadOnSlowLink)
    ->Arg(64 * 1024)
    ->Arg(256 * 1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
