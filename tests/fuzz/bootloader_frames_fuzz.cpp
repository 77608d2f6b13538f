// Bootloader frames built from any image, and the bootloader client answered with any
// bytes: it must stop at the first answer that is not an ACK, within its budgets.
#include <deque>
#include <optional>
#include <vector>

#include "core/bootloader_frames.h"
#include "fuzz_input.h"
#include "link/bootloader_client.h"

using namespace marrowen;

namespace {

// A port whose answers come from the fuzz input; silence once they run out.
class AnsweringPort final : public BootloaderPort {
 public:
  explicit AnsweringPort(std::string_view answers) : answers_(answers.begin(), answers.end()) {}
  bool writeBytes(const std::uint8_t*, std::size_t count) override {
    written += count;
    return true;
  }
  std::optional<std::uint8_t> waitReplyByte(int budgetMs) override {
    fuzz::Expect(budgetMs > 0 && budgetMs <= 35000, "a wait without a sound budget");
    if (answers_.empty()) return std::nullopt;
    const std::uint8_t b = answers_.front();
    answers_.pop_front();
    ++answered;
    return b;
  }
  bool readReplyBytes(std::vector<std::uint8_t>& bytes, std::size_t count, int budgetMs) override {
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<std::uint8_t> b = waitReplyByte(budgetMs);
      if (!b) return false;
      bytes.push_back(*b);
    }
    return true;
  }
  void sleepMs(int ms) override { fuzz::Expect(ms >= 0 && ms <= 1000, "odd sleep"); }
  void pauseUs(int us) override { fuzz::Expect(us >= 0 && us <= 100000, "odd pause"); }

  std::size_t written = 0;
  std::size_t answered = 0;

 private:
  std::deque<std::uint8_t> answers_;
};

std::uint8_t XorOf(std::span<const std::uint8_t> bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes) x ^= b;
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::size_t imageSize = static_cast<std::size_t>(in.byte()) << 4 | in.byte() >> 4;
  const std::string_view answers = in.take(in.byte());
  const std::string_view rest = in.rest();
  // The image repeats the rest of the input, so a short input can make a large image.
  std::vector<std::uint8_t> image(imageSize == 0xFFF ? kMaxImageSize + 1 : imageSize);
  for (std::size_t i = 0; i < image.size() && !rest.empty(); ++i) image[i] = static_cast<std::uint8_t>(rest[i % rest.size()]);

  const ChunkedImage split = splitImage(image);
  if (image.empty() || image.size() > kMaxImageSize) {
    fuzz::Expect(split.refusal != ImageRefusal::None && split.chunks.empty(), "a bad image was not refused");
    fuzz::Expect(!imageRefusalText(split).empty(), "a refusal without a message");
  } else {
    std::vector<std::uint8_t> joined;
    std::uint32_t address = kFlashBase;
    for (const ImageChunk& chunk : split.chunks) {
      fuzz::Expect(chunk.address == address, "chunks not in order");
      fuzz::Expect(!chunk.bytes.empty() && chunk.bytes.size() <= kChunkSize, "chunk size");
      joined.insert(joined.end(), chunk.bytes.begin(), chunk.bytes.end());
      address += static_cast<std::uint32_t>(chunk.bytes.size());
      const std::vector<std::uint8_t> frame = dataFrame(chunk.bytes);
      fuzz::Expect(frame.size() == chunk.bytes.size() + 2 && XorOf(frame) == 0, "data frame checksum");
      fuzz::Expect(XorOf(addressFrame(chunk.address)) == 0, "address frame checksum");
    }
    fuzz::Expect(joined == image, "chunks do not make the image");
  }

  AnsweringPort port(answers);
  BootloaderClient client(port, [](std::string_view, bool) {});
  const BootloaderResult result = client.writeFirmware(image, static_cast<std::uint8_t>(size));
  if (!result) fuzz::Expect(!result.failure.empty(), "a failure without a message");
  // Success needs an ACK for every step; it cannot come from fewer answers than steps.
  if (result) fuzz::Expect(port.answered >= 2 + split.chunks.size(), "success without the answers");
  if (!result) return 0;
  // The same answers read back the flash: a match needs every byte of it answered.
  const std::size_t before = port.answered;
  const FirmwareCheck check = client.checkFirmware(image, static_cast<std::uint8_t>(size));
  if (check.outcome != FirmwareCheck::Outcome::Matches) fuzz::Expect(!check.text.empty(), "a check without a message");
  else fuzz::Expect(port.answered - before >= image.size() + 8, "a match without the bytes");
  const BootloaderIdentity id = client.identify();
  fuzz::Expect(id.ok == id.failure.empty(), "identity and its failure disagree");
  return 0;
}
