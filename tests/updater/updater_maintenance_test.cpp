#include "editor/updater_maintenance.h"

#include <gtest/gtest.h>

#include "update_fixture.h"

TEST(UpdaterMaintenance, NewerUpdaterOnServerIsDownloadedAndTakesTheInstalledOnesPlace) {
  EditorUpdateFixture f;
  const QByteArray program = recordingProgramBytes();
  f.server.setBody(names::kUpdaterVersionPath, "1.1");
  f.server.setBody(names::kUpdaterDownloadPath, program);
  f.installUpdater("1.0.0.0");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());

  EXPECT_EQ(f.log, (QStringList{"updater version on server: 1.1", "local updater exists, check version...",
                                "currentUpdaterVersion: 1.0", "11", "10",
                                "New version of the updater found on server, downloading the new updater..."}));
  EXPECT_EQ(f.dialogs.messages, QStringList{"New updater downloaded! Click OK to proceed with the update."});
  EXPECT_EQ(f.server.requestedPaths, (QStringList{names::kUpdaterVersionPath, names::kUpdaterDownloadPath}));
  EXPECT_EQ(fileBytes(f.updater()), program);
  EXPECT_FALSE(QFile::exists(f.updaterUpdate()));
  EXPECT_TRUE(QFileInfo(f.updater()).isExecutable());
  EXPECT_TRUE(f.starter.started.isEmpty());  // the update starts it, once
}

TEST(UpdaterMaintenance, UpdaterAsNewAsTheServersStaysWithoutAWord) {
  EditorUpdateFixture f;
  f.server.setBody(names::kUpdaterVersionPath, "1.0");
  f.installUpdater("1.0.0.0");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());

  EXPECT_EQ(f.log.mid(3), (QStringList{"10", "10"}));
  EXPECT_TRUE(f.dialogs.messages.isEmpty());
  EXPECT_EQ(f.server.requestedPaths, QStringList{names::kUpdaterVersionPath});
  EXPECT_EQ(fileBytes(f.updater()), versionRecordFile("1.0.0.0"));
}

TEST(UpdaterMaintenance, MissingUpdaterIsDownloadedWithoutAVersionCheck) {
  EditorUpdateFixture f;
  const QByteArray program = recordingProgramBytes();
  f.server.setBody(names::kUpdaterVersionPath, "1.1");
  f.server.setBody(names::kUpdaterDownloadPath, program);

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());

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
  const Case cases[] = {
      {"updater without a version record", Route{200, "OK", "1.1"}, "\x7f" "ELF no record",
       {"'6553565535' is not a valid integer value"}},
      {"version file missing", Route{404, "Not Found", "gone"}, versionRecordFile("1.0.0.0"),
       {"Error: Not Found", "'' is not a valid integer value"}},
      {"version with words", Route{200, "OK", "version 1.1"}, versionRecordFile("1.0.0.0"),
       {"'version 11' is not a valid integer value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorUpdateFixture f;
    f.server.setRoute(names::kUpdaterVersionPath, c.versionRoute);
    f.server.setBody(names::kUpdaterDownloadPath, recordingProgramBytes());
    writeFile(f.updater(), c.installed);

    EXPECT_FALSE(f.formUpdateUpdater.checkUpdater());

    EXPECT_EQ(f.dialogs.messages, c.messages);
    EXPECT_EQ(fileBytes(f.updater()), c.installed);
    EXPECT_EQ(f.server.requestedPaths, QStringList{names::kUpdaterVersionPath});
  }
}

TEST(UpdaterMaintenance, FailedUpdaterDownloadKeepsTheInstalledOne) {
  EditorUpdateFixture f;
  f.server.setBody(names::kUpdaterVersionPath, "1.1");
  f.server.setRoute(names::kUpdaterDownloadPath, Route{200, "OK", "<html>not a program</html>"});
  f.installUpdater("1.0.0.0");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());  // the update goes on with the old one

  EXPECT_EQ(f.dialogs.messages,
            QStringList{"Download failed: the file received is not a program for this system"});
  EXPECT_EQ(fileBytes(f.updater()), versionRecordFile("1.0.0.0"));
  EXPECT_FALSE(QFile::exists(f.updaterUpdate()));
}

TEST(UpdaterMaintenance, ServerDownStopsTheCheckWithTheClientsMessage) {
  const ServerSettings closed = TlsTestServer::closedPortSettings();
  EditorUpdateFixture f(&closed);
  f.installUpdater("1.0.0.0");

  EXPECT_FALSE(f.formUpdateUpdater.checkUpdater());

  ASSERT_EQ(f.dialogs.messages.size(), 1);
  EXPECT_TRUE(f.dialogs.messages[0].contains("refused", Qt::CaseInsensitive));
  EXPECT_TRUE(f.log.isEmpty());
}
