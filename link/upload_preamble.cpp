#include "link/upload_preamble.h"

namespace marrowen {

std::uint32_t SendUploadPreamble(PedalLink& link) {
  std::vector<std::uint8_t>& tx = link.transport().TxBuffer;
  tx[0] = 0x0D;
  tx[1] = 0x00;
  return link.transport().WriteFTDevice(2);
}

}  // namespace marrowen
