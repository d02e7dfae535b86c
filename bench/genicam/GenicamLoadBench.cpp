// Building a node map from each corpus description: our engine (every reference linked,
// formulas compiled) against Aravis's arv_gc_new on the same XML text, in one run.
// Time per build comes from Google Benchmark; the memory one build needs is measured in a
// fresh child process per engine and file, before any timing, so that freed heap of earlier
// runs does not hide it. A summary with the ratios is printed at the end.
#include <GenApi/GenApi.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

#ifdef ZEM_BENCH_WITH_ARAVIS
#include <arv.h>
#endif

namespace fs = std::filesystem;

namespace {

struct Description {
    std::string name;
    std::string xml;
};

std::string unzipFirst(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    std::string out;
    if (z != nullptr) {
        zip_stat_t st;
        if (zip_stat_index(z, 0, 0, &st) == 0) {
            zip_file_t* f = zip_fopen_index(z, 0, 0);
            out.resize(st.size);
            if (f != nullptr) {
                zip_fread(f, out.data(), st.size);
                zip_fclose(f);
            }
        }
        zip_discard(z);
    }
    zip_error_fini(&error);
    return out;
}

std::vector<Description> corpus() {
    const char* env = std::getenv("ZEM_SHARED_DIR");
    fs::path dir = fs::path(env ? env : ZEM_GENICAM_SHARED_DIR) / "genicam-corpus";
    std::vector<Description> out;
    if (!fs::is_directory(dir)) {
        return out;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        if (ext != ".xml" && ext != ".zip") {
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.push_back({e.path().stem().string(), ext == ".zip" ? unzipFirst(bytes) : bytes});
    }
    std::sort(out.begin(), out.end(),
              [](const Description& a, const Description& b) { return a.name < b.name; });
    return out;
}

void buildOurs(const std::string& xml) {
    GenApi::CNodeMapFactory factory(GenApi::ContentType_Xml, xml.data(), xml.size());
    delete factory.CreateNodeMap("Device");
}

#ifdef ZEM_BENCH_WITH_ARAVIS
void buildAravis(const std::string& xml) {
    ArvGc* gc = arv_gc_new(nullptr, xml.data(), xml.size());
    if (gc != nullptr) {
        g_object_unref(gc);
    }
}
#endif

// A description with one node of the common kinds, to touch each engine's code once.
const char* const kWarmUp =
    "<?xml version=\"1.0\"?><RegisterDescription ModelName=\"M\" VendorName=\"V\">"
    "<Category Name=\"Root\"><pFeature>I</pFeature></Category>"
    "<Integer Name=\"I\"><pValue>R</pValue></Integer>"
    "<IntReg Name=\"R\"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>"
    "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>"
    "<IntSwissKnife Name=\"K\"><pVariable Name=\"X\">R</pVariable><Formula>X+1</Formula>"
    "</IntSwissKnife><Enumeration Name=\"E\"><EnumEntry Name=\"A\"><Value>0</Value>"
    "</EnumEntry><pValue>R</pValue></Enumeration><Port Name=\"Device\"/>"
    "</RegisterDescription>";

// Peak RSS growth (KiB) of one build, in a child process, after a warm-up build of a tiny
// description so that first-touch of library code is not counted.
long childPeakKib(const std::function<void(const std::string&)>& build, const std::string& xml) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        build(kWarmUp);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        build(xml);
        getrusage(RUSAGE_SELF, &after);
        long delta = after.ru_maxrss - before.ru_maxrss;
        ssize_t w = write(fds[1], &delta, sizeof delta);
        _exit(w == sizeof delta ? 0 : 1);
    }
    close(fds[1]);
    long delta = -1;
    if (read(fds[0], &delta, sizeof delta) != sizeof delta) {
        delta = -1;
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return delta;
}

// Process CPU time rather than wall time: the machine is shared, and other processes
// should not make either engine look slower.
#ifdef ZEM_BENCH_WITH_ARAVIS
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double medianMs(const std::function<void()>& build, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        double t0 = cpuMs();
        build();
        t.push_back(cpuMs() - t0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::vector<Description> files = corpus();
    if (files.empty()) {
        std::fprintf(stderr, "genicam_load_bench: no corpus found\n");
        return 0;
    }
    struct Memory {
        long ours = -1, aravis = -1;
    };
    std::map<std::string, Memory> memory;
    for (const Description& d : files) {
        memory[d.name].ours = childPeakKib(buildOurs, d.xml);
#ifdef ZEM_BENCH_WITH_ARAVIS
        memory[d.name].aravis = childPeakKib(buildAravis, d.xml);
#endif
    }
    for (const Description& d : files) {
        benchmark::RegisterBenchmark(("GenApi/" + d.name).c_str(), [&d, &memory](
                                                                       benchmark::State& state) {
            for (auto _ : state) {
                buildOurs(d.xml);
            }
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.xml.size()));
            state.counters["peak_kib"] = memory[d.name].ours;
        })->Unit(benchmark::kMillisecond);
#ifdef ZEM_BENCH_WITH_ARAVIS
        benchmark::RegisterBenchmark(("Aravis/" + d.name).c_str(), [&d, &memory](
                                                                       benchmark::State& state) {
            for (auto _ : state) {
                buildAravis(d.xml);
            }
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.xml.size()));
            state.counters["peak_kib"] = memory[d.name].aravis;
        })->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

#ifdef ZEM_BENCH_WITH_ARAVIS
    // Side by side, alternating, so that both see the same machine load.
    std::printf("\nmedian CPU ms per build; peak RSS growth of one build\n");
    std::printf("%-40s %10s %10s %7s %10s %10s %7s\n", "description", "ours ms", "aravis ms",
                "speedup", "ours KiB", "aravis KiB", "memory");
    for (const Description& d : files) {
        double ours = 0, aravis = 0;
        for (int round = 0; round < 3; ++round) {
            ours += medianMs([&] { buildOurs(d.xml); }, 15);
            aravis += medianMs([&] { buildAravis(d.xml); }, 15);
        }
        const Memory& m = memory[d.name];
        std::printf("%-40s %10.3f %10.3f %6.1fx %10ld %10ld %6.2fx\n", d.name.c_str(), ours / 3,
                    aravis / 3, aravis / ours, m.ours, m.aravis,
                    m.ours > 0 ? static_cast<double>(m.aravis) / m.ours : 0.0);
    }
#endif
    return 0;
}
