// Benchmarks of the configuration store on generated files of 1,000 to 1,000,000 lines, on a
// real disk folder and on tmpfs in the same run, each editing operation beside the floor of
// any durable replace of the same file: read it, write a sibling, sync it, rename it over the
// file, sync the folder. At the end a table gives each operation as a multiple of that floor,
// and the growth of each one per ten times the lines.
//   cmake --build build --target orvane_bench && build/bench/orvane_bench
// The folders: ORVANE_BENCH_DISK (default /var/tmp) and ORVANE_BENCH_TMPFS (default /dev/shm).
// On a busy machine add --benchmark_repetitions=5: the table then uses the fastest of the
// repetitions, which the other programs of the machine disturb the least.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/authz.h"
#include "config/faults.h"
#include "config/installation.h"
#include "config/listings.h"
#include "config/passwd.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// One installation folder per place for the whole run, removed at exit.
struct Folder {
    explicit Folder(const fs::path& under) {
        path = under / ("orvane-bench-" + std::to_string(getpid()));
        fs::create_directories(path / "conf");
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Makes this folder the installation the operations work on.
    void use() const {
        AppPath = path.string();
        setpaths();
    }
    fs::path path;
};

// `lines` user lines under a header.
std::string passwdof(long lines) {
    std::string text = "[users]\r\n";
    for (long i = 1; i < lines; ++i)
        text += "user" + std::to_string(i) + " = pw" + std::to_string(i) + "\r\n";
    return text;
}

// Sections of one header and nine rules each, `lines` lines in all, after a few groups.
std::string authzof(long lines) {
    std::string text = "[groups]\r\nstaff = user1, user2, user3\r\nall = @staff, user4\r\n";
    for (long i = 3; i < lines; ++i) {
        if (i % 10 == 3)
            text += "[repo" + std::to_string(i / 10) + ":/]\r\n";
        else if (i % 100 == 5)
            text += "@staff = rw\r\n";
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

// A user with rules in the middle of the file.
std::string middleuser(long lines) {
    long i = lines / 2;
    while (i % 10 == 3 || i % 100 == 5) ++i;
    return "user" + std::to_string(i);
}

void finish(benchmark::State& state, const std::string& path) {
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(path)));
}

// The floor: what any durable replace of the file costs, done as plainly as the system allows:
// the file read whole into memory that is ready for it, a sibling written, synced and renamed
// over it, the folder synced.
void durablereplace(const std::string& path) {
    static std::string content;
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(in, &info);
    content.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t read = ::read(in, content.data() + got, content.size() - got);
        if (read <= 0) std::abort();
        got += static_cast<std::size_t>(read);
    }
    close(in);
    const std::string sibling = path + ".floor";
    const int out = open(sibling.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = write(out, content.data() + done, content.size() - done);
        if (wrote <= 0) std::abort();
        done += static_cast<std::size_t>(wrote);
    }
    fsync(out);
    close(out);
    std::rename(sibling.c_str(), path.c_str());
    const int dir = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
}

void Floor_Passwd(benchmark::State& state) {
    put(PasswdPath, passwdof(state.range(0)));
    for (auto _ : state) durablereplace(PasswdPath);
    finish(state, PasswdPath);
}

void Floor_Authz(benchmark::State& state) {
    put(AuthzPath, authzof(state.range(0)));
    for (auto _ : state) durablereplace(AuthzPath);
    finish(state, AuthzPath);
}

using Clock = std::chrono::steady_clock;

// Times `operation` and, just before it in each iteration, the floor on a file of the same
// size in the same folder: the counter "floors" is the operation's time over the floor's,
// both summed over the same iterations, so that the other programs of the machine weigh on
// both alike. `setup` runs untimed before each pair.
template <class Setup, class Operation>
void paired(benchmark::State& state, const std::string& path, Setup setup, Operation operation) {
    // The floor replaces a copy beside the file: a file that another program wrote a moment
    // ago makes an edit wait for quiet, which is not what is measured here.
    const std::string copy = path + ".floorcopy";
    setup();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    double optime = 0, floortime = 0;
    for (auto _ : state) {
        setup();
        const auto start = Clock::now();
        durablereplace(copy);
        const auto floored = Clock::now();
        if (!operation()) {
            state.SkipWithError("the operation failed");
            break;
        }
        const auto done = Clock::now();
        const double took = std::chrono::duration<double>(done - floored).count();
        state.SetIterationTime(took);
        optime += took;
        floortime += std::chrono::duration<double>(floored - start).count();
    }
    state.counters["floors"] = floortime > 0 ? optime / floortime : 0;
    fs::remove(copy);
    finish(state, path);
}

