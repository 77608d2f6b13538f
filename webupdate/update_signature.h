#pragma once
// Signatures of program downloads, in the format minisign writes (Ed25519 over the
// BLAKE2b-512 hash of the file, and over that signature and its trusted comment), checked
// with libsodium. A download may replace a program only when the signature was made with
// the build's key, both signatures verify, the trusted comment names the file and offers
// a version newer than the installed program's.
#include <sodium.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace marrowen {

using KeyId = std::array<unsigned char, 8>;
using FileHash = std::array<unsigned char, 64>;

struct UpdatePublicKey {
  KeyId keyId{};
  std::array<unsigned char, 32> key{};
};

// The key line of a minisign.pub: base64 of "Ed", the key id and the Ed25519 key. Blanks
// around it are ignored; anything else gives nothing.
std::optional<UpdatePublicKey> parseUpdatePublicKey(std::string_view line);

struct UpdateSignature {
  KeyId keyId{};
  std::array<unsigned char, 64> fileSignature{};    // over the file's BLAKE2b-512 hash
  std::string trustedComment;                       // the text after "trusted comment: "
  std::array<unsigned char, 64> globalSignature{};  // over fileSignature || trustedComment
};

// A .minisig text; only the prehashed kind ("ED") is accepted.
struct ParsedSignature {
  std::optional<UpdateSignature> signature;
  std::string error;  // why there is none
};
ParsedSignature parseUpdateSignature(std::string_view text);

// What a trusted comment "file:NAME version:VERSION" says; nothing for any other text.
struct SignedRelease {
  std::string file;
  std::string version;
  friend bool operator==(const SignedRelease&, const SignedRelease&) = default;
};
std::optional<SignedRelease> parseTrustedComment(std::string_view comment);

// BLAKE2b-512 of a file, given in pieces.
class FileHasher {
 public:
  FileHasher();
  void add(std::string_view bytes);
  FileHash finish();

 private:
  crypto_generichash_state state_;
};
FileHash hashOf(std::string_view bytes);

// The first check, before anything is downloaded: the build has a valid key and the
// signature text is one made with it. Empty when it holds, else the reason.
std::string checkSignatureKey(std::string_view publicKeyLine, std::string_view minisigText);

// Everything that must hold before the file with hash `fileHash` may take the place of
// the program published as `fileName`. `installedVersion` is the installed program's
// "major.minor", nothing when no program is installed.
struct UpdateVerdict {
  bool accepted = false;
  std::string error;    // the reason when not accepted
  std::string version;  // the version offered, when accepted
};
UpdateVerdict checkSignedUpdate(std::string_view publicKeyLine, std::string_view minisigText,
                                const FileHash& fileHash, std::string_view fileName,
                                const std::optional<std::string>& installedVersion);

// The largest .minisig text a server may send.
inline constexpr std::size_t kMaxSignatureSize = 4096;

}  // namespace marrowen
