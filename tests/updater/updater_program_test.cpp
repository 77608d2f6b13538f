#include "updater/updater_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "fakes.h"
#include "tls_test_server.h"
#include "webupdate/program_names.h"

namespace {

struct UpdaterRun {
  QTemporaryDir folder;
  TlsTestServer server;
  QStringList messages;
  RecordingStarter starter;
  std::unique_ptr<UpdaterWindow> form;

  UpdaterRun() {
    form = std::make_unique<UpdaterWindow>(folder.path(), server.settings(),
                                       [this](const QString& m) { messages << m; }, starter);
  }
  QString editor() const { return folder.filePath(names::kEditor); }
  QString update() const { return folder.filePath(names::kEditorUpdate); }
};

}  // namespace

TEST(UpdaterProgram, GoodDownloadReplacesTheEditorAndStartsIt) {
  UpdaterRun run;
  const QByteArray program = recordingProgramBytes();
  ASSERT_FALSE(program.isEmpty());
  run.server.setBody(names::kEditorDownloadPath, program);
  writeFile(run.editor(), "the old editor");
  QSignalSpy finished(run.form.get(), &UpdaterWindow::finished);

  run.form->formCreate();

  EXPECT_EQ(run.server.requestedPaths, QStringList{names::kEditorDownloadPath});
  EXPECT_EQ(run.messages, QStringList{"Update downloaded! Click OK to install."});
  EXPECT_EQ(fileBytes(run.editor()), program);
  EXPECT_FALSE(QFile::exists(run.update()));
  ASSERT_EQ(run.starter.started.size(), 1);
  EXPECT_EQ(run.starter.started[0], (StartedProgram{run.editor(), {}, run.folder.path(), false}));
  EXPECT_EQ(finished.count(), 1);

  // What was installed is the served program and it runs.
  QProcess installed;
  installed.start(run.starter.started[0].program, run.starter.started[0].arguments);
  ASSERT_TRUE(installed.waitForFinished(30000));
  EXPECT_EQ(installed.exitCode(), 0);
  EXPECT_TRUE(installed.readAllStandardOutput().startsWith("recording program ran"));
}

TEST(UpdaterProgram, BadDownloadsLeaveTheInstalledEditorByteForByte) {
  const QByteArray program = recordingProgramBytes();
  struct Case {
    const char* name;
    Route route;
    QString message;  // empty: only the prefix is fixed
  };
  const Case cases[] = {
      {"not found", Route{404, "Not Found", "<html>gone</html>"}, "Download failed: Not Found"},
      {"server error", Route{500, "Internal Server Error", program}, "Download failed: Internal Server Error"},
      {"cut short", Route{200, "OK", program.left(program.size() / 2), program.size()}, ""},
      {"empty", Route{200, "OK", ""}, "Download failed: the server sent an empty file"},
      {"not a program", Route{200, "OK", "<html>maintenance</html>"},
       "Download failed: the file received is not a program for this system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdaterRun run;
    run.server.setRoute(names::kEditorDownloadPath, c.route);
    writeFile(run.editor(), "the old editor");
    QSignalSpy finished(run.form.get(), &UpdaterWindow::finished);

    run.form->formCreate();

    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages[0].startsWith("Download failed: ")) << run.messages[0].toStdString();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(run.messages[0], c.message);
    }
    EXPECT_EQ(fileBytes(run.editor()), "the old editor");
    EXPECT_FALSE(QFile::exists(run.update()));
    EXPECT_TRUE(run.starter.started.isEmpty());
    EXPECT_EQ(finished.count(), 0);  // the window stays open
  }
}

TEST(UpdaterProgram, MissingEditorIsReportedAndStillInstalled) {
  UpdaterRun run;
  const QByteArray program = recordingProgramBytes();
  run.server.setBody(names::kEditorDownloadPath, program);

  run.form->formCreate();

  EXPECT_EQ(run.messages, (QStringList{"Update downloaded! Click OK to install.", "File not found"}));
  EXPECT_EQ(fileBytes(run.editor()), program);
  ASSERT_EQ(run.starter.started.size(), 1);
  EXPECT_EQ(run.starter.started[0].program, run.editor());
}

TEST(UpdaterProgram, SecondUpdaterDoesNotWorkWhileTheFirstHoldsTheFolder) {
  UpdaterRun run;
  run.server.setBody(names::kEditorDownloadPath, recordingProgramBytes());
  writeFile(run.editor(), "the old editor");
  QLockFile first(run.folder.filePath(names::kUpdaterLock));
  ASSERT_TRUE(first.tryLock(0));
  run.form->setLockWaitMs(0);
  QSignalSpy finished(run.form.get(), &UpdaterWindow::finished);

  run.form->formCreate();

  EXPECT_EQ(run.messages, QStringList{"Another update is already running."});
  EXPECT_TRUE(run.server.requestedPaths.isEmpty());
  EXPECT_EQ(fileBytes(run.editor()), "the old editor");
  EXPECT_TRUE(run.starter.started.isEmpty());
  EXPECT_EQ(finished.count(), 1);

  // Once the first is done, the next one does the job.
  first.unlock();
  run.messages.clear();
  run.form->formCreate();
  EXPECT_EQ(run.messages, QStringList{"Update downloaded! Click OK to install."});
  EXPECT_EQ(run.starter.started.size(), 1);
}

TEST(UpdaterProgram, EditorThatCannotBeReplacedStaysAndTheFailureIsShown) {
  UpdaterRun run;
  run.server.setBody(names::kEditorDownloadPath, recordingProgramBytes());
  // A folder under the editor's name cannot be renamed over.
  ASSERT_TRUE(QDir(run.folder.path()).mkpath(names::kEditor + "/inside"));

  run.form->formCreate();

  ASSERT_EQ(run.messages.size(), 2);
  EXPECT_EQ(run.messages[0], "Update downloaded! Click OK to install.");
  EXPECT_TRUE(run.messages[1].startsWith("Install failed: ")) << run.messages[1].toStdString();
  EXPECT_TRUE(QFileInfo(run.editor() + "/inside").isDir());
  EXPECT_EQ(fileBytes(run.update()), recordingProgramBytes());  // kept beside it
  EXPECT_TRUE(run.starter.started.isEmpty());  // a folder is no program to start
}