void nothing() {}

// Replaces one user's password in the middle, another password each time (an unchanged file
// is not written): the file keeps its size from call to call.
void Saveuser(benchmark::State& state) {
    put(PasswdPath, passwdof(state.range(0)));
    const std::string name = "user" + std::to_string(state.range(0) / 2);
    bool odd = false;
    paired(state, PasswdPath, nothing,
           [&] { return saveuser(name, (odd = !odd) ? "changed" : "again", ""); });
}

// A user added at the end; the file is put back between the calls.
void Saveuser_New(benchmark::State& state) {
    const std::string before = passwdof(state.range(0));
    paired(
        state, PasswdPath, [&] { put(PasswdPath, before); },
        [] { return saveuser("newcomer", "secret", ""); });
}

// A user with rules in the middle of the file: every line is looked at and the whole file
// rewritten each time; the file is put back between the calls.
void Dropuserrules(benchmark::State& state) {
    const std::string before = authzof(state.range(0));
    const std::string user = middleuser(state.range(0));
    paired(
        state, AuthzPath, [&] { put(AuthzPath, before); }, [&] { return dropuserrules(user); });
}

void Getitemrules(benchmark::State& state) {
    put(AuthzPath, authzof(state.range(0)));
    const std::string item = middlerepo(state.range(0));
    paired(state, AuthzPath, nothing, [&] {
        benchmark::DoNotOptimize(getitemrules(item));
        return true;
    });
}

// The section moves to the end each time, with other rules each time; the file keeps its size.
void Saveitemsection(benchmark::State& state) {
    put(AuthzPath, authzof(state.range(0)));
    const std::string item = middlerepo(state.range(0));
    std::string sections[2];
    for (int i = 0; i < 9; ++i) {
        sections[0] += "user" + std::to_string(i) + " = rw\r\n";
        sections[1] += "user" + std::to_string(i) + " = r\r\n";
    }
    bool odd = false;
    paired(state, AuthzPath, nothing,
           [&] { return saveitemsection(item, "[" + item + ":/]\r\n" + sections[odd = !odd]); });
}

// A repository's sections go; the file is put back between the calls.
void Dropitemsection(benchmark::State& state) {
    const std::string before = authzof(state.range(0));
    const std::string item = middlerepo(state.range(0));
    paired(
        state, AuthzPath, [&] { put(AuthzPath, before); }, [&] { return dropitemsection(item); });
}

// A new repository's header at the end; the file is put back between the calls.
void Additemsection(benchmark::State& state) {
    const std::string before = authzof(state.range(0));
    paired(
        state, AuthzPath, [&] { put(AuthzPath, before); },
        [] {
            additemsection("newrepo");
            return true;
        });
}

// The check of a file alone, in memory: `contentof` makes the file, `faultof` checks it.
void check(benchmark::State& state, std::string (*contentof)(long),
           std::optional<Fault> (*faultof)(std::string_view)) {
    const std::string content = contentof(state.range(0));
    for (auto _ : state)
        if (faultof(content)) state.SkipWithError("the file was refused");
    state.SetComplexityN(state.range(0));
}

