#pragma once
// Whether the first bytes of a file are those of a program this system can run, so that
// an error page or a cut-off download is never installed as one.
#include <cstdint>
#include <string_view>

namespace marrowen {

enum class ProgramFormat { Elf, Pe, MachO };

struct ProgramPlatform {
  ProgramFormat format;
  bool is64 = true;
  std::uint16_t elfMachine = 0;  // e_machine of the system's ELF programs
};

// The system this program was built for.
ProgramPlatform thisPlatform();

// Enough bytes from the start of a file to decide.
inline constexpr std::size_t kProgramHeaderSize = 64;

bool isProgramFor(std::string_view head, const ProgramPlatform& platform);

}  // namespace marrowen
