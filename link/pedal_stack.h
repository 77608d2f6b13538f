#pragma once
// The one composition of the link over a driver and a host: transport, pedal link,
// session and connection, built in this order. The editor builds one; the terminal
// program builds one per bridge it talks to.
#include <algorithm>

#include "link/connection.h"
#include "link/ft_driver.h"
#include "link/host.h"
#include "link/pedal_link.h"
#include "link/pedal_session.h"
#include "link/transport.h"

namespace marrowen {

class PedalStack {
 public:
  PedalStack(FtDriver& driver, Host& host)
      : transport(driver), link(transport, host), session(transport, link, host),
        connection(transport, link, host, session) {}
  PedalStack(const PedalStack&) = delete;
  PedalStack& operator=(const PedalStack&) = delete;

  // The wait for the pedal's first answer byte, for the application and the bootloader
  // alike; a longer one than the default also lengthens each bootloader step's budget.
  void setReplyLimit(int limitMs);

  Transport transport;
  PedalLink link;
  PedalSession session;
  Connection connection;
};

inline void PedalStack::setReplyLimit(int limitMs) {
  link.applicationReplyLimitMs = limitMs;
  link.bootloaderReplyLimitMs = limitMs;
  BootloaderBudgets budgets;
  budgets.commandMs = std::max(budgets.commandMs, limitMs);
  budgets.blockWriteMs = std::max(budgets.blockWriteMs, limitMs);
  session.setBootloaderBudgets(budgets);
}

}  // namespace marrowen
