#pragma once
// Runs `marrowen` in-process against emulated pedals and keeps what it printed.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/pedal_access.h"
#include "core/hex_text.h"
#include "link/emulated_driver.h"
#include "pedal/workshop_pedal.h"

namespace marrowen::cli::test {

struct CliOutput {
  int code = -1;
  std::string out;
  std::string err;
};

inline CliOutput runMarrowen(const QStringList& arguments, PedalAccess* access, std::string answers = {},
                             bool terminal = false) {
  std::ostringstream out, err;
  std::istringstream in(answers);
  CliContext context{out, err};
  context.access = access;
  context.outIsTerminal = terminal;
  if (!answers.empty()) {
    context.in = &in;
    context.inIsTerminal = true;
  }
  CliOutput result;
  result.code = runCli(arguments, context);
  result.out = out.str();
  result.err = err.str();
  return result;
}

inline std::string hexOf(const std::vector<std::uint8_t>& bytes) { return bytesToHex(bytes.data(), bytes.size()); }

// One untimed emulated pedal on a bridge named MK3-TEST; each run starts with an empty
// record of what the pedal received.
class OnePedalTest : public ::testing::Test {
 protected:
  pedal::WorkshopPedal pedal{false};
  std::shared_ptr<EmulatedFtDriver> driver = std::make_shared<EmulatedFtDriver>();
  DriverAccess access{driver, "emulated"};

  void SetUp() override { driver->addDevice(pedal.device, "MK3-TEST"); }
  CliOutput run(const QStringList& arguments, const std::string& answers = {}) {
    pedal.device->clearReceived();
    return runMarrowen(arguments, &access, answers);
  }
  std::string received() const { return hexOf(pedal.device->received()); }
};

}  // namespace marrowen::cli::test
