// The program over its serial back end, against emulated pedals served on
// pseudo-terminals (listed through MARROWEN_SERIAL_PORTS), and as a program of its own.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdlib>

#include "cli/command_line.h"
#include "resources/carried_resources.h"
#include "tests/cli/cli_rig.h"
#include "tools/served_pedal.h"

namespace marrowen::cli::test {
namespace {

class CliPtyTest : public ::testing::Test {
 protected:
  std::vector<std::unique_ptr<tools::ServedPedal>> pedals;

  // Serves `count` pedals, listed as MK3-PTY-1, MK3-PTY-2 ...
  void serve(int count) {
    std::string ports;
    for (int i = 0; i < count; ++i) {
      pedals.push_back(std::make_unique<tools::ServedPedal>(false));
      std::string error;
      ASSERT_TRUE(pedals.back()->open(error)) << error;
      ports += pedals.back()->path() + "=" + serial(i) + "=FT230X Basic UART;";
    }
    ::setenv("MARROWEN_SERIAL_PORTS", ports.c_str(), 1);
  }
  static std::string serial(int i) { return "MK3-PTY-" + std::to_string(i + 1); }
  void TearDown() override {
    for (auto& p : pedals) p->stop();
    ::unsetenv("MARROWEN_SERIAL_PORTS");
  }
  // What a pedal received; its server stops first, so nothing else touches it.
  std::string received(int i) {
    pedals[static_cast<std::size_t>(i)]->stop();
    return hexOf(pedals[static_cast<std::size_t>(i)]->device->received());
  }
};

TEST_F(CliPtyTest, StateAndSetOverTheSerialBackEnd) {
  serve(1);
  const CliOutput state = runMarrowen({"state", "--json"}, nullptr);
  ASSERT_EQ(state.code, kExitOk) << state.err;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(state.out)).object()["effectNumber"].toString(), "01");
  const CliOutput set = runMarrowen({"set", "Wave Clip", "512"}, nullptr);
  ASSERT_EQ(set.code, kExitOk) << set.err;
  EXPECT_EQ(received(0), "0200" "0200" "0100E700400000");
}

TEST_F(CliPtyTest, APortIsNamedBySerialNumberOrPath) {
  serve(2);
  EXPECT_EQ(runMarrowen({"midi", "3"}, nullptr).code, kExitUsage);  // two bridges, none named
  EXPECT_EQ(runMarrowen({"midi", "3", "--port", pedals[1]->path().c_str()}, nullptr).code, kExitOk);
  EXPECT_EQ(runMarrowen({"midi", "4", "--port", "MK3-PTY-1"}, nullptr).code, kExitOk);
  // A path that is not listed is opened by its path.
  ::unsetenv("MARROWEN_SERIAL_PORTS");
  EXPECT_EQ(runMarrowen({"midi", "5", "--port", pedals[1]->path().c_str()}, nullptr).code, kExitOk);
  EXPECT_EQ(received(0), "0704");
  EXPECT_EQ(received(1), "0703" "0705");
}

// Two pedals at once, in one run: the first is flashed and restarted while the second,
// flashed alongside it, is refused late in its image, which fails the run but not the
// first pedal.
TEST_F(CliPtyTest, FlashesTwoPedalsAtOnceAndANackSparesTheOther) {
  serve(2);
  pedals[1]->bootloader->faults().nackStep = pedal::BootloaderStep::WriteData;
  pedals[1]->bootloader->faults().nackOccurrence = 150;
  const QByteArray carried = readCarriedResource("FIRMWARE_5").value_or(QByteArray());
  const std::vector<std::uint8_t> image(carried.begin(), carried.end());
  // A generous --timeout keeps a busy test machine from failing the bootloader's steps.
  const CliOutput r =
      runMarrowen({"flash", "Firmware_5", "--all", "--timeout", "10"}, nullptr, {}, /*terminal=*/true);
  EXPECT_EQ(r.code, kExitFailed) << r.out;
  for (auto& p : pedals) p->stop();
  EXPECT_EQ(pedals[0]->flash.read(pedal::FlashMemory::kBase, image.size()), image);
  EXPECT_EQ(pedals[0]->bootloader->goAddress(), std::optional<std::uint32_t>(pedal::FlashMemory::kBase)) << r.out;
  EXPECT_FALSE(pedals[1]->bootloader->goAddress().has_value());
  EXPECT_TRUE(pedals[1]->device->inBootloader());
  EXPECT_NE(r.out.find("MK3-PTY-1: Firmware_5 written, checked and the pedal restarted"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MK3-PTY-2: failed: Firmware upgrade failed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("1 of 2 pedals failed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--port MK3-PTY-2"), std::string::npos) << r.err;
  // On a terminal the progress line rewrites itself and tells the time left.
  EXPECT_NE(r.out.find("\rFirmware_5  MK3-PTY-1 "), std::string::npos);
  EXPECT_NE(r.out.find(" s left"), std::string::npos);
}

// The installed program itself: its exit codes and its output.
TEST(CliProgramTest, RunsAsAProgram) {
  QProcess demo;
  demo.start(QStringLiteral(MARROWEN_CLI_PROGRAM), {"--demo", "state", "--json"});
  ASSERT_TRUE(demo.waitForFinished(30000));
  EXPECT_EQ(demo.exitCode(), kExitOk) << demo.readAllStandardError().toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(demo.readAllStandardOutput()).object()["firmwareVersion"].toString(), "06");

  QProcess usage;
  usage.start(QStringLiteral(MARROWEN_CLI_PROGRAM), {"--demo", "set", "input-level", "loud"});
  ASSERT_TRUE(usage.waitForFinished(30000));
  EXPECT_EQ(usage.exitCode(), kExitUsage);
  const QByteArray error = usage.readAllStandardError();
  EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
  EXPECT_TRUE(error.startsWith("marrowen: A level is a whole number")) << error.toStdString();

  QProcess help;
  help.start(QStringLiteral(MARROWEN_CLI_PROGRAM), {"flash", "--help"});
  ASSERT_TRUE(help.waitForFinished(30000));
  EXPECT_EQ(help.exitCode(), kExitOk);
  EXPECT_TRUE(help.readAllStandardOutput().startsWith("Usage: marrowen [common options] flash"));
}

}  // namespace
}  // namespace marrowen::cli::test
