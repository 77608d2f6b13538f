// Link benchmarks: CPU used while a reply is awaited, and the decoding of a full buffer.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "core/hex_text.h"
#include "core/reply_decoder.h"
#include "link/emulated_driver.h"
#include "core/pedal_messages.h"
#include "link/pedal_link.h"
#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"

using namespace marrowen;

namespace {

using bench::cpuMs;
using bench::wallMs;
using bench::RealTimeHost;


// Times readDspReply while the emulated pedal holds its reply back an extra 2000 ms, and sets the
// processor time it burns against a floor of plain 1 ms sleeps over the same wall time.
void waitForDelayedReply() {
  pedal::SteadyClock clock;
  auto pedal = std::make_shared<pedal::EmulatedPedal>(clock);
  pedal->replyFaults().extraDelayMs = 2000;
  EmulatedFtDriver driver;
  driver.addDevice(pedal, "MK3-BENCH");
  RealTimeHost host;
  Transport transport(driver);
  PedalLink link(transport, host);
  // The 5000 ms limit is above the 2000 ms delay, so the wait ends with the reply and not a
  // timeout.
  link.applicationReplyLimitMs = 5000;
  transport.open("MK3-BENCH");
  transport.configure();

  // Floor: the same wall time spent in the 1 ms sleeps the wait is made of, and nothing else.
  double cpu0 = cpuMs(), wall0 = wallMs();
  while (wallMs() - wall0 < 2000) host.sleepMs(1);
  const double floorCpu = cpuMs() - cpu0, floorWall = wallMs() - wall0;

  // The request goes out before the clocks start, so the timed span holds only the wait and the
  // reading of the reply.
  transport.write(buildStateRequest().bytes);
  cpu0 = cpuMs();
  wall0 = wallMs();
  const ReplyResult result = link.readDspReply();
  const double cpu = cpuMs() - cpu0, wall = wallMs() - wall0;
  std::printf("wait for a reply delayed 2 s: %s, %zu entries\n",
              result == ReplyResult::Ok ? "ok" : "FAILED", link.replyBytes.size());
  std::printf("  CPU %.1f ms over %.0f ms wall = %.2f%% of one core (goal < 2%%)\n", cpu, wall,
              100.0 * cpu / wall);
  // A floor that used no measurable processor time prints a ratio of 0.0 instead of dividing by
  // zero.
  std::printf("  floor (1 ms sleeps throughout): CPU %.1f ms over %.0f ms = %.2f%%; ratio %.2f\n", floorCpu,
              floorWall, 100.0 * floorCpu / floorWall, floorCpu > 0 ? cpu / floorCpu : 0.0);
}

// The buffer cycles decimal lines "0\r\n" to "255\r\n" until it reaches kLinkBufferSize; resize
// then cuts it to exactly that size, which can split the last line.
void decodeFullBuffer() {
  std::vector<std::uint8_t> buffer;
  for (int i = 0; buffer.size() < kLinkBufferSize; ++i) {
    const std::string line = std::to_string(i % 256) + "\r\n";
    buffer.insert(buffer.end(), line.begin(), line.end());
  }
  buffer.resize(kLinkBufferSize);
  const int rounds = 200;
  ReplyDecoder decoder;
  std::size_t entries = 0;
  double t0 = wallMs();
  for (int r = 0; r < rounds; ++r) {
    // Resetting before each feed keeps rounds from piling up, so entries / rounds below is the
    // count for one buffer.
    decoder.reset();
    decoder.feed(buffer.data(), buffer.size());
    entries += decoder.entries().size();
  }
  // Milliseconds times 1000, divided by the rounds, gives microseconds per buffer.
  const double decodeUs = (wallMs() - t0) * 1000 / rounds;
  // Floor: only turning the buffer into hex text, the first step of a text-based scan.
  std::size_t chars = 0;
  t0 = wallMs();
  for (int r = 0; r < rounds; ++r) chars += bytesToHex(buffer.data(), buffer.size()).size();
  const double hexUs = (wallMs() - t0) * 1000 / rounds;
  std::printf("decode of a full %zu-byte buffer (%zu entries): %.1f us\n", kLinkBufferSize,
              entries / rounds, decodeUs);
  std::printf("  floor (hex text of the buffer only): %.1f us (%zu chars); ratio %.2f\n", hexUs,
              chars / rounds, decodeUs / hexUs);
}

}  // namespace

int main() {
  // The decode runs first; the wait that follows takes about two seconds of wall time.
  decodeFullBuffer();
  waitForDelayedReply();
  return 0;
}
