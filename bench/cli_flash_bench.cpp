// Flashing several pedals at once with `marrowen flash --all`: 1, 2 and 4 emulated pedals,
// each on a pseudo-terminal of its own at 115200 baud with the flash's real erase and
// program times. The program runs as a child process; its wall time for several pedals is
// set against one pedal alone (goal: 4 pedals within 1.15x), and the processor time it
// used, over its wall time, per pedal (goal: under 10 % of a core each).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tools/served_pedal.h"

extern char** environ;

namespace {

struct Run {
  bool ok = false;
  double wallMs = 0;
  double cpuMs = 0;
};

double ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

Run flashAtOnce(int count, const std::vector<std::uint8_t>& image) {
  std::vector<std::unique_ptr<marrowen::tools::ServedPedal>> pedals;
  std::string ports;
  for (int i = 0; i < count; ++i) {
    pedals.push_back(std::make_unique<marrowen::tools::ServedPedal>(true));
    std::string error;
    if (!pedals.back()->open(error)) {
      std::printf("  %s\n", error.c_str());
      return {};
    }
    ports += pedals.back()->path() + "=MK3-BENCH-" + std::to_string(i + 1) + "=FT230X Basic UART;";
  }
  ::setenv("MARROWEN_SERIAL_PORTS", ports.c_str(), 1);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = MARROWEN_CLI_PROGRAM;
  char flash[] = "flash", name[] = "Firmware_5", all[] = "--all";
  char* argv[] = {program, flash, name, all, nullptr};
  Run run;
  const double wall0 = bench::wallMs();
  pid_t child = 0;
  if (posix_spawn(&child, program, &actions, nullptr, argv, environ) != 0) {
    std::printf("  cannot start %s\n", program);
    return {};
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  run.wallMs = bench::wallMs() - wall0;
  run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  posix_spawn_file_actions_destroy(&actions);
  ::unsetenv("MARROWEN_SERIAL_PORTS");

  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  for (auto& pedal : pedals) {
    pedal->stop();
    run.ok = run.ok && pedal->flash.read(marrowen::pedal::FlashMemory::kBase, image.size()) == image &&
             pedal->bootloader->goAddress().has_value();
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<std::vector<std::uint8_t>> carried = bench::carriedImage("FIRMWARE_5");
  if (!carried) return 1;
  const std::vector<std::uint8_t>& image = *carried;
  std::printf("marrowen flash Firmware_5 --all (%zu bytes) over pseudo-terminals, timed 115200-baud wire and "
              "flash\n",
              image.size());
  std::vector<Run> runs;
  bool goal = true;
  for (int count : {1, 2, 4}) {
    const Run run = flashAtOnce(count, image);
    if (!run.ok) {
      std::printf("  %d pedal(s): FLASH FAILED\n", count);
      return 1;
    }
    runs.push_back(run);
    const double ratio = run.wallMs / runs.front().wallMs;
    const double cpuPerPedal = 100.0 * run.cpuMs / run.wallMs / count;
    std::printf("  %d pedal(s): wall %8.1f ms = %.3fx one pedal; CPU %7.1f ms = %.2f%% of a core per pedal\n", count,
                run.wallMs, ratio, run.cpuMs, cpuPerPedal);
    goal = goal && cpuPerPedal < 10.0 && (count != 4 || ratio <= 1.15);
  }
  std::printf("  %s (4 pedals within 1.15x of one, under 10%% of a core per pedal)\n",
              goal ? "goal met" : "goal missed");
  return 0;
}
