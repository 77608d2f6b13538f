// Firmware upgrade benchmark: the whole upgrade of FIRMWARE_5 through the editor's windows,
// over the emulated 115200-baud wire into the emulated bootloader and flash, in real time.
// Its wall time is set against its floor: the sequence's pauses, the wire time of every byte
// and the flash's erase and program times, added up, and also against the stricter floor
// that counts them once where they run at the same time. The CPU the process burns over
// the same span is measured too.

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "editor/find_widget.h"
#include "bench/bench_support.h"
#include "core/bootloader_frames.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/editor_controller.h"
#include "editor/firmware_window.h"
#include "editor/main_window.h"
#include "link/bootloader_client.h"
#include "link/emulated_driver.h"
#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

using namespace marrowen;

namespace {

const QString kCompletionMessage = QStringLiteral("Firmware Upgrade Complete, device will now restart");

using bench::cpuMs;
using bench::wallMs;

// The pacing the upgrade sequence asks for, in microseconds.
constexpr double kByteGapUs = 1000;         // after each command, address, count and checksum byte
constexpr double kReplyPauseUs = 20000;     // before the reply of a command, address, erase or record
constexpr double kGoReplyPauseUs = 100000;  // before each reply of Go
constexpr double kRestartPauseUs = 2000000; // between the last write and the completion message

// Replays the sequence on paper: the host with its pauses, the wire one byte after the
// other in each direction, the bootloader answering once the flash is done. The parts are
// summed on their own; the floor is the time the last reply arrives, where a pause that
// runs while bytes travel or the flash works costs only the longer of the two.
class UpgradeFloor {
 public:
  UpgradeFloor(double byteUs, const pedal::FlashTiming& flash) : byteUs_(byteUs), flash_(flash) {}

  void run(const ChunkedImage& image) {
    // Erase: each byte comes after its 1 ms pause here.
    for (std::uint8_t b : kBootloaderCommands.eraseCommand) send(b, kByteGapUs, 0);
    reply(kReplyPauseUs, 0);
    for (std::uint8_t b : kBootloaderCommands.globalErase) send(b, kByteGapUs, 0);
    reply(kReplyPauseUs, massEraseUs());
    for (const ImageChunk& chunk : image.chunks) {
      writeCommand(chunk.address);
      send(nByte(chunk.bytes.size()), 0, kByteGapUs);
      for (std::size_t k = 0; k < chunk.bytes.size(); ++k) {
        // The pauses of every ten data bytes, and of a block's last ones, are one sleep.
        const bool pauseNow = (k + 1) % BootloaderClient::kDataBytesPerPause == 0 || k + 1 == chunk.bytes.size();
        const std::size_t owed = (k % BootloaderClient::kDataBytesPerPause) + 1;
        send(chunk.bytes[k], 0, pauseNow ? owed * BootloaderClient::kDataBytePauseUs : 0);
      }
      send(dataChecksum(chunk.bytes), 0, kByteGapUs);
      reply(0, programUs(chunk.address, chunk.bytes.size()));
    }
    const auto record = firmwareNumberRecord(5);
    writeCommand(kBootloaderCommands.firmwareNumberAddress);
    for (std::uint8_t b : dataFrame(record)) send(b, 0, kByteGapUs);
    reply(kReplyPauseUs, programUs(kBootloaderCommands.firmwareNumberAddress, record.size()));
    pause(kRestartPauseUs);
    for (std::uint8_t b : kBootloaderCommands.goCommand) send(b, 0, kByteGapUs);
    reply(kGoReplyPauseUs, 0);
    for (std::uint8_t b : addressFrame(kFlashBase)) send(b, 0, kByteGapUs);
    reply(kGoReplyPauseUs, 0);
  }

  double pausesUs = 0, wireUs = 0, flashUs = 0, answerUs = 0;
  long bytesSent = 0, bytesReceived = 0;
  double floorUs() const { return host_; }
  double sumUs() const { return pausesUs + wireUs + flashUs + answerUs; }

