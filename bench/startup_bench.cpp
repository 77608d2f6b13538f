// Start-up cost: time from process start to the main window first shown, and resident
// memory once started, of `Marrowen_Editor --demo` against a bare Qt Widgets window built and
// linked the same way, measured in the same run and printed as ratios.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace {

constexpr int kRounds = 15;  // the median of many starts: a single start varies by a third
constexpr int kShownLimitMs = 30000;
// Memory is read this long after the window is shown, so that work a program leaves for
// after its first paint is counted too.
constexpr int kSettleMs = 300;
constexpr double kTimeGoal = 1.5;
constexpr double kMemoryGoal = 1.3;

struct Sample {
  double ms = 0;
  long rssKb = 0;
};

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Starts the program, waits for its "shown" line, lets it settle, reads its memory and ends it.
bool runOnce(std::vector<std::string> argv, Sample& sample) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const double start = bench::wallMs();
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  std::string seen;
  bool shown = false;
  while (!shown) {
    pollfd p{out[0], POLLIN, 0};
    const int left = kShownLimitMs - static_cast<int>(bench::wallMs() - start);
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    shown = seen.find("shown\n") != std::string::npos;
  }
  sample.ms = bench::wallMs() - start;
  if (shown) usleep(kSettleMs * 1000);
  sample.rssKb = residentKb(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  return shown && sample.rssKb > 0;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  bench::TemporaryHome home;  // the editor makes its folders in a home of its own
  if (!home.isValid()) return 1;
  setenv("MARROWEN_REPORT_SHOWN", "1", 1);
  const std::vector<std::string> editor = {MARROWEN_EDITOR_PROGRAM, "--demo"};
  const std::vector<std::string> bare = {MARROWEN_BARE_WINDOW_PROGRAM};

  // One start of each first, so both find the libraries in the page cache.
  Sample ignored;
  if (!runOnce(editor, ignored) || !runOnce(bare, ignored)) {
    std::fprintf(stderr, "a program did not report its window within %d ms\n", kShownLimitMs);
    return 1;
  }
  std::vector<double> editorMs, bareMs;
  std::vector<long> editorKb, bareKb;
  for (int round = 0; round < kRounds; ++round) {
    Sample e, b;
    if (!runOnce(editor, e) || !runOnce(bare, b)) return 1;
    editorMs.push_back(e.ms);
    editorKb.push_back(e.rssKb);
    bareMs.push_back(b.ms);
    bareKb.push_back(b.rssKb);
  }
  const double timeRatio = median(editorMs) / median(bareMs);
  const double memoryRatio = static_cast<double>(median(editorKb)) / static_cast<double>(median(bareKb));
  std::printf("start-up, median of %d starts (Marrowen_Editor --demo vs a bare Qt window)\n", kRounds);
  std::printf("  to the window shown: %.1f ms vs %.1f ms, ratio %.2f (goal <= %.2f): %s\n", median(editorMs),
              median(bareMs), timeRatio, kTimeGoal, timeRatio <= kTimeGoal ? "goal met" : "goal missed");
  std::printf("  resident memory %d ms later: %.1f MB vs %.1f MB, ratio %.2f (goal <= %.2f): %s\n",
              kSettleMs, median(editorKb) / 1024.0, median(bareKb) / 1024.0, memoryRatio, kMemoryGoal,
              memoryRatio <= kMemoryGoal ? "goal met" : "goal missed");
  return 0;
}
