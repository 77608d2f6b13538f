// The check of a written firmware: FIRMWARE_5 written through the bootloader client
// without the check, then read back and compared, over the emulated 115200-baud wire in
// real time. The check's wall time is set against its wire floor: every byte it reads
// (the image and the record) plus the three one-byte replies of each read, at 115200
// baud. Goal: at most 1.15x. The upgrade without the check is given for scale.

#include <QByteArray>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "core/bootloader_frames.h"
#include "link/emulated_driver.h"
#include "link/pedal_stack.h"
#include "pedal/workshop_pedal.h"

using namespace marrowen;

namespace {

using bench::wallMs;
using bench::RealTimeHost;


constexpr double kByteUs = 10.0 * 1e6 / 115200;  // 8N1: ten bits a byte

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<std::vector<std::uint8_t>> carried = bench::carriedImage("FIRMWARE_5");
  if (!carried) return 1;
  const std::vector<std::uint8_t>& image = *carried;
  pedal::WorkshopPedal pedal(true);
  EmulatedFtDriver driver;
  driver.addDevice(pedal.device, "MK3-BENCH");
  RealTimeHost host;
  PedalStack stack(driver, host);
  if (!stack.connection.open("MK3-BENCH", OpenMode::Bootloader).greeted) {
    std::printf("the emulated bootloader did not answer\n");
    return 1;
  }

  double t0 = wallMs();
  const CommandResult written = stack.session.writeFirmware(image, 5);
  const double writeMs = wallMs() - t0;
  t0 = wallMs();
  const FirmwareCheck check = stack.session.checkFirmware(image, 5);
  const double checkMs = wallMs() - t0;
  if (!written || check.outcome != FirmwareCheck::Outcome::Matches) {
    std::printf("upgrade or check FAILED: %s %s\n", written.message.c_str(), check.text.c_str());
    return 1;
  }
  const std::size_t reads = (image.size() + kChunkSize - 1) / kChunkSize + 1;
  const double floorMs = (static_cast<double>(check.bytesRead) + 3.0 * static_cast<double>(reads)) * kByteUs / 1000;
  const double ratio = checkMs / floorMs;
  std::printf("FIRMWARE_5 (%zu bytes) on the emulated bootloader, timed 115200-baud wire and flash\n", image.size());
  std::printf("  upgrade without the check: %9.1f ms\n", writeMs);
  std::printf("  check (%zu reads, %zu bytes): %9.1f ms; wire floor %.1f ms; ratio %.3fx (goal <= 1.15x)\n", reads,
              check.bytesRead, checkMs, floorMs, ratio);
  std::printf("  the check adds %.1f%% to the upgrade\n", 100.0 * checkMs / writeMs);
  std::printf("  %s\n", ratio <= 1.15 ? "goal met" : "goal missed");
  return 0;
}