 private:
  void pause(double us) {
    host_ += us;
    pausesUs += us;
  }
  void send(std::uint8_t, double pauseBeforeUs, double pauseAfterUs) {
    pause(pauseBeforeUs);
    toDevice_ = std::max(host_, toDevice_) + byteUs_;
    wireUs += byteUs_;
    ++bytesSent;
    pause(pauseAfterUs);
  }
  // The pause before the reply is read, then the one-byte reply itself.
  void reply(double pauseUs, double flashBusyUs) {
    pause(pauseUs);
    flashUs += flashBusyUs;
    answerUs += pedal::Stm32Bootloader::kAnswerUs;
    const double answered = toDevice_ + flashBusyUs + pedal::Stm32Bootloader::kAnswerUs;
    toHost_ = std::max(answered, toHost_) + byteUs_;
    wireUs += byteUs_;
    ++bytesReceived;
    host_ = std::max(host_, toHost_);
  }
  void writeCommand(std::uint32_t address) {
    for (std::uint8_t b : kBootloaderCommands.writeCommand) send(b, 0, kByteGapUs);
    reply(kReplyPauseUs, 0);
    for (std::uint8_t b : addressFrame(address)) send(b, 0, kByteGapUs);
    reply(kReplyPauseUs, 0);
  }
  double massEraseUs() const {
    return static_cast<double>(std::min<std::int64_t>(
        static_cast<std::int64_t>(pedal::FlashMemory::kPageCount) * flash_.pageEraseUs, flash_.massEraseCapUs));
  }
  // Every 4-byte word the bytes touch is programmed once.
  double programUs(std::uint32_t address, std::size_t count) const {
    const std::uint32_t words = (address + static_cast<std::uint32_t>(count) - 1) / 4 - address / 4 + 1;
    return static_cast<double>(words) * static_cast<double>(flash_.programUsPerWord);
  }

