#include "core/tuning_table.h"

#include "core/hex_text.h"

namespace marrowen {

const std::array<std::uint8_t, kTuningDataBytes> TuningFilterTable = {
#include "core/tuning_table_bytes.inc"
};

std::string buildTuningData() { return bytesToHex(TuningFilterTable.data(), TuningFilterTable.size()); }

std::string tuningDataLogLine(std::string_view tuning_data) { return "tuning data: " + std::string(tuning_data); }

PedalMessage buildTuningDataMessage(std::string_view tuning_data) {
  PedalMessage message{opcodeText(Opcode::TuningData) + std::string(tuning_data), {}};
  message.log.push_back({"num_of_bytes: " + std::to_string(message.byteCount())});
  return message;
}

}  // namespace marrowen
