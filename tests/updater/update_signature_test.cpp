/*
 * Checks the update signature rules. checkSignedUpdate takes the build's public key line, the text
 * of a minisign signature file, the hash of the downloaded bytes, the expected file name and the
 * optional installed version. It returns a verdict whose error text is empty exactly when it is
 * accepted. Signatures come from signWith with a trusted or an untrusted test key, so each refusal
 * reason can be produced on purpose. Smaller tests cover the key-only pre-check, the public key
 * line parser, the trusted comment parser and hashing in pieces.
 */
#include "webupdate/update_signature.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "test_signer.h"

using marrowen::checkSignedUpdate;
using marrowen::hashOf;
using marrowen::parseTrustedComment;
using marrowen::SignedRelease;

namespace {
// The literal is split after \x7f because a hex escape takes every hex digit that follows, so
// \x7fELF would swallow the E; the 5000 filler bytes make the cut at 4000 remove real content.
const QByteArray kProgram = QByteArray("\x7f" "ELF a new editor ") + QByteArray(5000, 'x');
const char* kName = "Marrowen_Editor_Update";
// Version 1.6 is newer than the installed 1.5 that most cases pass.
const QString kComment = "file:Marrowen_Editor_Update version:1.6";

std::string Text(const QByteArray& b) { return b.toStdString(); }
}  // namespace

TEST(UpdateSignature, OnlyASignatureByTheBuildsKeyForThisFileAndANewerVersionIsAccepted) {
  const QByteArray key = trustedTestKey().publicKeyLine;
  const QByteArray good = signWith(trustedTestKey(), kProgram, kComment);
  // Changing the comment after signing leaves the file signature intact, so only the check over
  // the trusted comment can catch it.
  QByteArray editedComment = good;
  editedComment.replace("version:1.6", "version:9.9");
  // Every line end becomes CR LF, and the check must still accept the signature.
  QByteArray crlf = good;
  crlf.replace("\n", "\r\n");
  struct Case {
    const char* name;
    QByteArray key;
    QByteArray minisig;
    QByteArray file;
    // nullopt means nothing is installed, while an empty string is an installed version that
    // cannot be read.
    std::optional<std::string> installed;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"newer than the installed", key, good, kProgram, "1.5", ""},
      {"nothing installed", key, good, kProgram, std::nullopt, ""},
      {"line ends CR LF", key, crlf, kProgram, "1.5", ""},
      {"1.10 is newer than 1.5", key, signWith(trustedTestKey(), kProgram, "file:Marrowen_Editor_Update version:1.10"),
       kProgram, "1.5", ""},
      {"2.0 is newer than 1.15", key, signWith(trustedTestKey(), kProgram, "file:Marrowen_Editor_Update version:2.0"),
       kProgram, "1.15", ""},
      {"0.16 is older than 1.5", key, signWith(trustedTestKey(), kProgram, "file:Marrowen_Editor_Update version:0.16"),
       kProgram, "1.5", "version 0.16 is not newer than the installed 1.5"},
      {"1.4.9 is older than 1.5", key,
       signWith(trustedTestKey(), kProgram, "file:Marrowen_Editor_Update version:1.4.9"), kProgram, "1.5",
       "version 1.4.9 is not newer than the installed 1.5"},
      {"1.5.0.0 is 1.5", key, signWith(trustedTestKey(), kProgram, "file:Marrowen_Editor_Update version:1.5.0.0"),
       kProgram, "1.5", "version 1.5.0.0 is not newer than the installed 1.5"},
      {"same version", key, good, kProgram, "1.6", "version 1.6 is not newer than the installed 1.6"},
      {"older version", key, good, kProgram, "1.7", "version 1.6 is not newer than the installed 1.7"},
      {"installed version unreadable", key, good, kProgram, "", "the version of the installed program cannot be read"},
      {"another key", key, signWith(untrustedTestKey(), kProgram, kComment), kProgram, "1.5",
       "the signature was made with another key"},
      {"another file's signature", key,
       signWith(trustedTestKey(), kProgram, "file:Marrowen_Win_Updater version:1.6"), kProgram, "1.5",
       "the signature is for another file (Marrowen_Win_Updater)"},
      {"file changed", key, good, kProgram + "!", "1.5", "the signature does not match the file"},
      {"file cut short", key, good, kProgram.left(4000), "1.5", "the signature does not match the file"},
      {"trusted comment edited", key, editedComment, kProgram, "1.5",
       "the signature's trusted comment does not verify"},
      {"comment in another form", key, signWith(trustedTestKey(), kProgram, "version:1.6 file:Marrowen_Editor_Update"),
       kProgram, "1.5", "the signature's trusted comment is not \"file:NAME version:VERSION\""},
      {"legacy kind", key, signWith(trustedTestKey(), kProgram, kComment, true), kProgram, "1.5",
       "the signature is not of the prehashed kind"},
      {"no signature", key, "", kProgram, "1.5", "the signature file is not in the minisign format"},
      {"an HTML page", key, "<html>not found</html>\n", kProgram, "1.5",
       "the signature file is not in the minisign format"},
      {"three lines", key, good.left(good.lastIndexOf('\n', good.size() - 2) + 1), kProgram, "1.5",
       "the signature file is not in the minisign format"},
      {"no key in the build", "", good, kProgram, "1.5", "updates are not set up for this build"},
      {"a broken key", key.left(20), good, kProgram, "1.5", "the update key of this build is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file reaches the check only as hashOf of its bytes, which is why a signature of the
    // legacy, non-prehashed kind is refused.
    const marrowen::UpdateVerdict v =
        checkSignedUpdate(Text(c.key), Text(c.minisig), hashOf(Text(c.file)), kName, c.installed);
    EXPECT_EQ(v.error, c.error);
    // accepted must agree with the error text being empty, and an accepted verdict must carry the
    // signed version.
    EXPECT_EQ(v.accepted, c.error.empty());
    if (v.accepted) {
      EXPECT_FALSE(v.version.empty());
    }
  }
}

