/*
 * Tells whether a file's first bytes are an executable for the platform this program was built
 * for. thisPlatform fixes the format (PE, Mach-O or ELF), the word size and, for ELF, the standard
 * e_machine number at compile time. isProgramFor then dispatches on that format to one header
 * check.
 */
#include "core/program_header.h"

namespace marrowen {

ProgramPlatform thisPlatform() {
#if defined(_WIN32)
  return {ProgramFormat::Pe, sizeof(void*) == 8, 0};
#elif defined(__APPLE__)
  return {ProgramFormat::MachO, sizeof(void*) == 8, 0};
#else
  // On an architecture not listed, machine stays 0 and isElfProgram then accepts any machine.
  std::uint16_t machine = 0;
#if defined(__x86_64__)
  // These are the standard ELF e_machine codes: 62 x86-64, 183 AArch64, 3 i386, 40 ARM, 243
  // RISC-V.
  machine = 62;
#elif defined(__aarch64__)
  machine = 183;
#elif defined(__i386__)
  machine = 3;
#elif defined(__arm__)
  machine = 40;
#elif defined(__riscv)
  machine = 243;
#endif
  return {ProgramFormat::Elf, sizeof(void*) == 8, machine};
#endif
}

namespace {
std::uint8_t At(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool isElfProgram(std::string_view h, const ProgramPlatform& p) {
  // At least 20 bytes are needed so that e_machine at offsets 18–19 can be read.
  if (h.size() < 20 || h.substr(0, 4) != "\x7f" "ELF") return false;
  if (At(h, 4) != (p.is64 ? 2 : 1)) return false;  // class
  const std::uint8_t data = At(h, 5);                // 1 little, 2 big endian
  if (data != 1 && data != 2) return false;
  // Reads a 16-bit field in the file's own byte order: bytes 02 00 give 2 when little-endian and
  // 512 when big-endian.
  auto half = [&](std::size_t i) {
    return data == 1 ? static_cast<std::uint16_t>(At(h, i) | At(h, i + 1) << 8)
                     : static_cast<std::uint16_t>(At(h, i) << 8 | At(h, i + 1));
  };
  const std::uint16_t type = half(16);  // 2 executable, 3 position-independent
  if (type != 2 && type != 3) return false;
  return p.elfMachine == 0 || half(18) == p.elfMachine;
}

bool isMachOProgram(std::string_view h) {
  if (h.size() < 4) return false;
  const std::uint32_t be = static_cast<std::uint32_t>(At(h, 0)) << 24 | At(h, 1) << 16 |
                           At(h, 2) << 8 | At(h, 3);
  // Accepts both byte orders of the 32- and 64-bit Mach-O magic, plus the universal-binary magic;
  // the CPU type and word size are not checked.
  return be == 0xcffaedfe || be == 0xcefaedfe || be == 0xfeedfacf || be == 0xfeedface ||
         be == 0xcafebabe;
}
}  // namespace

bool isProgramFor(std::string_view head, const ProgramPlatform& platform) {
  switch (platform.format) {
    case ProgramFormat::Elf:
      return isElfProgram(head, platform);
    case ProgramFormat::Pe:
      // Only the two-byte MZ stub is checked.
      return head.size() >= 2 && head.substr(0, 2) == "MZ";
    case ProgramFormat::MachO:
      return isMachOProgram(head);
  }
  return false;
}

}  // namespace marrowen
