// The runner's cost per item against GoogleTest's, on the same trivially passing items, with
// all output sent to /dev/null; the runner's own cost with its report on a pipe, on a file and
// on /dev/null, and under a UTF-8 and the C locale; and the start-up cost of a one-item program
// under each.
//
// Every run of many items happens in a child process of its own: GoogleTest's registry is
// global and cannot be emptied between sizes, so each side gets a fresh process, builds (or
// registers) its items untimed, and times one run. At the end the ratios are printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bdd/FileDescriptorSink.hpp>
#include <bdd/bdd.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int openDevNull() {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error("cannot open /dev/null");
  return fd;
}

// Runs `work` in a forked child and returns the seconds it measured.
double secondsInChild(const std::function<double()>& work) {
  int ends[2];
  if (::pipe(ends) != 0)
    throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0)
    throw std::runtime_error("fork");
  if (child == 0) {
    ::close(ends[0]);
    const double seconds = work();
    const ssize_t written = ::write(ends[1], &seconds, sizeof seconds);
    ::_exit(written == sizeof seconds ? 0 : 1);
  }
  ::close(ends[1]);
  double seconds = -1;
  const ssize_t got = ::read(ends[0], &seconds, sizeof seconds);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got != sizeof seconds || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the measuring child failed");
  }
  return seconds;
}

// Where the report of a run goes.
enum class Output { devNull, pipe, file };

// A descriptor for the report, and whatever keeps it going: the thread that drains a pipe, the
// temporary file that is removed again.
class ReportTarget {
 public:
  explicit ReportTarget(Output output) {
    switch (output) {
      case Output::devNull:
        fd_ = openDevNull();
        break;
      case Output::pipe: {
        int ends[2];
        if (::pipe(ends) != 0)
          throw std::runtime_error("pipe");
        fd_ = ends[1];
        drainer_ = std::thread([in = ends[0]] {
          char buffer[65536];
          while (::read(in, buffer, sizeof buffer) > 0) {
          }
          ::close(in);
        });
        break;
      }
      case Output::file: {
        char name[] = "/tmp/bdd-runner-bench-XXXXXX";
        fd_ = ::mkstemp(name);
        if (fd_ < 0)
          throw std::runtime_error("cannot make a temporary file");
        ::unlink(name);
        break;
      }
    }
  }
  ~ReportTarget() {
    ::close(fd_);
    if (drainer_.joinable())
      drainer_.join();
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::thread drainer_;
};

// The sinks as the top-level handler makes them for a standard output that is no terminal.
#if __has_include(<bdd/TextEncoding.hpp>)
bdd::FileDescriptorSink sinkFor(int fd, const char* locale) {
  return bdd::FileDescriptorSink(fd, "standard output", bdd::Delivery::timely,
                                 bdd::TextEncoding::ofLocale(locale));
}
#else
// Before the sinks knew the locale and when to hand bytes on.
bdd::FileDescriptorSink sinkFor(int fd, const char*) {
  return bdd::FileDescriptorSink(fd, "standard output");
}
#endif

double bddRun(std::size_t items, Output output = Output::devNull, const char* locale = "C.UTF-8") {
  std::vector<bdd::Tree> trees;
  trees.reserve(items);
  for (std::size_t i = 0; i < items; ++i) {
    trees.push_back(bdd::it("item " + std::to_string(i), [] { bdd::shouldBe(true, true); }));
  }
  const bdd::Forest suite = {bdd::describe("Generated", bdd::Forest(std::move(trees)))};
  const ReportTarget target(output);
  bdd::FileDescriptorSink out = sinkFor(target.fd(), locale);
  bdd::FileDescriptorSink err = sinkFor(target.fd(), locale);
  // No option file or variable may change the run: an empty environment and a folder
  // without ".bdd".
  const bdd::Process process{bdd::OptionSources{{},
                                                [](std::string_view) -> std::optional<std::string> {
                                                  return std::nullopt;
                                                },
                                                "/nonexistent/folder/for/the/benchmark",
                                                "bench"},
                             out, err, false};
  const auto start = Clock::now();
  const bdd::Summary summary = bdd::runSpec(
      bdd::defaultConfig(),
      [&](const bdd::BuilderEnvironment&) {
        return bdd::SpecResult{bdd::keepConfig, suite};
      },
      process);
  const auto elapsed = Clock::now() - start;
  if (!summary.success || summary.results.size() != items)
    std::abort();
  return std::chrono::duration<double>(elapsed).count();
}

class Trivial : public testing::Test {
 public:
  void TestBody() override { EXPECT_EQ(true, true); }
};

double gtestRun(std::size_t items, bool brief) {
  for (std::size_t i = 0; i < items; ++i) {
    testing::RegisterTest("Generated", ("Item" + std::to_string(i)).c_str(), nullptr, nullptr,
                          __FILE__, __LINE__, []() -> testing::Test* { return new Trivial; });
  }
  std::string program = "bench";
  std::string briefFlag = "--gtest_brief=1";
  std::vector<char*> argv{program.data()};
  if (brief)
    argv.push_back(briefFlag.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;
  std::fflush(stdout);
  ::dup2(openDevNull(), STDOUT_FILENO);
  // Reading the flags is part of the run, as settling the options is part of bdd's.
  const auto start = Clock::now();
  testing::InitGoogleTest(&argc, argv.data());
  const int failed = RUN_ALL_TESTS();
  std::fflush(stdout);
  const auto elapsed = Clock::now() - start;
  if (failed != 0)
    std::abort();
  return std::chrono::duration<double>(elapsed).count();
}

void perItem(benchmark::State& state, const std::function<double(std::size_t)>& run) {
  const auto items = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.SetIterationTime(secondsInChild([&] { return run(items); }));
  }
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void bddRunPerItem(benchmark::State& state) {
  perItem(state, [](std::size_t items) { return bddRun(items); });
}
void bddRunPerItemOn(benchmark::State& state, Output output, const char* locale) {
  perItem(state, [=](std::size_t items) { return bddRun(items, output, locale); });
}
void gtestBriefPerItem(benchmark::State& state) {
  perItem(state, [](std::size_t items) { return gtestRun(items, true); });
}
void gtestDefaultPerItem(benchmark::State& state) {
  perItem(state, [](std::size_t items) { return gtestRun(items, false); });
}

BENCHMARK(bddRunPerItem)
    ->Name("run/bdd")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The report on each kind of standard output, and under the C locale beside a UTF-8 one.
BENCHMARK_CAPTURE(bddRunPerItemOn, pipe, Output::pipe, "C.UTF-8")
    ->Name("run/bdd-pipe")
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bddRunPerItemOn, file, Output::file, "C.UTF-8")
    ->Name("run/bdd-file")
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bddRunPerItemOn, null_c, Output::devNull, "C")
    ->Name("run/bdd-null-C-locale")
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(gtestBriefPerItem)
    ->Name("run/gtest-brief")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(gtestDefaultPerItem)
    ->Name("run/gtest-default")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Spawns `program` with its output sent to /dev/null and waits for it.
