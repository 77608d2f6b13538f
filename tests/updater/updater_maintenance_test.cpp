/*
 * Exercises checkUpdater, which keeps the updater program in the editor's folder current. It
 * fetches the updater's version text from the server and reads the version record of the installed
 * updater. When the server's version is newer, or no updater is installed, it fetches the .minisig
 * signature and then the program, and replaces the installed updater only if the signature check
 * passes. A refused download keeps the old updater and lets the update go on, while failing to
 * reach the server or to read either version stops it.
 */
#include "editor/updater_maintenance.h"

#include <gtest/gtest.h>

#include <functional>

#include "update_fixture.h"

TEST(UpdaterMaintenance, NewerUpdaterOnServerIsDownloadedAndTakesTheInstalledOnesPlace) {
  EditorUpdateFixture f;
  const QByteArray program = recordingProgramBytes();
  f.server.setBody(names::kUpdaterVersionPath, "1.1");
  f.serveUpdater(program, "1.1");
  f.installUpdater("1.0.0.0");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());

  EXPECT_EQ(f.log, (QStringList{"updater version on server: 1.1", "local updater exists, check version...",
                                "currentUpdaterVersion: 1.0", "11", "10",
                                "New version of the updater found on server, downloading the new updater..."}));
  EXPECT_EQ(f.dialogs.messages, QStringList{"New updater downloaded! Click OK to proceed with the update."});
  // The signature is requested before the program it signs.
  EXPECT_EQ(f.server.requestedPaths, (QStringList{names::kUpdaterVersionPath, names::kUpdaterDownloadPath + ".minisig",
                                                 names::kUpdaterDownloadPath}));
  EXPECT_EQ(fileBytes(f.updater()), program);
  // Only the updater is left in the folder, hidden files included, so no partial download remains.
  EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{names::kUpdater});
  EXPECT_TRUE(QFileInfo(f.updater()).isExecutable());
  EXPECT_TRUE(f.starter.started.isEmpty());  // the update starts it, once
}

TEST(UpdaterMaintenance, UpdaterAsNewAsTheServersStaysWithoutAWord) {
  EditorUpdateFixture f;
  f.server.setBody(names::kUpdaterVersionPath, "1.0");
  f.installUpdater("1.0.0.0");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());

  // mid(3) skips the server version line, the local-updater line and the currentUpdaterVersion
  // line; equal numbers mean nothing is downloaded.
  EXPECT_EQ(f.log.mid(3), (QStringList{"10", "10"}));
  EXPECT_TRUE(f.dialogs.messages.isEmpty());
  EXPECT_EQ(f.server.requestedPaths, QStringList{names::kUpdaterVersionPath});
  EXPECT_EQ(fileBytes(f.updater()), versionRecordFile("1.0.0.0"));
}

TEST(UpdaterMaintenance, MissingUpdaterIsDownloadedWithoutAVersionCheck) {
  EditorUpdateFixture f;
  const QByteArray program = recordingProgramBytes();
  f.server.setBody(names::kUpdaterVersionPath, "1.1");
  f.serveUpdater(program, "1.1");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());

  // With no installed updater there is no version to compare, so the download follows the server
  // version line directly.
  EXPECT_EQ(f.log, (QStringList{"updater version on server: 1.1",
                                "Local updater not found, proceed with download..."}));
  EXPECT_EQ(fileBytes(f.updater()), program);
}

