#pragma once
// A program download that may replace an installed program: fetched with its signature,
// written to a fresh file beside the program and checked against the build's key before
// anyone may install or start it.
#include <QString>
#include <memory>
#include <optional>

#include "webupdate/https_client.h"
#include "webupdate/staged_file.h"

struct VerifiedDownload {
  std::unique_ptr<StagedFile> file;  // null when the download is refused
  QString error;                     // the reason then
  QString version;                   // the signed version when accepted
  bool cancelled = false;            // the player ended it; nothing was kept
};

// Downloads the program published at `serverPath`, whose signature is at `serverPath`
// + ".minisig", into a new file in `folder`. It is accepted only when the signature was
// made with the build's key, verifies over the file and its trusted comment, and that
// comment names the file published at `serverPath` with a version newer than
// `installedVersion` (nothing: no program is installed).
VerifiedDownload downloadSignedProgram(HttpsClient& client, const QString& serverPath, const QString& folder,
                                       const std::optional<QString>& installedVersion);

// The "major.minor" of the program file at `path` for that check; nothing when no file
// has that name. A link there or a file without a version record gives a version that no
// check accepts.
std::optional<QString> installedVersion(const QString& path);

// Removes the partial downloads that a killed editor or updater left in `folder` (only
// files of our own temporary naming for the two program downloads). Returns how many.
int removeStaleDownloads(const QString& folder);
