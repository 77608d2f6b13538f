/*
 * Verifies minisign-format update signatures with libsodium. The key line decodes to "Ed", an
 * 8-byte key id and a 32-byte Ed25519 key. A .minisig must have exactly four lines: its "ED"
 * signature covers the file's generichash digest, and its global signature covers that signature
 * followed by the trusted comment. checkSignatureKey stops after matching key ids.
 * checkSignedUpdate then verifies both signatures, and only after that reads the comment's file
 * name and version and compares the version with the installed one.
 */
#include "webupdate/update_signature.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "core/version_text.h"

namespace marrowen {

namespace {

bool sodiumReady() {
  // sodium_init is called once per process. It returns 0 or 1 on success and -1 on failure, and a
  // failure makes every later decode refuse.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trimmed(std::string_view s) {
  // Only space, tab, CR and LF are trimmed from either end.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Exactly `size` bytes from standard base64 with padding; nothing for any other text.
std::optional<std::vector<unsigned char>> base64(std::string_view text, std::size_t size) {
  if (!sodiumReady() || text.empty()) return std::nullopt;
  // The end pointer must reach the end of the text and the decoded length must equal `size`. A
  // text that decodes to any other length, or that carries whitespace or anything after the
  // padding, is refused.
  std::vector<unsigned char> out(size + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != size)
    return std::nullopt;
  out.resize(size);
  return out;
}

template <std::size_t N>
void copyTo(std::array<unsigned char, N>& to, const std::vector<unsigned char>& from, std::size_t at) {
  // The caller keeps at + N within `from`. For a key, 8 bytes come from offset 2 and 32 from
  // offset 10, which fits in the 42 bytes.
  std::copy(from.begin() + static_cast<std::ptrdiff_t>(at),
            from.begin() + static_cast<std::ptrdiff_t>(at + N), to.begin());
}

// The lines of a text ended by LF (CR LF too); the last line end may be missing.
std::vector<std::string_view> splitLines(std::string_view text) {
  // Example: "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "" and "b". A final line end
  // adds no empty line.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool nameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

std::optional<UpdatePublicKey> parseUpdatePublicKey(std::string_view line) {
  // 42 bytes: two algorithm bytes, which must be "Ed", then the key id and the key.
  const auto bytes = base64(trimmed(line), 2 + 8 + 32);
  if (!bytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
  UpdatePublicKey key;
  copyTo(key.keyId, *bytes, 2);
  copyTo(key.key, *bytes, 10);
  return key;
}

ParsedSignature parseUpdateSignature(std::string_view text) {
  const auto fail = [](std::string why) { return ParsedSignature{std::nullopt, std::move(why)}; };
  // The size is checked before anything is split.
  if (text.size() > kMaxSignatureSize) return fail("the signature file is too long");
  const std::vector<std::string_view> lines = splitLines(text);
  constexpr std::string_view kUntrusted = "untrusted comment: ";
  constexpr std::string_view kTrusted = "trusted comment: ";
  // An extra blank line fails: "u\ns\nt\ng\n\n" splits into five lines.
  if (lines.size() != 4 || !startsWith(lines[0], kUntrusted) || !startsWith(lines[2], kTrusted))
    return fail("the signature file is not in the minisign format");
  // 74 bytes: "ED", the 8-byte key id and a 64-byte signature. The global signature is a bare 64
  // bytes.
  const auto signature = base64(lines[1], 2 + 8 + 64);
  const auto global = base64(lines[3], 64);
  if (!signature || !global) return fail("the signature file is not in the minisign format");
  // Only the prehashed kind is accepted, so the signature covers the file's hash and not its raw
  // bytes.
  if ((*signature)[0] != 'E' || (*signature)[1] != 'D')
    return fail("the signature is not of the prehashed kind");
  UpdateSignature s;
  copyTo(s.keyId, *signature, 2);
  copyTo(s.fileSignature, *signature, 10);
  // The comment is kept exactly as it appears after its prefix; splitLines has already dropped any
  // CR.
  s.trustedComment = std::string(lines[2].substr(kTrusted.size()));
  copyTo(s.globalSignature, *global, 0);
  return {std::move(s), {}};
}

std::optional<SignedRelease> parseTrustedComment(std::string_view comment) {
  constexpr std::string_view kFile = "file:";
  constexpr std::string_view kVersion = " version:";
  if (!startsWith(comment, kFile)) return std::nullopt;
  comment.remove_prefix(kFile.size());
  const auto split = comment.find(kVersion);
  // Example: "file:Marrowen_Editor_Update version:2.13" splits into that name and "2.13" at the
  // first " version:". split == 0 would mean an empty name.
  if (split == std::string_view::npos || split == 0) return std::nullopt;
  const std::string_view name = comment.substr(0, split);
  const std::string_view version = comment.substr(split + kVersion.size());
  for (char c : name)
    if (!nameCharacter(c)) return std::nullopt;
  // "1.2" passes, while ".1", "1." and "1.a" are refused. Further shape checks are left to
  // versionParts in checkSignedUpdate.
  if (version.empty() || version.front() == '.' || version.back() == '.') return std::nullopt;
  for (char c : version)
    if (c != '.' && (c < '0' || c > '9')) return std::nullopt;
  return SignedRelease{std::string(name), std::string(version)};
}

FileHasher::FileHasher() {
  sodiumReady();
  // An unkeyed hash whose output length is the size of FileHash. This is what the "ED" signature
  // is made over.
  crypto_generichash_init(&state_, nullptr, 0, std::tuple_size_v<FileHash>);
}

void FileHasher::add(std::string_view bytes) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

FileHash FileHasher::finish() {
  FileHash hash{};
  crypto_generichash_final(&state_, hash.data(), hash.size());
  return hash;
}

// A one-shot form of FileHasher, for bytes already in memory.
FileHash hashOf(std::string_view bytes) {
  FileHasher h;
  h.add(bytes);
  return h.finish();
}

namespace {
struct KeyAndSignature {
  UpdatePublicKey key;
  UpdateSignature signature;
};

std::optional<KeyAndSignature> keyedSignature(std::string_view publicKeyLine, std::string_view minisigText,
                                              std::string& error) {
  // A blank key line means updates are not set up, which is reported apart from a malformed key.
  if (trimmed(publicKeyLine).empty()) {
    error = "updates are not set up for this build";
    return std::nullopt;
  }
  const auto key = parseUpdatePublicKey(publicKeyLine);
  if (!key) {
    error = "the update key of this build is not valid";
    return std::nullopt;
  }
  ParsedSignature parsed = parseUpdateSignature(minisigText);
  if (!parsed.signature) {
    error = parsed.error;
    return std::nullopt;
  }
  // Only the 8-byte ids are compared here. Whether the signature is real is decided in
  // checkSignedUpdate.
  if (parsed.signature->keyId != key->keyId) {
    error = "the signature was made with another key";
    return std::nullopt;
  }
  return KeyAndSignature{*key, std::move(*parsed.signature)};
}
}  // namespace

std::string checkSignatureKey(std::string_view publicKeyLine, std::string_view minisigText) {
  std::string error;
  // Only the error text is used; an empty result means the key matches.
  keyedSignature(publicKeyLine, minisigText, error);
  return error;
}

UpdateVerdict checkSignedUpdate(std::string_view publicKeyLine, std::string_view minisigText,
                                const FileHash& fileHash, std::string_view fileName,
                                const std::optional<std::string>& installedVersion) {
  UpdateVerdict verdict;
  const auto keyed = keyedSignature(publicKeyLine, minisigText, verdict.error);
  if (!keyed) return verdict;
  const UpdateSignature& s = keyed->signature;
  const unsigned char* key = keyed->key.key.data();
  // The file signature is verified over the 32-byte hash... verified over the hash that hashOnDisk
  // produced.
  if (crypto_sign_verify_detached(s.fileSignature.data(), fileHash.data(), fileHash.size(), key) != 0) {
    verdict.error = "the signature does not match the file";
    return verdict;
  }
  // The global signature covers the 64 file-signature bytes followed by the comment. A comment
  // copied onto another file's signature therefore fails.
  std::string signedComment(s.fileSignature.begin(), s.fileSignature.end());
  signedComment += s.trustedComment;
  if (crypto_sign_verify_detached(s.globalSignature.data(),
                                  reinterpret_cast<const unsigned char*>(signedComment.data()),
                                  signedComment.size(), key) != 0) {
    verdict.error = "the signature's trusted comment does not verify";
    return verdict;
  }
  // Only now, with both signatures good, is anything in the comment believed.
  const auto release = parseTrustedComment(s.trustedComment);
  if (!release) {
    verdict.error = "the signature's trusted comment is not \"file:NAME version:VERSION\"";
    return verdict;
  }
  // The file name must match exactly, so a signed updater cannot pass as the editor.
  if (release->file != fileName) {
    verdict.error = "the signature is for another file (" + release->file + ")";
    return verdict;
  }
  if (!versionParts(release->version)) {
    verdict.error = "the signed version " + release->version + " is not a version number";
    return verdict;
  }
  // With no program installed, any signed version that passes versionParts is accepted.
  if (installedVersion) {
    const VersionComparison c = compareVersions(release->version, *installedVersion);
    // An installed version that compareVersions cannot order refuses the update; it does not allow
    // it.
    if (!c.order) {
      verdict.error = "the version of the installed program cannot be read";
      return verdict;
    }
    if (!c.newer()) {
      verdict.error = "version " + release->version + " is not newer than the installed " + *installedVersion;
      return verdict;
    }
  }
  verdict.accepted = true;
  verdict.version = release->version;
  return verdict;
}

}  // namespace marrowen
