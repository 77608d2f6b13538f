// Signature files and trusted comments from an update server. Any text parses without a
// crash and is never accepted without the key; a text signed with the key is accepted
// exactly when its comment names the file and offers a newer version.
#include <sodium.h>

#include <string>

#include "core/version_text.h"
#include "fuzz_input.h"
#include "webupdate/update_signature.h"

using namespace marrowen;

namespace {
// The name a trusted comment must carry to be accepted, passed to checkSignedUpdate in both
// branches.
constexpr std::string_view kName = "Marrowen_Editor_Update";

// One Ed25519 key pair from a fixed seed, so every run signs with the same key. publicLine holds
// "Ed", the eight id bytes and the public key, base64 encoded as a public key line.
struct FuzzKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  unsigned char id[8] = {'f', 'u', 'z', 'z', 'k', 'e', 'y', '1'};
  std::string publicLine;

  FuzzKey() {
    // libsodium must be initialised before any key or signature call; a negative result stops the
    // run.
    fuzz::Expect(sodium_init() >= 0, "libsodium did not start");
    unsigned char seed[crypto_sign_SEEDBYTES] = {7};
    crypto_sign_seed_keypair(pk, sk, seed);
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(id), 8);
    raw.append(reinterpret_cast<const char*>(pk), sizeof pk);
    publicLine = base64(raw);
  }
  static std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
  }
  // Gives a detached signature of crypto_sign_BYTES bytes; the length output is not asked for.
  std::string sign(const std::string& message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    return sig;
  }
  // A .minisig for a file with `hash` under `comment`, as minisign writes it.
  std::string minisig(const FileHash& hash, const std::string& comment) const {
    // The file signature covers only the hash bytes, and it is tagged "ED", minisign's tag for a
    // signature over a hash of the file, unlike the "Ed" of the public key line.
    const std::string fileSig = sign(std::string(hash.begin(), hash.end()));
    std::string head = "ED";
    head.append(reinterpret_cast<const char*>(id), 8);
    // The last line signs the file signature followed by the comment, so changing either one
    // breaks it.
    return "untrusted comment: fuzz\n" + base64(head + fileSig) + "\ntrusted comment: " + comment + "\n" +
           base64(sign(fileSig + comment)) + "\n";
  }
};

// Built on first use and shared by every later input, so libsodium setup and key generation happen
// once.
const FuzzKey& key() {
  static const FuzzKey k;
  return k;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // An odd first byte builds a proper .minisig from the input; an even one uses the rest as raw
  // signature text.
  const bool signedByUs = in.byte() % 2 == 1;
  if (!signedByUs) {
    const std::string_view text = in.rest();
    const ParsedSignature parsed = parseUpdateSignature(text);
    fuzz::Expect(parsed.signature.has_value() == parsed.error.empty(), "a signature and a reason, or neither");
    if (const auto release = parseTrustedComment(text)) {
      fuzz::Expect(!release->file.empty() && !release->version.empty(), "an empty name or version");
      for (char c : release->version) fuzz::Expect(c == '.' || (c >= '0' && c <= '9'), "a version of other signs");
    }
    // The raw text serves as both the signature file and, through its hash, the signed file. It
    // was never signed with the fuzz key, so it must be refused, with a reason, against installed
    // version 1.5.
    const UpdateVerdict v = checkSignedUpdate(key().publicLine, text, hashOf(text), kName, "1.5");
    fuzz::Expect(!v.accepted, "a text not signed with the key was accepted");
    fuzz::Expect(!v.error.empty(), "refused without a reason");
    return 0;
  }
  // The installed version takes up to 15 bytes, set by the next byte. The comment takes up to 512
  // bytes and is cut at the first line break, because a trusted comment ends with its line. The
  // file is whatever remains.
  const std::string installed(in.take(in.byte() % 16));
  std::string comment(in.take(512));
  comment = comment.substr(0, comment.find_first_of("\r\n"));
  const std::string file(in.rest());
  const FileHash hash = hashOf(file);
  const UpdateVerdict v = checkSignedUpdate(key().publicLine, key().minisig(hash, comment), hash, kName, installed);
  const auto release = parseTrustedComment(comment);
  // The expected verdict is worked out apart from the checker: the comment must parse, name kName
  // and carry a version versionParts accepts that is newer than the installed one.
  const bool expected = release && release->file == kName && versionParts(release->version) &&
                        compareVersions(release->version, installed).newer();
  fuzz::Expect(v.accepted == expected, "a signed release was judged against the rules");
  // On acceptance the verdict reports the version from the signed comment.
  if (v.accepted) fuzz::Expect(v.version == release->version, "the accepted version is not the signed one");
  return 0;
}
