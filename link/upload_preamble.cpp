/*
 * Puts 0D 00 at the start of the link's transmit buffer and writes those two bytes.
 */
#include "link/upload_preamble.h"

namespace marrowen {

std::uint32_t sendUploadPreamble(PedalLink& link) {
  std::vector<std::uint8_t>& tx = link.transport().txBuffer;
  tx[0] = 0x0D;
  tx[1] = 0x00;
  return link.transport().writeDevice(2);
}

}  // namespace marrowen