TEST(UpdaterMaintenance, ChecksThatCannotCompareStopTheUpdate) {
  struct Case {
    const char* name;
    Route versionRoute;
    QByteArray installed;
    QStringList messages;
  };
  // A version that cannot be fetched is reported and then read as an empty string, which is not an
  // integer; text with words in it is refused the same way.
  const Case cases[] = {
      {"updater without a version record", Route{200, "OK", "1.1"}, "\x7f" "ELF no record",
       {"The installed updater's version cannot be read."}},
      {"version file missing", Route{404, "Not Found", "gone"}, versionRecordFile("1.0.0.0"),
       {"Error: Not Found", "'' is not a valid integer value"}},
      {"version with words", Route{200, "OK", "version 1.1"}, versionRecordFile("1.0.0.0"),
       {"'version 1.1' is not a valid integer value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorUpdateFixture f;
    f.server.setRoute(names::kUpdaterVersionPath, c.versionRoute);
    f.serveUpdater(recordingProgramBytes(), "1.1");
    writeFile(f.updater(), c.installed);

    EXPECT_FALSE(f.formUpdateUpdater.checkUpdater());

    EXPECT_EQ(f.dialogs.messages, c.messages);
    // Failing cases leave the installed bytes as they were and request nothing beyond the version
    // file.
    EXPECT_EQ(fileBytes(f.updater()), c.installed);
    EXPECT_EQ(f.server.requestedPaths, QStringList{names::kUpdaterVersionPath});
  }
}

TEST(UpdaterMaintenance, RefusedUpdaterDownloadKeepsTheInstalledOne) {
  const QByteArray program = recordingProgramBytes();
  struct Case {
    const char* name;
    std::function<void(EditorUpdateFixture&)> serve;
    QString message;
  };
  // Each refusal shows as one message: the "Download failed: " prefix and the signature check's
  // reason. The first case serves no .minisig at all.
  const Case cases[] = {
      {"unsigned", [&](EditorUpdateFixture& f) { f.server.setBody(names::kUpdaterDownloadPath, program); },
       "Download failed: the signature could not be fetched: Not Found"},
      {"signature of the editor's download",
       [&](EditorUpdateFixture& f) {
         f.server.setBody(names::kUpdaterDownloadPath, program);
         f.server.setBody(names::kUpdaterDownloadPath + ".minisig",
                          signWith(trustedTestKey(), program, "file:Marrowen_Editor_Update version:1.1"));
       },
       "Download failed: the signature is for another file (Marrowen_Editor_Update)"},
      {"signed as the installed version", [&](EditorUpdateFixture& f) { f.serveUpdater(program, "1.0"); },
       "Download failed: version 1.0 is not newer than the installed 1.0"},
      // 0.11 is older than 1.0, though 11 is more than 10.
      {"signed as an older version", [&](EditorUpdateFixture& f) { f.serveUpdater(program, "0.11"); },
       "Download failed: version 0.11 is not newer than the installed 1.0"},
      {"a page instead of the program",
       [&](EditorUpdateFixture& f) {
         f.serveUpdater(program, "1.1");
         f.server.setBody(names::kUpdaterDownloadPath, "<html>not a program</html>");
       },
       "Download failed: the signature does not match the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorUpdateFixture f;
    f.server.setBody(names::kUpdaterVersionPath, "1.1");
    c.serve(f);
    f.installUpdater("1.0.0.0");

    EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());  // the update goes on with the old one

    EXPECT_EQ(f.dialogs.messages, QStringList{c.message});
    // The old updater stays byte for byte, and no downloaded file is left beside it.
    EXPECT_EQ(fileBytes(f.updater()), versionRecordFile("1.0.0.0"));
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{names::kUpdater});
  }
}

TEST(UpdaterMaintenance, ServerDownStopsTheCheckWithTheClientsMessage) {
  // Settings for a closed port make the connection be refused before any version is read, so the
  // log stays empty and the client's refusal text is shown.
  const ServerSettings closed = TlsTestServer::closedPortSettings();
  EditorUpdateFixture f(&closed);
  f.installUpdater("1.0.0.0");

  EXPECT_FALSE(f.formUpdateUpdater.checkUpdater());

  ASSERT_EQ(f.dialogs.messages.size(), 1);
  EXPECT_TRUE(f.dialogs.messages[0].contains("refused", Qt::CaseInsensitive));
  EXPECT_TRUE(f.log.isEmpty());
}
