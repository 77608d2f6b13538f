/*
 * Drives UpdaterWindow::runUpdate against a local TLS test server to check the whole update of the
 * editor program. The window fetches the .minisig signature first and then the editor's download.
 * It checks them against the public key in its ServerSettings and the installed editor's version
 * record, and only then replaces the editor, asks the starter to run it and emits finished.
 * Refusals show one "Download failed: " message and leave every file and the window as they were.
 * Other cases cover links and a directory at fixed names, a missing key, a missing editor, a
 * refused start and a held lock file.
 */
#include "updater/updater_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

#include "fakes.h"
#include "test_signer.h"
#include "tls_test_server.h"
#include "webupdate/program_names.h"

namespace {

// The signature sits beside the download, under the same path plus .minisig.
const QString kSignature = names::kEditorDownloadPath + ".minisig";
// Installed programs are version records; refused runs must leave exactly these bytes.
const QByteArray kInstalledEditor = versionRecordFile("1.5.0.0");
const QByteArray kInstalledUpdater = versionRecordFile("1.0.0.0");

QString editorComment(const char* version) { return QStringLiteral("file:Marrowen_Editor_Update version:") + version; }

// One run of the updater in a fresh temporary folder: the form reports to messages and starts
// programs only through starter, which records them.
struct UpdaterRun {
  QTemporaryDir folder;
  TlsTestServer server;
  QStringList messages;
  RecordingStarter starter;
  std::unique_ptr<UpdaterWindow> form;

  // adjust runs after the trusted key is set, so a case can still clear the key or shorten the
  // deadlines before the window is built.
  explicit UpdaterRun(const std::function<void(ServerSettings&)>& adjust = {}) {
    ServerSettings s = server.settings();
    s.publicKey = trustedTestKey().publicKeyLine;
    if (adjust) adjust(s);
    form = std::make_unique<UpdaterWindow>(folder.path(), s, [this](const QString& m) { messages << m; }, starter);
    writeFile(editor(), kInstalledEditor);
    writeFile(folder.filePath(names::kUpdater), kInstalledUpdater);
  }
  QString editor() const { return folder.filePath(names::kEditor); }
  void serveSigned(const QByteArray& program, const QString& comment, const TestKey& key = trustedTestKey()) {
    server.setBody(names::kEditorDownloadPath, program);
    server.setBody(kSignature, signWith(key, program, comment));
  }
  // Every file in the folder, hidden ones too.
  QStringList files() const {
    // Directories and system entries are listed as well, so a stray folder or a leftover download
    // would show up.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                                         QDir::Name);
  }
};

}  // namespace

TEST(UpdaterProgram, CorrectlySignedNewerUpdateReplacesTheEditorAndStartsIt) {
  UpdaterRun run;
  const QByteArray program = recordingProgramBytes();
  ASSERT_FALSE(program.isEmpty());
  run.serveSigned(program, editorComment("1.6"));
  QSignalSpy finished(run.form.get(), &UpdaterWindow::finished);

  run.form->runUpdate();

  EXPECT_EQ(run.server.requestedPaths, (QStringList{kSignature, names::kEditorDownloadPath}));
  EXPECT_EQ(run.messages, QStringList{"Update downloaded! Click OK to install."});
  EXPECT_EQ(fileBytes(run.editor()), program);
  // The mask keeps the owner, group and other bits and drops Qt's user bits; 0x7055 is read, write
  // and execute for the owner and read and execute for group and others.
  EXPECT_EQ(QFile::permissions(run.editor()) & 0x7077, QFileDevice::Permissions(0x7055));
  EXPECT_EQ(run.files(), (QStringList{names::kEditor, names::kUpdater}));
  ASSERT_EQ(run.starter.started.size(), 1);
  // Exactly one start: the installed editor, with no arguments and the folder as its working
  // directory.
  EXPECT_EQ(run.starter.started[0], (StartedProgram{run.editor(), {}, run.folder.path(), false}));
  EXPECT_EQ(finished.count(), 1);

  // What was installed is the served program and it runs.
  QProcess installed;
  // The installed file is actually run, with up to 30 seconds to finish.
  installed.start(run.starter.started[0].program, run.starter.started[0].arguments);
  ASSERT_TRUE(installed.waitForFinished(30000));
  EXPECT_EQ(installed.exitCode(), 0);
  EXPECT_TRUE(installed.readAllStandardOutput().startsWith("recording program ran"));
}

