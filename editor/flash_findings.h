#pragma once
// What the flash of a pedal waiting in its bootloader holds, as the editor found it by
// reading it (never by writing): the firmware record, and the flash compared with the
// carried image that the record names.
#include <QString>

struct FlashFindings {
  enum class Holds {
    NotRead,        // not read yet (or the pedal is not in its bootloader)
    KnownFirmware,  // a carried firmware, whole: Go may start it
    OtherFirmware,  // no record, a record the editor does not carry, or a flash that differs
    Unreadable,     // read protection: the flash cannot be read back
    ReadFailed,     // the read itself failed (no answer, Disconnect)
  };
  Holds holds = Holds::NotRead;
  int firmware = 0;  // KnownFirmware: its number
  QString text;      // for the log: "The pedal's flash holds Firmware 6."

  bool restartable() const { return holds == Holds::KnownFirmware; }
};