void spawnAndWait(benchmark::State& state, const char* program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string home = "HOME=/nonexistent/home/for/the/benchmark";
  std::vector<char*> environment{home.data(), nullptr};
  std::string name = program;
  std::vector<char*> argv{name.data(), nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawn(&child, program, &actions, nullptr, argv.data(), environment.data()) != 0) {
      state.SkipWithError("cannot spawn");
      break;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the one-item program failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

void startBdd(benchmark::State& state) {
  spawnAndWait(state, BDD_ONE_ITEM_PROGRAM);
}
void startGTest(benchmark::State& state) {
  spawnAndWait(state, GTEST_ONE_TEST_PROGRAM);
}

BENCHMARK(startBdd)->Name("start/bdd")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startGTest)->Name("start/gtest")->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps the console report and collects each run's time for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration)
        continue;
      seconds_[run.run_name.function_name][run.run_name.args] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  void printRatios() const {
    std::printf("\nRatios (bdd / GoogleTest; below 1 means bdd is faster)\n");
    const auto& ours = find("run/bdd");
    for (const auto& [args, bdd] : ours) {
      const std::size_t items = std::stoul(args);
      std::printf(
          "  %7zu items: per item %.3f us; vs brief %.3f us: %.3f; vs default %.3f us: %.3f\n",
          items, perItem(bdd, items), perItem(at("run/gtest-brief", args), items),
          bdd / at("run/gtest-brief", args), perItem(at("run/gtest-default", args), items),
          bdd / at("run/gtest-default", args));
    }
    // The cost of one more item, with what every run costs once (settling options, reading
    // flags, first touches of a fresh process) taken out: the slope from 10^4 to 10^5 items.
    const auto slope = [&](const std::string& name) {
      return (at(name, "100000") - at(name, "10000")) / 90000.0 * 1e6;
    };
    if (ours.count("100000") != 0 && ours.count("10000") != 0) {
      std::printf("  one more item: %.3f us; vs brief %.3f us: %.3f; vs default %.3f us: %.3f\n",
                  slope("run/bdd"), slope("run/gtest-brief"),
                  slope("run/bdd") / slope("run/gtest-brief"), slope("run/gtest-default"),
                  slope("run/bdd") / slope("run/gtest-default"));
    }
    if (seconds_.count("start/bdd") == 0)
      return;
    const double start = at("start/bdd", "");
    const double startG = at("start/gtest", "");
    std::printf("  start-up of one item: %.3f ms vs %.3f ms: %.3f\n", start * 1e3, startG * 1e3,
                start / startG);
  }

 private:
  static double perItem(double seconds, std::size_t items) {
    return seconds / static_cast<double>(items) * 1e6;
  }
  const std::map<std::string, double>& find(const std::string& name) const {
    static const std::map<std::string, double> none;
    const auto at = seconds_.find(name);
    return at == seconds_.end() ? none : at->second;
  }
  double at(const std::string& name, const std::string& args) const {
    const auto& runs = find(name);
    const auto found = runs.find(args);
    return found == runs.end() ? 0.0 : found->second;
  }

  std::map<std::string, std::map<std::string, double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
}