TEST(UpdaterProgram, RefusedDownloadsLeaveEveryProgramByteForByteAndTellTheUser) {
  const QByteArray program = recordingProgramBytes();
  const QByteArray signature = signWith(trustedTestKey(), program, editorComment("1.6"));
  // A second host serves the program, and the end of the test checks it was never asked, so a
  // redirect off the update server is not followed.
  TlsTestServer otherHost;
  otherHost.setBody("/elsewhere", program);
  struct Case {
    const char* name;
    std::function<void(UpdaterRun&)> serve;
    QString message;  // empty: only the prefix "Download failed: " is fixed
    std::function<void(ServerSettings&)> adjust = {};
  };
  // Short deadlines, and a minimum rate of 1 << 30, that is 1073741824 bytes per second, which a
  // trickling or silent server cannot meet.
  const auto fast = [](ServerSettings& s) {
    s.textDeadlineMs = 1500;
    s.programDeadlineMs = 1500;
    s.programMinBytesPerSecond = 1 << 30;
  };
  const Case cases[] = {
      {"unsigned", [&](UpdaterRun& r) { r.server.setBody(names::kEditorDownloadPath, program); },
       "Download failed: the signature could not be fetched: Not Found"},
      {"signed with another key", [&](UpdaterRun& r) { r.serveSigned(program, editorComment("1.6"), untrustedTestKey()); },
       "Download failed: the signature was made with another key"},
      {"signature of another file",
       [&](UpdaterRun& r) { r.serveSigned(program, "file:Marrowen_Win_Updater version:1.6"); },
       "Download failed: the signature is for another file (Marrowen_Win_Updater)"},
      {"older version", [&](UpdaterRun& r) { r.serveSigned(program, editorComment("1.4")); },
       "Download failed: version 1.4 is not newer than the installed 1.5"},
      {"equal version", [&](UpdaterRun& r) { r.serveSigned(program, editorComment("1.5")); },
       "Download failed: version 1.5 is not newer than the installed 1.5"},
      // Older by their parts, though more digits once the points are gone.
      {"0.16 under 1.5", [&](UpdaterRun& r) { r.serveSigned(program, editorComment("0.16")); },
       "Download failed: version 0.16 is not newer than the installed 1.5"},
      {"1.4.9 under 1.5", [&](UpdaterRun& r) { r.serveSigned(program, editorComment("1.4.9")); },
       "Download failed: version 1.4.9 is not newer than the installed 1.5"},
      {"other bytes under a good signature",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         // Four header bytes and 16956 filler bytes make a 16960-byte file that the good signature
         // does not cover.
         r.server.setBody(names::kEditorDownloadPath, QByteArray("\x7f" "ELF") + QByteArray(16956, 'x'));
       },
       "Download failed: the signature does not match the file"},
      {"cut short without Content-Length, clean close",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         // Two fifths of the program, e.g. 4000 of 10000 bytes; with no Content-Length and a clean
         // close, the short body reaches the signature check and fails there.
         Route cut{200, "OK", program.left(program.size() * 2 / 5)};
         cut.sendLength = false;
         r.server.setRoute(names::kEditorDownloadPath, cut);
       },
       "Download failed: the signature does not match the file"},
      {"cut short without Content-Length, no TLS close",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         Route cut{200, "OK", program.left(program.size() * 2 / 5)};
         cut.sendLength = false;
         // The connection is aborted after the body instead of closed, so the message is left open
         // and only the prefix is checked.
         cut.abortAfterBody = true;
         r.server.setRoute(names::kEditorDownloadPath, cut);
       },
       ""},
      {"cut short with Content-Length",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         // The fourth field declares the full program size while only 1000 bytes are sent.
         r.server.setRoute(names::kEditorDownloadPath, Route{200, "OK", program.left(1000), program.size()});
       },
       ""},
      {"302 to another host",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         Route redirect{302, "Found", ""};
         // An absolute Location on another host; otherHost must never be asked for it.
         redirect.location = (otherHost.baseUrl("localhost") + "/elsewhere").toUtf8();
         r.server.setRoute(names::kEditorDownloadPath, redirect);
       },
       ""},
      {"302 to another file of the server",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         r.server.setBody("/download/update/other", versionRecordFile("9.9.0.0"));
         Route redirect{302, "Found", ""};
         redirect.location = "/download/update/other";
         // A redirect within the same server is followed, and the other file's bytes are then
         // refused by the signature.
         r.server.setRoute(names::kEditorDownloadPath, redirect);
       },
       "Download failed: the signature does not match the file"},
      {"larger than a program may be",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         // The declared length is one byte over kMaxProgramSize, which the expected message shows
         // as 67108864 bytes.
         r.server.setRoute(names::kEditorDownloadPath, Route{200, "OK", program, kMaxProgramSize + 1});
       },
       "Download failed: the server's answer is larger than 67108864 bytes"},
      {"not found", [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         // Only the status text of a 404 is shown, not the page body.
         r.server.setRoute(names::kEditorDownloadPath, Route{404, "Not Found", "<html>gone</html>"});
       },
       "Download failed: Not Found"},
      {"empty", [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         r.server.setBody(names::kEditorDownloadPath, "");
       },
       "Download failed: the server sent an empty file"},
      {"program trickles",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         Route slow{200, "OK", program.left(4000), program.size()};
         // 4000 bytes of a larger declared size, sent with trickleMs set, under this case's fast
         // settings.
         slow.trickleMs = 20;
         r.server.setRoute(names::kEditorDownloadPath, slow);
       },
       "Download failed: the server did not answer in time", fast},
      {"program never answers",
       [&](UpdaterRun& r) {
         r.server.setBody(kSignature, signature);
         // A silent route sends no answer, so only the deadline ends the wait.
         Route silent;
         silent.silent = true;
         r.server.setRoute(names::kEditorDownloadPath, silent);
       },
       "Download failed: the server did not answer in time", fast},
      {"signature never answers",
       [&](UpdaterRun& r) {
         // When the signature times out, the reason is wrapped in "the signature could not be
         // fetched: ".
         Route silent;
         silent.silent = true;
         r.server.setRoute(kSignature, silent);
       },
       "Download failed: the signature could not be fetched: the server did not answer in time", fast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder, server and window with its own settings.
    UpdaterRun run(c.adjust);
    c.serve(run);
    QSignalSpy finished(run.form.get(), &UpdaterWindow::finished);

    run.form->runUpdate();

    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages[0].startsWith("Download failed: ")) << run.messages[0].toStdString();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(run.messages[0], c.message);
    }
    EXPECT_EQ(fileBytes(run.editor()), kInstalledEditor);
    EXPECT_EQ(fileBytes(run.folder.filePath(names::kUpdater)), kInstalledUpdater);
    // No temporary download may remain next to the two programs.
    EXPECT_EQ(run.files(), (QStringList{names::kEditor, names::kUpdater}));
    EXPECT_TRUE(run.starter.started.isEmpty());
    EXPECT_EQ(finished.count(), 0);  // the window stays open
  }
  EXPECT_TRUE(otherHost.requestedPaths.isEmpty());
}

