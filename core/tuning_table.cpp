#include "core/tuning_table.h"

#include "core/hex_text.h"

namespace marrowen {

const std::array<std::uint8_t, kTuningDataBytes> TuningFilterTable = {
#include "core/tuning_table_bytes.inc"
};

std::string BuildTuningData() { return BytesToHex(TuningFilterTable.data(), TuningFilterTable.size()); }

std::string TuningDataLogLine(std::string_view tuning_data) { return "tuning data: " + std::string(tuning_data); }

PedalMessage BuildTuningDataMessage(std::string_view tuning_data) {
  PedalMessage message{"0E" + std::string(tuning_data), {}};
  message.log.push_back({"num_of_bytes: " + std::to_string(message.ByteCount())});
  return message;
}

}  // namespace marrowen
