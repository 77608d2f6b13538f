/*
 * Tests the editor's update check and its "update now" path against the local HTTPS test server.
 * Each test builds a fresh EditorUpdateFixture, sets routes for the version text, updater download
 * and signature, then runs the start-up check, updateNow or a notice button. ScriptedDialogs
 * records the messages and questions shown and gives the scripted answer, and RecordingStarter
 * records started programs and returns its set result. Results are checked through the server's
 * requested paths, the menu text, the dialog records, files in the temporary folders and counts of
 * the checkEnded, menuChanged and closeEditor signals.
 */
#include "editor/update_check.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "files/stale_temporaries.h"
#include "update_fixture.h"

namespace {
// The exact question asked before an update; tests compare it with the recorded questions.
const QString kQuestion =
    "This action will update the Marrowen Editor to the latest version. Do you want to continue?";

// Runs the start-up check and waits for its end; the check itself returns at once.
void runCheck(UpdateCheck& check) {
  // The spy is made before the call so the signal cannot be missed; a count of zero right after
  // the call shows the check ends later, and wait runs the event loop in which the server answers.
  QSignalSpy ended(&check, &UpdateCheck::checkEnded);
  check.checkNewestVersion();
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(ended.wait(30000));
}
}  // namespace

TEST(WebVersionCheck, ServerVersionAgainstLocalVersion) {
  struct Case {
    const char* local;
    Route reply;
    QString menuText;
    bool updateNow;
    QStringList messages;
  };
  // The menu's starting text, which a failed check leaves unchanged.
  const QString design = "New version available:";
  // The cases expect versions to be compared by number, part by part: 1.10 is newer than 1.5,
  // while 1.4.9 and 1.5.0 are not. A trailing newline, an empty body or an empty local version is
  // reported as a bad integer, and a 404 gives the reason and then that same message.
  const Case cases[] = {
      {"1.5", Route{200, "OK", "1.6"}, "New version available: 1.6", true, {}},
      {"1.5", Route{200, "OK", "1.5"}, "No update available", false, {}},
      {"1.5", Route{200, "OK", "1.10"}, "New version available: 1.10", true, {}},
      {"1.15", Route{200, "OK", "2.0"}, "New version available: 2.0", true, {}},
      {"1.5", Route{200, "OK", "0.16"}, "No update available", false, {}},
      {"1.5", Route{200, "OK", "1.4.9"}, "No update available", false, {}},
      {"1.5", Route{200, "OK", "1.5.0"}, "No update available", false, {}},
      {"1.5", Route{404, "Not Found", "gone"}, design, false,
       {"Error: Not Found", "'' is not a valid integer value"}},
      {"1.5", Route{200, "OK", "1.6\n"}, design, false, {"'1.6\n' is not a valid integer value"}},
      {"1.5", Route{200, "OK", ""}, design, false, {"'' is not a valid integer value"}},
      {"", Route{200, "OK", "1.6"}, design, false, {"'' is not a valid integer value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.local) + " vs " + c.reply.body.toStdString());
    // A fresh fixture per case, so no routes, records or files carry over.
    EditorUpdateFixture f;
    f.server.setRoute(names::kEditorVersionPath, c.reply);
    f.check.editorVersion = c.local;

    runCheck(f.check);

    // Exactly one request per check, to the editor version path.
    EXPECT_EQ(f.server.requestedPaths, QStringList{names::kEditorVersionPath});
    EXPECT_EQ(f.check.newAppVersionText(), c.menuText);
    EXPECT_EQ(f.check.updateNowEnabled(), c.updateNow);
    EXPECT_EQ(f.dialogs.messages, c.messages);
  }
}

TEST(WebVersionCheck, NoticeIsShownForANewerVersionOnlyWhenWanted) {
  for (const bool wanted : {true, false}) {
    EditorUpdateFixture f;
    NewVersionWindow notice(f.dialogs, [](const QString&) {});
    f.attach(notice);
    f.check.setShowUpdateMessage(wanted);
    f.server.setBody(names::kEditorVersionPath, "1.6");
    f.check.editorVersion = "1.5";

    runCheck(f.check);

    EXPECT_EQ(notice.isVisible(), wanted);
    // Shown or not, the notice never blocks as a modal window.
    EXPECT_FALSE(notice.isModal());
  }
}

TEST(WebVersionCheck, ServerDownShowsTheClientsMessageAndKeepsTheMenu) {
  const ServerSettings closed = TlsTestServer::closedPortSettings();
  EditorUpdateFixture f(&closed);
  QSignalSpy changed(&f.check, &UpdateCheck::menuChanged);
  runCheck(f.check);
  ASSERT_EQ(f.dialogs.messages.size(), 1);
  // The connection error is passed on in the client's words, so only "refused" is checked.
  EXPECT_TRUE(f.dialogs.messages[0].contains("refused", Qt::CaseInsensitive));
  EXPECT_EQ(f.check.newAppVersionText(), "New version available:");
  EXPECT_EQ(changed.count(), 0);
}

TEST(WebVersionCheck, AnswersThatAreTooLongOrTooSlowEndTheCheckWithAMessage) {
  struct Case {
    const char* name;
    Route route;
    QString message;
  };
  // Three bytes at 700 ms each take over 2 s, beyond the 1000 ms text deadline set below; the
  // 65-byte case is just over the 64-byte limit.
  Route silent;
  silent.silent = true;
  Route trickle{200, "OK", "1.6"};
  trickle.trickleMs = 700;
  const Case cases[] = {
      {"65 bytes", Route{200, "OK", QByteArray(65, '1')}, "the server's answer is larger than 64 bytes"},
      {"never answers", silent, "the server did not answer in time"},
      {"trickles", trickle, "the server did not answer in time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's server settings with a shorter deadline for the text answer.
    ServerSettings quick;
    EditorUpdateFixture f;
    quick = f.server.settings();
    quick.textDeadlineMs = 1000;
    f.check.setServer(quick);
    f.server.setRoute(names::kEditorVersionPath, c.route);
    f.check.editorVersion = "1.5";
    QSignalSpy changed(&f.check, &UpdateCheck::menuChanged);

    runCheck(f.check);

    EXPECT_EQ(f.dialogs.messages, QStringList{c.message});
    EXPECT_EQ(f.check.newAppVersionText(), "New version available:");
    EXPECT_EQ(changed.count(), 0);
  }
}

// Empty settings mean no server: start() leaves the timer stopped, the check makes no request and
// shows nothing, and menuChanged fires once for the "not set up" text.
TEST(WebVersionCheck, WithoutAServerNothingRunsAndNothingIsShown) {
  EditorUpdateFixture f;
  f.check.setServer(ServerSettings{});
  QSignalSpy changed(&f.check, &UpdateCheck::menuChanged);

  f.check.start();
  f.check.checkNewestVersion();

  EXPECT_FALSE(f.check.TimerCheckWebVersion->isActive());
  EXPECT_EQ(f.check.newAppVersionText(), "The update check is not set up");
  EXPECT_FALSE(f.check.updateNowEnabled());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(f.dialogs.messages.isEmpty());
  EXPECT_TRUE(f.server.requestedPaths.isEmpty());
}

TEST(WebVersionCheck, EditorVersionIsMajorAndMinorOfTheFileVersion) {
  EXPECT_EQ(editorVersionText(), "1.5");
}

TEST(UpdateNow, YesStartsTheUpdaterInTheEditorsFolderAndClosesTheEditor) {
  EditorUpdateFixture f;
  f.server.setBody(names::kUpdaterVersionPath, "1.0");
  f.installUpdater("1.0.0.0");
  QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);

  f.check.updateNow();

  EXPECT_EQ(f.dialogs.questions, QStringList{kQuestion});
  ASSERT_EQ(f.starter.started.size(), 1);
  // The updater is started from the editor's folder, with the downloaded update file in the user's
  // temporary folder and the editor's path as its arguments.
  EXPECT_EQ(f.starter.started[0],
            (StartedProgram{f.updater(),
                            {QDir(f.temp.path()).filePath(names::kEditorUpdate), f.editor()},
                            f.folder.path(),
                            true}));
  EXPECT_TRUE(f.dialogs.messages.isEmpty());
  EXPECT_EQ(closed.count(), 1);
}

TEST(UpdateNow, BuildWithoutAKeyOrServerSaysUpdatesAreNotSetUp) {
  for (const bool withServer : {true, false}) {
    EditorUpdateFixture f;
    // One pass has a server but no key, the other a key but no server; both count as updates not
    // set up.
    ServerSettings s = withServer ? f.server.settings() : ServerSettings{};
    if (!withServer) s.publicKey = trustedTestKey().publicKeyLine;
    f.check.setServer(s);
    f.installUpdater("1.0.0.0");
    NewVersionWindow notice(f.dialogs, [](const QString&) {});
    f.attach(notice);
    QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);

    f.check.updateNow();
    QTest::mouseClick(notice.findChild<QPushButton*>("launchUpdateButton"), Qt::LeftButton);

    // One message from updateNow and one from the notice button, with no question, request or
    // start.
    EXPECT_EQ(f.dialogs.messages, QStringList(2, "Updates are not set up for this build."));
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    EXPECT_TRUE(f.starter.started.isEmpty());
    EXPECT_TRUE(f.server.requestedPaths.isEmpty());
    EXPECT_EQ(closed.count(), 0);
  }
}

TEST(UpdateNow, RefusedElevationIsShownAndTheEditorKeepsRunning) {
  EditorUpdateFixture f;
  f.server.setBody(names::kUpdaterVersionPath, "1.0");
  f.installUpdater("1.0.0.0");
  f.starter.result = {false, "The update cannot be installed: the program folder belongs to another user"};
  QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);

  f.check.updateNow();

  // The starter's refusal text is shown, followed by a note that the editor stays open.
  EXPECT_EQ(f.dialogs.messages, QStringList{f.starter.result.refusal + " The editor stays open."});
  EXPECT_EQ(closed.count(), 0);
}