TEST(UpdaterProgram, LinksAtTheFixedNamesAreNeverFollowed) {
  QTemporaryDir elsewhere;
  const QString victim = elsewhere.filePath("victim");
  writeFile(victim, kInstalledEditor);
  // Owner read and write only, so a permission change made through a link would show in the final
  // check.
  ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QByteArray program = recordingProgramBytes();

  {
    SCOPED_TRACE("a link at the download name");
    UpdaterRun run;
    run.serveSigned(program, editorComment("1.6"));
    // The update still installs while the link stays in place and the victim keeps its bytes, so
    // the download never wrote through it.
    ASSERT_TRUE(QFile::link(victim, run.folder.filePath(names::kEditorUpdate)));
    run.form->runUpdate();
    EXPECT_EQ(fileBytes(run.editor()), program);
    EXPECT_EQ(QFileInfo(run.folder.filePath(names::kEditorUpdate)).symLinkTarget(), victim);
  }
  {
    SCOPED_TRACE("a link at the editor's name");
    UpdaterRun run;
    run.serveSigned(program, editorComment("1.6"));
    QFile::remove(run.editor());
    // A link at the editor's name is not read through, so no version is found and nothing is
    // replaced or started.
    ASSERT_TRUE(QFile::link(victim, run.editor()));
    run.form->runUpdate();
    EXPECT_EQ(run.messages, QStringList{"Download failed: the version of the installed program cannot be read"});
    EXPECT_TRUE(QFileInfo(run.editor()).isSymLink());
    EXPECT_TRUE(run.starter.started.isEmpty());
  }
  EXPECT_EQ(fileBytes(victim), kInstalledEditor);
  EXPECT_EQ(QFile::permissions(victim) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(UpdaterProgram, BuildWithoutAKeyInstallsNothing) {
  // With no key, nothing is requested from the server, and the message is not a download failure.
  UpdaterRun run([](ServerSettings& s) { s.publicKey.clear(); });
  run.serveSigned(recordingProgramBytes(), editorComment("1.6"));

  run.form->runUpdate();

  EXPECT_EQ(run.messages, QStringList{"Updates are not set up for this build."});
  EXPECT_TRUE(run.server.requestedPaths.isEmpty());
  EXPECT_EQ(fileBytes(run.editor()), kInstalledEditor);
  EXPECT_TRUE(run.starter.started.isEmpty());
}

TEST(UpdaterProgram, MissingEditorIsReportedAndStillInstalled) {
  UpdaterRun run;
  QFile::remove(run.editor());
  const QByteArray program = recordingProgramBytes();
  // With no editor installed there is nothing to compare, so even version 1.0 is accepted; "File
  // not found" follows the success message, and the editor is still started.
  run.serveSigned(program, editorComment("1.0"));

  run.form->runUpdate();

  EXPECT_EQ(run.messages, (QStringList{"Update downloaded! Click OK to install.", "File not found"}));
  EXPECT_EQ(fileBytes(run.editor()), program);
  ASSERT_EQ(run.starter.started.size(), 1);
  EXPECT_EQ(run.starter.started[0].program, run.editor());
}

TEST(UpdaterProgram, EditorThatMayNotBeStartedIsInstalledAndTheUserIsTold) {
  UpdaterRun run;
  run.serveSigned(recordingProgramBytes(), editorComment("1.6"));
  // The starter refuses, and its reason is shown after the install has already happened.
  run.starter.result = {false, "Marrowen_Editor was not started"};

  run.form->runUpdate();

  EXPECT_EQ(run.messages, (QStringList{"Update downloaded! Click OK to install.", "Marrowen_Editor was not started"}));
  EXPECT_EQ(fileBytes(run.editor()), recordingProgramBytes());
}

TEST(UpdaterProgram, SecondUpdaterDoesNotWorkWhileTheFirstHoldsTheFolder) {
  UpdaterRun run;
  run.serveSigned(recordingProgramBytes(), editorComment("1.6"));
  // Another holder of the updater lock file, taken with no wait.
  QLockFile first(run.folder.filePath(names::kUpdaterLock));
  ASSERT_TRUE(first.tryLock(0));
  // The window gives up on the lock at once instead of waiting.
  run.form->setLockWaitMs(0);
  QSignalSpy finished(run.form.get(), &UpdaterWindow::finished);

  run.form->runUpdate();

  EXPECT_EQ(run.messages, QStringList{"Another update is already running."});
  EXPECT_TRUE(run.server.requestedPaths.isEmpty());
  EXPECT_EQ(fileBytes(run.editor()), kInstalledEditor);
  EXPECT_TRUE(run.starter.started.isEmpty());
  // Unlike a refused download, a busy folder closes the window.
  EXPECT_EQ(finished.count(), 1);

  // Once the first is done, the next one does the job.
  first.unlock();
  run.messages.clear();
  // The same window can run again once the lock is free.
  run.form->runUpdate();
  EXPECT_EQ(run.messages, QStringList{"Update downloaded! Click OK to install."});
  EXPECT_EQ(run.starter.started.size(), 1);
}

TEST(UpdaterProgram, SomethingOtherThanAProgramAtTheEditorsNameIsLeftAlone) {
  UpdaterRun run;
  run.serveSigned(recordingProgramBytes(), editorComment("1.6"));
  QFile::remove(run.editor());
  // A directory with content stands at the editor's name.
  ASSERT_TRUE(QDir(run.folder.path()).mkpath(names::kEditor + "/inside"));

  run.form->runUpdate();

  EXPECT_EQ(run.messages, QStringList{"Download failed: the version of the installed program cannot be read"});
  EXPECT_TRUE(QFileInfo(run.editor() + "/inside").isDir());
  EXPECT_EQ(run.files(), (QStringList{names::kEditor, names::kUpdater}));  // the download is removed
  EXPECT_TRUE(run.starter.started.isEmpty());
}
