// The installed program with --demo: what it says about the emulated pedal, and Ctrl+C in
// the middle of a flash.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>

#include "cli/command_line.h"

namespace marrowen::cli::test {
namespace {

const std::string kDemoNotice =
    "marrowen: --demo: the pedal is emulated and starts fresh on each call, so nothing stored or written on it "
    "carries over to the next call.\n";

struct Ran {
  int code = -1;
  std::string out, err;
};

Ran runProgram(const QStringList& arguments) {
  QProcess program;
  program.start(QStringLiteral(MARROWEN_CLI_PROGRAM), arguments);
  program.closeWriteChannel();
  Ran ran;
  if (!program.waitForFinished(60000)) {
    program.kill();
    program.waitForFinished();
    ADD_FAILURE() << "marrowen did not end: " << arguments.join(' ').toStdString();
    return ran;
  }
  ran.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  ran.out = program.readAllStandardOutput().toStdString();
  ran.err = program.readAllStandardError().toStdString();
  return ran;
}

QString inputLevelShown(const std::string& json) {
  for (const QJsonValue p : QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["parameters"].toArray())
    if (p["name"].toString() == QStringLiteral("Input Level")) return p["shown"].toString();
  return {};
}

// Every call that reaches the demo pedal says once that it is emulated; a call that needs
// no pedal says nothing. A change made in one call is gone in the next.
TEST(CliDemoProgramTest, SaysOnceThatThePedalIsEmulatedAndFresh) {
  const Ran before = runProgram({"--demo", "state", "--json"});
  ASSERT_EQ(before.code, kExitOk) << before.err;
  EXPECT_EQ(before.err, kDemoNotice);
  const QString fresh = inputLevelShown(before.out);
  ASSERT_FALSE(fresh.isEmpty()) << before.out;
  ASSERT_NE(fresh, QStringLiteral("700"));

  const Ran set = runProgram({"--demo", "set", "input-level", "700"});
  ASSERT_EQ(set.code, kExitOk) << set.err;
  EXPECT_EQ(set.out, "Input Level: 700\n");
  EXPECT_EQ(set.err, kDemoNotice);

  const Ran after = runProgram({"--demo", "state", "--json"});
  ASSERT_EQ(after.code, kExitOk) << after.err;
  EXPECT_EQ(inputLevelShown(after.out), fresh);

  const Ran refused = runProgram({"--demo", "eeprom", "erase"});
  EXPECT_EQ(refused.code, kExitUsage);
  EXPECT_EQ(refused.err.rfind(kDemoNotice, 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("add --yes"), std::string::npos) << refused.err;

  const Ran noPedal = runProgram({"--demo", "coeff", "A2"});
  EXPECT_EQ(noPedal.code, kExitOk);
  EXPECT_EQ(noPedal.err, "");
}

// Ctrl+C once the erase has begun: the flash stops at the next step, the pedal is left in
// its bootloader and the program says how to finish, with exit 130.
TEST(CliDemoProgramTest, CtrlCDuringAFlashSaysHowToFinish) {
  QProcess flash;
  flash.start(QStringLiteral(MARROWEN_CLI_PROGRAM), {"--demo", "flash", "Firmware_6", "--timeout", "10"});
  flash.closeWriteChannel();
  ASSERT_TRUE(flash.waitForStarted(30000));
  // Waits for the erase line itself, not for a guessed time.
  QByteArray out;
  QElapsedTimer waited;
  waited.start();
  while (!out.contains("Firmware_6 erasing\n") && waited.elapsed() < 120000 && flash.state() == QProcess::Running) {
    flash.waitForReadyRead(1000);
    out += flash.readAllStandardOutput();
  }
  ASSERT_TRUE(out.contains("Firmware_6 erasing\n")) << out.toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(flash.processId()), SIGINT), 0);
  ASSERT_TRUE(flash.waitForFinished(120000));
  out += flash.readAllStandardOutput();
  const std::string err = flash.readAllStandardError().toStdString();
  EXPECT_EQ(flash.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(flash.exitCode(), kExitInterrupted) << err;
  EXPECT_NE(err.find("The pedal waits in its bootloader: run marrowen flash Firmware_6 to finish the upgrade"),
            std::string::npos)
      << err;
  EXPECT_FALSE(out.contains("restarted")) << out.toStdString();
}

}  // namespace
}  // namespace marrowen::cli::test