TEST(UpdateNow, NoStartsNothingAndKeepsTheEditor) {
  EditorUpdateFixture f;
  f.dialogs.answer = false;
  f.installUpdater("1.0.0.0");
  QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);

  f.check.updateNow();

  EXPECT_TRUE(f.starter.started.isEmpty());
  // Answering No makes no request at all, so updateNow asks its question before any check of the
  // updater.
  EXPECT_TRUE(f.server.requestedPaths.isEmpty());
  EXPECT_EQ(closed.count(), 0);
}

TEST(UpdateNow, UpdaterThatDoesNotStartIsReportedAndTheEditorStaysOpen) {
  const QString noPkexec =
      "The updater was not started: the program folder /opt/m belongs to the system, and /usr/bin/pkexec, which "
      "asks for the administrator's password, could not be run. Install it (the polkit package) or update the "
      "editor as administrator.";
  struct Case {
    StartResult result;
    QString message;
  };
  const Case cases[] = {
      {{false, {}}, "Failed to launch updater. Please run as administrator. The editor stays open."},
      {{false, noPkexec}, noPkexec + " The editor stays open."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    EditorUpdateFixture f;
    f.server.setBody(names::kUpdaterVersionPath, "1.0");
    f.installUpdater("1.0.0.0");
    f.starter.result = c.result;
    QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);

    f.check.updateNow();

    EXPECT_EQ(f.starter.started.size(), 1);
    EXPECT_EQ(f.dialogs.messages, QStringList{c.message});
    EXPECT_EQ(closed.count(), 0);
  }
}

