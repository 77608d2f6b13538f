#pragma once
// Runs `marrowen` in-process against emulated pedals and keeps what it printed.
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

}  // namespace marrowen::cli::test