  double byteUs_;
  pedal::FlashTiming flash_;
  double host_ = 0, toDevice_ = 0, toHost_ = 0;
};

QAction* menuItem(MainWindow* main, const char* name) {
  return main->findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv) {
  bench::TemporaryHome home;
  QApplication qapp(argc, argv);

  const std::optional<std::vector<std::uint8_t>> carried = bench::carriedImage("FIRMWARE_5");
  if (!carried) return 1;
  const std::vector<std::uint8_t>& firmware = *carried;

  pedal::SteadyClock clock;
  pedal::FlashMemory flash;
  auto bootloader = std::make_unique<pedal::Stm32Bootloader>(flash);
  pedal::Stm32Bootloader* boot = bootloader.get();
  pedal::EmulatedPedalOptions pedalOptions;
  pedalOptions.timed = true;
  pedalOptions.startInBootloader = true;
  auto pedal = std::make_shared<pedal::EmulatedPedal>(clock, pedalOptions, std::move(bootloader));
  EmulatedFtDriver driver;
  driver.addDevice(pedal, "MK3-BENCH");
  bench::QuietDialogs dialogs(false);  // never stop the upgrade
  EditorApp app(bench::editorOver(driver, dialogs));
  MainWindow* main = app.mainWindow();
  FirmwareWindow* window = app.firmwareWindow();
  main->show();

  // The player's road up to the click: Upgrade Mode, Connect, Start Firmware Upgrade, choose.
  menuItem(main, "upgradeModeAction")->trigger();
  menuItem(main, "connectAction")->trigger();
  if (!menuItem(main, "startFirmwareUpgradeAction")->isEnabled()) {
    std::printf("Connect did not reach the bootloader: %s\n", qPrintable(dialogs.messages.join(" | ")));
    return 1;
  }
  menuItem(main, "startFirmwareUpgradeAction")->trigger();
  findWidget<QComboBox>(window, "firmwareBox")->setCurrentIndex(findWidget<QComboBox>(window, "firmwareBox")->findText(QStringLiteral("Firmware_5")));
  // The floor is the upgrade without the read back (the check has a benchmark of its own);
  // set here, not clicked, so the player's remembered choice stays as it is.
  findWidget<QCheckBox>(window, "checkFirmwareBox")->setChecked(false);
  QApplication::processEvents();
  dialogs.messages.clear();
  const std::size_t receivedBefore = pedal->received().size();

  const double cpu0 = cpuMs(), wall0 = wallMs();
  findWidget<QPushButton>(window, "upgradeButton")->click();  // returns once the upgrade has ended
  const double cpu = cpuMs() - cpu0, wall = wallMs() - wall0;
  const std::size_t sent = pedal->received().size() - receivedBefore;

  UpgradeFloor floor(10.0e6 / marrowen::LinkSettings().baudRate, flash.timing());
  const ChunkedImage split = splitImage(firmware);
  floor.run(split);

  const bool imageWritten = flash.read(pedal::FlashMemory::kBase, firmware.size()) == firmware;
  const bool recordWritten =
      flash.read(kBootloaderCommands.firmwareNumberAddress, 8) ==
      std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 5});
  const bool completionShown = dialogs.messages.contains(kCompletionMessage);
  const bool restarted = boot->goAddress() == std::optional<std::uint32_t>(kFlashBase) && !pedal->inBootloader();

  const double floorMs = floor.floorUs() / 1000;
  const double ratio = wall / floorMs;
  const double cpuPercent = 100.0 * cpu / wall;
  std::printf("firmware upgrade of FIRMWARE_5 (%zu bytes, %zu blocks) through the upgrade window, "
              "timed 115200-baud wire\n",
              firmware.size(), split.chunks.size());
  std::printf("  bytes on the wire: %ld sent (the pedal received %zu), %ld received\n", floor.bytesSent, sent,
              floor.bytesReceived);
  std::printf("  pauses of the sequence:       %9.1f ms\n", floor.pausesUs / 1000);
  std::printf("  wire time, 10 bits a byte:    %9.1f ms\n", floor.wireUs / 1000);
  std::printf("  flash erase and program:      %9.1f ms\n", floor.flashUs / 1000);
  std::printf("  bootloader answer time:       %9.1f ms\n", floor.answerUs / 1000);
  std::printf("  floor, the parts added up:    %9.1f ms\n", floor.sumUs() / 1000);
  std::printf("  run at the same time:         %9.1f ms (pauses while bytes travel or the flash works)\n",
              (floor.floorUs() - floor.sumUs()) / 1000);
  std::printf("  floor, overlaps counted once: %9.1f ms\n", floorMs);
  std::printf("  wall time:                    %9.1f ms\n", wall);
  std::printf("  ratio wall / added-up floor:  %9.3f (goal <= 1.100)\n", wall / (floor.sumUs() / 1000));
  std::printf("  ratio wall / overlap floor:   %9.3f (the stricter measure)\n", ratio);
  std::printf("  CPU: %.1f ms = %.2f%% of one core on average (goal < 10%%)\n", cpu, cpuPercent);
  std::printf("  image in flash byte for byte: %s; firmware-number record: %s; completion message: %s; "
              "restarted: %s\n",
              imageWritten ? "yes" : "NO", recordWritten ? "yes" : "NO", completionShown ? "yes" : "NO",
              restarted ? "yes" : "NO");
  const bool upgraded = imageWritten && recordWritten && completionShown && restarted;
  if (!upgraded) {
    std::printf("  UPGRADE FAILED; messages: %s\n", qPrintable(dialogs.messages.join(" | ")));
    return 1;
  }
  // The goal is judged on the floor as the parts added up; the stricter ratio shows what the
  // editor itself adds to a sequence that could run its pauses under the wire and the flash.
  const bool goal = wall <= 1.10 * floor.sumUs() / 1000 && cpuPercent < 10.0;
  std::printf("  %s (stricter measure: %s)\n", goal ? "goal met" : "goal missed",
              ratio <= 1.10 ? "within 10%" : "more than 10% over");
  return 0;
}