TEST(UpdateNow, FailedUpdaterCheckStartsNothingAndKeepsTheEditor) {
  EditorUpdateFixture f;
  f.server.setRoute(names::kUpdaterVersionPath, Route{404, "Not Found", ""});
  f.installUpdater("1.0.0.0");
  QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);

  f.check.updateNow();

  // The updater version check fails with the same two messages as the start-up check's 404 case.
  EXPECT_EQ(f.dialogs.messages, (QStringList{"Error: Not Found", "'' is not a valid integer value"}));
  EXPECT_TRUE(f.starter.started.isEmpty());
  EXPECT_EQ(closed.count(), 0);
}

TEST(NewVersionNotice, UpdateNowButtonChecksTheUpdaterBeforeAndAfterTheQuestion) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    EditorUpdateFixture f;
    NewVersionWindow notice(f.dialogs, [](const QString&) {});
    f.attach(notice);
    f.dialogs.answer = yes;
    f.server.setBody(names::kUpdaterVersionPath, "1.1");
    f.serveUpdater(recordingProgramBytes(), "1.1");
    f.installUpdater("1.0.0.0");
    QSignalSpy closed(&f.check, &UpdateCheck::closeEditor);
    notice.show();

    QTest::mouseClick(notice.findChild<QPushButton*>("launchUpdateButton"), Qt::LeftButton);

    // The first check installs the new updater; the second finds it current.
    EXPECT_EQ(f.server.requestedPaths.count(names::kUpdaterDownloadPath), 1);
    EXPECT_EQ(f.server.requestedPaths.count(names::kUpdaterDownloadPath + ".minisig"), 1);
    EXPECT_EQ(fileBytes(f.updater()), recordingProgramBytes());
    // With Yes, the version is checked a second time after the question; with No, only the first
    // check is made.
    EXPECT_EQ(f.server.requestedPaths.count(names::kUpdaterVersionPath), yes ? 2 : 1);
    EXPECT_EQ(f.starter.started.size(), yes ? 1 : 0);
    EXPECT_EQ(closed.count(), yes ? 1 : 0);
  }
}