void Listusers(benchmark::State& state) {
    put(PasswdPath, passwdof(state.range(0)));
    paired(state, PasswdPath, nothing, [] {
        benchmark::DoNotOptimize(listusers());
        return true;
    });
}

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// Each operation's fastest (or only) time by place, name and size.
class Table : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool repetition = run.run_type == Run::RT_Iteration && run.repetitions > 1;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            const bool middle = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!repetition && !single && !fastest && !middle) continue;
            // "<place>/<operation>/<lines>"
            const std::string name = run.run_name.function_name;
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const long lines = std::atol(run.run_name.args.c_str());
            auto& row = rows_[name.substr(0, slash)][name.substr(slash + 1)][lines];
            if (single || fastest) row.time = run.GetAdjustedRealTime();
            const auto floors = run.counters.find("floors");
            if (floors == run.counters.end()) continue;
            const double value = floors->second;
            if (single || middle) row.floors = value;
            if (repetition) {
                row.lowest = row.lowest > 0 ? std::min(row.lowest, value) : value;
                row.highest = std::max(row.highest, value);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [place, operations] : rows_) {
            std::printf(
                "\n%s: multiple of the durable replace of the same file, timed beside "
                "it (median, and the range over the repetitions), and growth per ten times "
                "the lines (fastest)\n",
                place.c_str());
            for (const auto& [operation, bysize] : operations) {
                std::printf("  %-16s", operation.c_str());
                for (const auto& [lines, row] : bysize) {
                    std::printf("  %8ld:", lines);
                    if (row.floors > 0)
                        std::printf(" %5.2fx", row.floors);
                    else
                        std::printf("       ");
                    // How far the repetitions spread: the machine's noise beside the figure.
                    if (row.highest > 0)
                        std::printf(" (%4.2f-%4.2f)", row.lowest, row.highest);
                    else
                        std::printf("            ");
                    const auto smaller = bysize.find(lines / 10);
                    if (smaller != bysize.end() && smaller->second.time > 0)
                        std::printf(" (%5.1fx per 10x)", row.time / smaller->second.time);
                    else
                        std::printf("                 ");
                }
                std::printf("\n");
            }
        }
    }

private:
    struct Row {
        double time = 0, floors = 0;
        double lowest = 0, highest = 0;  // of the floors over the repetitions
    };
    std::map<std::string, std::map<std::string, std::map<long, Row>>> rows_;
};

using Operation = void (*)(benchmark::State&);

// Every benchmark runs on 1,000 to 1,000,000 lines, ten times more each step.
void oversizes(benchmark::internal::Benchmark* registered) {
    registered->RangeMultiplier(10)
        ->Range(1000, 1000000)
        ->ComputeStatistics("min", fastest)
        ->Unit(benchmark::kMillisecond);
}

void registerat(const std::string& place, const Folder& folder) {
    struct Named {
        const char* name;
        Operation operation;
        bool paired;  // timed beside the floor
    };
    const Named operations[] = {
        {"Floor_Passwd", Floor_Passwd, false},      {"Saveuser", Saveuser, true},
        {"Saveuser_New", Saveuser_New, true},       {"Listusers", Listusers, true},
        {"Floor_Authz", Floor_Authz, false},        {"Dropuserrules", Dropuserrules, true},
        {"Saveitemsection", Saveitemsection, true}, {"Dropitemsection", Dropitemsection, true},
        {"Additemsection", Additemsection, true},   {"Getitemrules", Getitemrules, true},
    };
    for (const auto& [name, operation, paired] : operations) {
        const Folder* at = &folder;
        auto* registered = benchmark::RegisterBenchmark(
            (place + "/" + name).c_str(), [at, operation = operation](benchmark::State& state) {
                at->use();
                operation(state);
            });
        if (paired) registered->UseManualTime();
        oversizes(registered);
    }
}

const char* placeof(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const Folder disk(placeof("ORVANE_BENCH_DISK", "/var/tmp"));
    const Folder tmpfs(placeof("ORVANE_BENCH_TMPFS", "/dev/shm"));
    registerat("disk", disk);
    registerat("tmpfs", tmpfs);
    oversizes(benchmark::RegisterBenchmark(
        "memory/Check_Authz", [](benchmark::State& state) { check(state, authzof, authzfault); }));
    oversizes(benchmark::RegisterBenchmark("memory/Check_Passwd", [](benchmark::State& state) {
        check(state, passwdof, passwdfault);
    }));
    Table table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