// checkSignatureKey needs no file, so it can run before the download; it returns an empty string
// when the key matches.
TEST(UpdateSignature, KeyCheckBeforeDownloadingLooksOnlyAtKeyAndSignatureText) {
  const std::string key = Text(trustedTestKey().publicKeyLine);
  EXPECT_EQ(marrowen::checkSignatureKey(key, Text(signWith(trustedTestKey(), kProgram, kComment))), "");
  EXPECT_EQ(marrowen::checkSignatureKey(key, Text(signWith(untrustedTestKey(), kProgram, kComment))),
            "the signature was made with another key");
  // A build without a key is reported even though "anything" is no signature at all, so the key is
  // looked at first.
  EXPECT_EQ(marrowen::checkSignatureKey("", "anything"), "updates are not set up for this build");
}

// Accepted: the key line alone, with surrounding blanks trimmed. Refused: empty text, a line four
// characters short or longer, a signature line, the untrusted comment line, and a line with a
// non-base64 character at offset 10.
TEST(UpdateSignature, PublicKeyIsTheKeyLineOfAMinisignPub) {
  const std::string line = Text(trustedTestKey().publicKeyLine);
  EXPECT_TRUE(marrowen::parseUpdatePublicKey(line));
  EXPECT_TRUE(marrowen::parseUpdatePublicKey("  " + line + "\n"));
  // The second line of a minisign signature file holds the base64 signature, not a key.
  const std::string signatureLine = Text(signWith(trustedTestKey(), kProgram, kComment).split('\n')[1]);
  const std::string bads[] = {std::string(), line.substr(0, line.size() - 4), line + "AAAA", signatureLine,
                              "untrusted comment: minisign public key", line.substr(0, 10) + "*" + line.substr(11)};
  for (const std::string& bad : bads)
    EXPECT_FALSE(marrowen::parseUpdatePublicKey(bad)) << bad;
}

// Only the exact form file:NAME version:VERSION passes, with single spaces and nothing after it.
// An empty name or version, a version not starting with a digit, a name with a slash, and other
// fields such as a timestamp all give nullopt.
TEST(UpdateSignature, TrustedCommentNamesExactlyAFileAndAVersion) {
  struct Case {
    const char* comment;
    std::optional<SignedRelease> release;
  };
  const Case cases[] = {
      {"file:Marrowen_Editor_Update version:1.6", SignedRelease{"Marrowen_Editor_Update", "1.6"}},
      {"file:Marrowen_Win_Updater version:1.10", SignedRelease{"Marrowen_Win_Updater", "1.10"}},
      {"file:Marrowen_Editor_Update version:1.6 ", std::nullopt},
      {"file:Marrowen_Editor_Update  version:1.6", std::nullopt},
      {"file: version:1.6", std::nullopt},
      {"file:Marrowen_Editor_Update version:", std::nullopt},
      {"file:Marrowen_Editor_Update version:v1.6", std::nullopt},
      {"file:Marrowen_Editor_Update version:.6", std::nullopt},
      {"file:../Marrowen_Editor version:1.6", std::nullopt},
      {"file:a/b version:1.6", std::nullopt},
      {"timestamp:1700000000\tfile:Marrowen_Editor_Update", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTrustedComment(c.comment), c.release) << c.comment;
}

// Feeding FileHasher in two pieces must give the same hash as hashOf of the whole; the second
// check shows the hash depends on the bytes after the first 100.
TEST(UpdateSignature, HashInPiecesEqualsTheHashOfTheWhole) {
  marrowen::FileHasher pieces;
  pieces.add(Text(kProgram.left(100)));
  pieces.add(Text(kProgram.mid(100)));
  EXPECT_EQ(pieces.finish(), hashOf(Text(kProgram)));
  EXPECT_NE(hashOf(Text(kProgram)), hashOf(Text(kProgram.left(100))));
}
