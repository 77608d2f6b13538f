/*
 * Fetches a signed program in a fixed order. First the .minisig is fetched and its key id checked.
 * Then the body is streamed into a StagedFile in the target folder, made executable and flushed to
 * the disk. The hash of what the disk holds is then verified against the signature, the trusted
 * comment and the installed version. Any failure returns the reason and drops the staged file.
 * installedVersion turns a program file into the text that check compares against.
 */
#include "webupdate/signed_download.h"

#include <QFile>
#include <sys/stat.h>

#include "core/version_text.h"
#include "files/stale_temporaries.h"
#include "webupdate/program_names.h"
#include "webupdate/program_file.h"

std::optional<QString> installedVersion(const QString& path) {
  struct stat st {};
  // Only ENOENT means the program is absent. Any other lstat failure goes on to readFileVersion
  // and ends up as an unreadable version.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) return std::nullopt;
  const marrowen::FileVersion v = readFileVersion(path);
  // Not a version at all: no signed version counts as newer than it.
  if (v == marrowen::kUnreadableFileVersion) return QString();
  return QString::fromStdString(marrowen::majorMinorText(v));
}

VerifiedDownload downloadSignedProgram(HttpsClient& client, const QString& serverPath, const QString& folder,
                                       const std::optional<QString>& installedVersion) {
  VerifiedDownload out;
  const QByteArray& key = client.settings().publicKey;
  if (key.isEmpty()) {
    out.error = QStringLiteral("updates are not set up for this build");
    return out;
  }
  // The signature first: a file that no key of ours signed is not even downloaded.
  const QString fileName = serverPath.section(QLatin1Char('/'), -1);
  // The signature reply is capped at kMaxSignatureSize bytes, the same limit parseUpdateSignature
  // enforces.
  const HttpReply signature = client.get(serverPath + QStringLiteral(".minisig"), marrowen::kMaxSignatureSize,
                                         QStringLiteral("Fetching the signature of %1...").arg(fileName));
  if (signature.cancelled) {
    out.cancelled = true;
    out.error = QStringLiteral("cancelled");
    return out;
  }
  // A reply with another status reports its status text; no reply reports the transport error.
  if (!signature.replied || signature.status != 200) {
    out.error = QStringLiteral("the signature could not be fetched: ") +
                (signature.replied ? signature.statusText : signature.error);
    return out;
  }
  const std::string keyLine = key.toStdString();
  const std::string minisig = signature.body.toStdString();
  // An empty result means the key line parses and its key id matches the signature's. A mismatch
  // stops here, before any program bytes are fetched.
  if (const std::string refused = marrowen::checkSignatureKey(keyLine, minisig); !refused.empty()) {
    out.error = QString::fromStdString(refused);
    return out;
  }

  // The staged name begins with the last path segment, which removeStaleDownloads later matches.
  std::unique_ptr<StagedFile> file = StagedFile::create(folder, fileName, out.error);
  if (!file) return out;
  // A non-empty reason from write() stops the transfer and comes back as got.error.
  const HttpsClient::Download got = client.download(
      serverPath, [&file](const QByteArray& piece) { return file->write(piece); },
      QStringLiteral("Downloading %1...").arg(fileName));
  if (!got.ok) {
    // The staged file goes with `file` here: nothing of a refused or cancelled download stays.
    out.cancelled = got.cancelled;
    out.error = got.error;
    return out;
  }
  if (out.error = file->finish(); !out.error.isEmpty()) return out;
  // The hash is read back from the disk after finish(), so it covers the bytes actually stored.
  const std::optional<marrowen::FileHash> hash = file->hashOnDisk(out.error);
  if (!hash) return out;
  std::optional<std::string> installed;
  if (installedVersion) installed = installedVersion->toStdString();
  const marrowen::UpdateVerdict verdict =
      marrowen::checkSignedUpdate(keyLine, minisig, *hash, fileName.toStdString(), installed);
  if (!verdict.accepted) {
    out.error = QString::fromStdString(verdict.error);
    return out;
  }
  out.version = QString::fromStdString(verdict.version);
  // The caller gets the file not yet installed; dropping it removes the file.
  out.file = std::move(file);
  return out;
}

int removeStaleDownloads(const QString& folder) {
  int removed = 0;
  // Uses the same stems as the downloads, so only those leftovers are matched.
  for (const QString& path : {names::kEditorDownloadPath, names::kUpdaterDownloadPath})
    removed += removeStaleTemporaries(folder, path.section(QLatin1Char('/'), -1));
  return removed;
}
