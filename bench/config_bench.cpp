// Benchmarks of the configuration store on generated files of 1,000 to 100,000 lines, each
// beside a baseline of one plain read and one plain write of the same file.
//   cmake --build build --target orvane_bench && build/bench/orvane_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/authz.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// One installation folder for the whole run, removed at exit.
struct Folder {
    Folder() {
        path = fs::temp_directory_path() / ("orvane-bench-" + std::to_string(getpid()));
        fs::create_directories(path / "conf");
        AppPath = path.string();
        setpaths();
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

Folder& folder() {
    static Folder instance;
    return instance;
}

// `lines` user lines under a header.
std::string passwdof(long lines) {
    std::string text = "[users]\r\n";
    for (long i = 1; i < lines; ++i)
        text += "user" + std::to_string(i) + " = pw" + std::to_string(i) + "\r\n";
    return text;
}

// Sections of one header and nine rules each, `lines` lines in all.
std::string authzof(long lines) {
    std::string text;
    for (long i = 0; i < lines; ++i) {
        if (i % 10 == 0)
            text += "[repo" + std::to_string(i / 10) + ":/]\r\n";
        else
            text += "user" + std::to_string(i) + (i % 2 ? " = r\r\n" : " = rw\r\n");
    }
    return text;
}

// The file as an administrator left it, not as another program wrote it a moment ago: a file
// written just before an edit gets a short quiet before it is replaced (see README), which these
// figures would otherwise measure.
void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec earlier[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, path.c_str(), earlier, 0);
}

std::string middlerepo(long lines) {
    return "repo" + std::to_string(lines / 20);
}

void finish(benchmark::State& state, const std::string& path) {
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(path)));
}

// The baseline: read the file whole, write it whole, as plainly as the library allows.
void plainreadwrite(benchmark::State& state, const std::string& path, bool sync) {
    for (auto _ : state) {
        std::string content;
        {
            std::FILE* in = std::fopen(path.c_str(), "rb");
            char buffer[65536];
            std::size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                content.append(buffer, got);
            std::fclose(in);
        }
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), out);
        std::fflush(out);
        if (sync) fsync(fileno(out));
        std::fclose(out);
        benchmark::DoNotOptimize(content);
    }
    finish(state, path);
}

void BM_Baseline_Passwd(benchmark::State& state) {
    folder();
    put(PasswdPath, passwdof(state.range(0)));
    plainreadwrite(state, PasswdPath, false);
}

void BM_BaselineSynced_Passwd(benchmark::State& state) {
    folder();
    put(PasswdPath, passwdof(state.range(0)));
    plainreadwrite(state, PasswdPath, true);
}

void BM_Baseline_Authz(benchmark::State& state) {
    folder();
    put(AuthzPath, authzof(state.range(0)));
    plainreadwrite(state, AuthzPath, false);
}

void BM_BaselineSynced_Authz(benchmark::State& state) {
    folder();
    put(AuthzPath, authzof(state.range(0)));
    plainreadwrite(state, AuthzPath, true);
}

void BM_Listusers(benchmark::State& state) {
    folder();
    put(PasswdPath, passwdof(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(listusers());
    finish(state, PasswdPath);
}

// Replaces one user's password in the middle, another password each time (an unchanged file
// is not written): the file keeps its size from call to call.
void BM_Saveuser(benchmark::State& state) {
    folder();
    put(PasswdPath, passwdof(state.range(0)));
    const std::string name = "user" + std::to_string(state.range(0) / 2);
    bool odd = false;
    for (auto _ : state)
        if (!saveuser(name, (odd = !odd) ? "changed" : "again", ""))
            state.SkipWithError("saveuser failed");
    finish(state, PasswdPath);
}

// A user with one rule in the middle of the file: every line is looked at and the whole file
// rewritten each time; the rule is put back between the calls, untimed.
void BM_Dropuserrules(benchmark::State& state) {
    folder();
    const std::string before = authzof(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        put(AuthzPath, before);
        state.ResumeTiming();
        if (!dropuserrules("user" + std::to_string(state.range(0) / 2 + 1)))
            state.SkipWithError("dropuserrules failed");
    }
    finish(state, AuthzPath);
}

void BM_Getitemrules(benchmark::State& state) {
    folder();
    put(AuthzPath, authzof(state.range(0)));
    const std::string item = middlerepo(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(getitemrules(item));
    finish(state, AuthzPath);
}

// The section moves to the end each time, with other rules each time; the file keeps its size.
void BM_Saveitemsection(benchmark::State& state) {
    folder();
    put(AuthzPath, authzof(state.range(0)));
    const std::string item = middlerepo(state.range(0));
    std::string sections[2];
    for (int i = 0; i < 9; ++i) {
        sections[0] += "user" + std::to_string(i) + " = rw\r\n";
        sections[1] += "user" + std::to_string(i) + " = r\r\n";
    }
    bool odd = false;
    for (auto _ : state)
        if (!saveitemsection(item, "[" + item + ":/]\r\n" + sections[odd = !odd]))
            state.SkipWithError("saveitemsection failed");
    finish(state, AuthzPath);
}

#define SIZES                       \
    RangeMultiplier(10)             \
        ->Range(1000, 100000)       \
        ->Complexity(benchmark::oN) \
        ->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Baseline_Passwd)->SIZES;
BENCHMARK(BM_BaselineSynced_Passwd)->SIZES;
BENCHMARK(BM_Listusers)->SIZES;
BENCHMARK(BM_Saveuser)->SIZES;
BENCHMARK(BM_Baseline_Authz)->SIZES;
BENCHMARK(BM_BaselineSynced_Authz)->SIZES;
BENCHMARK(BM_Dropuserrules)->SIZES;
BENCHMARK(BM_Getitemrules)->SIZES;
BENCHMARK(BM_Saveitemsection)->SIZES;

}  // namespace

BENCHMARK_MAIN();
