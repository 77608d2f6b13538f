/*
 * Holds the 640-byte tuning filter table and builds two things from it: the hex text that is
 * logged, and the upload message of one opcode byte followed by the whole table.
 */
#include "core/tuning_table.h"

#include "core/byte_writer.h"
#include "core/hex_text.h"

namespace marrowen {

const std::array<std::uint8_t, kTuningDataBytes> TuningFilterTable = {
#include "core/tuning_table_bytes.inc"
};

std::string buildTuningData() { return bytesToHex(TuningFilterTable.data(), TuningFilterTable.size()); }

std::string tuningDataLogLine(std::string_view tuningData) { return "tuning data: " + std::string(tuningData); }

PedalMessage buildTuningDataMessage() {
  PedalMessage message{ByteWriter().u8(static_cast<std::uint8_t>(Opcode::TuningData)).append(TuningFilterTable).take(), {}};
  // The count includes the opcode byte, so the line reads 641.
  message.log.push_back({"num_of_bytes: " + std::to_string(message.bytes.size())});
  return message;
}

}  // namespace marrowen
