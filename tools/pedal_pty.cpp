// Serves the emulated pedal on a pseudo-terminal and prints the terminal's path, e.g.
//   pedal_pty &
//   MARROWEN_SERIAL_PORTS="<printed path>=MK3-PTY=FT230X Basic UART" Marrowen_Editor
// Runs until interrupted.
#include <atomic>
#include <csignal>
#include <iostream>

#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"
#include "tools/pty_server.h"

namespace {
std::atomic<bool> stopRequested{false};
void requestStop(int) { stopRequested = true; }
}  // namespace

int main() {
  marrowen::pedal::SteadyClock clock;
  marrowen::pedal::EmulatedPedal pedal(clock);
  marrowen::tools::PtyServer server(pedal);
  std::string error;
  if (!server.open(error)) {
    std::cerr << error << '\n';
    return 1;
  }
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  std::cout << server.slavePath() << std::endl;
  server.run(stopRequested);
  return 0;
}