TEST(NewVersionNotice, DontShowAgainWritesNoOnlyIntoAnExistingFile) {
  struct Case {
    const char* name;
    bool fileExists;
    int clicks;  // 1: checked, 2: checked then unchecked
    QByteArray before, after;
  };
  // Checking the box writes "NO" only into a file that already exists; a missing file is not
  // created, and unchecking writes nothing back.
  const Case cases[] = {
      {"file missing", false, 1, "", ""},
      {"checked", true, 1, "YES", "NO"},
      {"unchecked again writes nothing", true, 2, "YES", "YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir settings;
    const QString file = settings.filePath("ShowMessageVersionAtStartup.txt");
    ScriptedDialogs dialogs;
    NewVersionWindow notice(dialogs, [](const QString&) {});
    notice.setSettingsFolder(settings.path());
    notice.show();
    auto* box = notice.findChild<QCheckBox*>("dontShowAgainBox");
    ASSERT_NE(box, nullptr);

    if (c.fileExists) writeFile(file, c.before);
    QTest::mouseClick(box, Qt::LeftButton);
    if (c.clicks == 2) {
      // The file is reset to "YES" before unchecking, so a "YES" afterwards shows the second click
      // wrote nothing.
      writeFile(file, c.before);
      QTest::mouseClick(box, Qt::LeftButton);
    }

    EXPECT_EQ(QFile::exists(file), c.fileExists);
    if (c.fileExists) {
      EXPECT_EQ(fileBytes(file), c.after);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
  }
}

// A download killed midway leaves its temporary beside the programs; the next check
// removes such leftovers of the two downloads, and nothing else.
TEST(WebVersionCheck, RemovesDownloadsThatAKilledProgramLeft) {
  EditorUpdateFixture f;
  f.server.setRoute(names::kEditorVersionPath, Route{200, "OK", "1.5"});
  f.check.editorVersion = "1.5";
  // Two old temporaries of the two downloads should go; a fresh one and an old file under another
  // prefix should stay.
  const QString stale = f.folder.filePath(".Marrowen_Editor_Update.k1LLedMidway");
  const QString staleUpdater = f.folder.filePath(".Marrowen_Win_Updater.0123456789ab");
  const QString fresh = f.folder.filePath(".Marrowen_Editor_Update.stillWriting");
  const QString other = f.folder.filePath(".Marrowen_Editor.k1LLedMidway");
  for (const QString& path : {stale, staleUpdater, fresh, other}) writeFile(path, QByteArray(4096, 'x'));
  // Sixty seconds past kStaleTemporarySeconds, so these files are surely past the limit.
  const QDateTime old = QDateTime::currentDateTime().addSecs(-kStaleTemporarySeconds - 60);
  for (const QString& path : {stale, staleUpdater, other}) {
    QFile file(path);
    // The file must be open before its modification time can be set.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
  }

  runCheck(f.check);

  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_FALSE(QFile::exists(staleUpdater));
  EXPECT_TRUE(QFile::exists(fresh));
  EXPECT_TRUE(QFile::exists(other));
  // Equal versions mean no update, so the removal runs even when nothing is downloaded.
  EXPECT_EQ(f.check.newAppVersionText(), "No update available");
}
