// svnserve's access at a repository's root for every row of the access dialog: 5,000 to
// 100,000 users, each with a rule of their own, a tenth in a group, a global [/] and a glob
// for every level that names a few.
//   cmake --build build --target orvane_bench && build/bench/orvane_bench --benchmark_filter=Access
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "config/access.h"

using namespace orvane;

namespace {

std::string user(long i) {
    return "user" + std::to_string(i);
}

std::string accessfile(long users) {
    std::string text = "[groups]\r\ndevs = ";
    for (long i = 0; i < users; i += 10) text += (i ? ", " : "") + user(i);
    text += "\r\n[/]\r\n* = r\r\n[demo:/]\r\n@devs = rw\r\n";
    for (long i = 0; i < users; ++i) text += user(i) + (i % 3 ? " = r\r\n" : " = rw\r\n");
    text += "[:glob:/**]\r\n~user1 = r\r\nuser2 =\r\n";
    return text;
}

void BM_AccessOfEveryRow(benchmark::State& state) {
    const std::string content = accessfile(state.range(0));
    std::vector<std::optional<std::string>> users;
    for (long i = 0; i < state.range(0); ++i) users.push_back(user(i));
    for (auto _ : state) benchmark::DoNotOptimize(effectiveaccessof(content, "demo", users));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AccessOfEveryRow)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
