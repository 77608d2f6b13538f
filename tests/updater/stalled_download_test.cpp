// A server that stalls or trickles never freezes a window: the wait is a progress dialog
// whose Cancel ends the transfer, and nothing of it is staged, installed or started.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/recording_dialogs.h"
#include "editor/update_check.h"
#include "editor/updater_maintenance.h"
#include "fakes.h"
#include "link/emulated_driver.h"
#include "test_signer.h"
#include "update_fixture.h"
#include "tls_test_server.h"
#include "updater/updater_window.h"
#include "webupdate/download_dialog.h"
#include "webupdate/program_names.h"

namespace {

// Nanoseconds this thread has spent runnable but waiting for a CPU (0 where the system
// does not say). On a busy machine that wait is the scheduler's, not the window's.
qint64 runQueueWaitNs() {
  QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stat.readAll().split(' ');
  return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

// A download that held the event loop would hold it for the whole stall; the limit leaves
// room for a loaded machine running the sanitizer build without letting such a hold pass.
constexpr int kStallMs = 1500;
constexpr int kAnsweringLimitMs = 400;

// What a player sees of the download dialog while the server stalls, and their Cancel.
// Once the stall has begun (`stalled` holds: the request reached the server, or bytes
// trickle in), a 10 ms timer ticks for `stallMs`; its largest gap, less the time the thread
// only waited for a CPU, is how long the event loop, and so every window, went without
// answering. Then Cancel is clicked.
class StallWatcher {
 public:
  StallWatcher(int stallMs, std::function<bool(DownloadDialog&)> stalled)
      : stallMs_(stallMs), stalled_(std::move(stalled)) {
    QObject::connect(&tick_, &QTimer::timeout, [this] { onTick(); });
    tick_.start(10);
  }

  qint64 largestGapMs = 0;
  qint64 largestWallGapMs = 0;  // with the waits for a CPU, for the failure message
  QString what, bytes;          // the dialog's texts just before Cancel
  bool clicked = false;
  QStringList filesAtCancel;  // of `folder`, when set
  QString folder;

 private:
  void onTick() {
    if (clicked) return;
    auto* dialog = qobject_cast<DownloadDialog*>(QApplication::activeModalWidget());
    const qint64 waitNs = runQueueWaitNs();
    if (stall_.isValid()) {
      const qint64 wallMs = sinceTick_.restart();
      largestWallGapMs = std::max(largestWallGapMs, wallMs);
      largestGapMs = std::max(largestGapMs, wallMs - (waitNs - lastWaitNs_) / 1000000);
    } else if (dialog && dialog->isVisible() && stalled_(*dialog)) {
      stall_.start();
      sinceTick_.start();
    }
    lastWaitNs_ = waitNs;
    if (!stall_.isValid() || stall_.elapsed() < stallMs_ || !dialog || !dialog->isVisible()) return;
    what = dialog->findChild<QLabel*>("downloadWhat")->text();
    bytes = dialog->findChild<QLabel*>("downloadBytes")->text();
    if (!folder.isEmpty()) filesAtCancel = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    clicked = true;
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancelDownload"), Qt::LeftButton);
  }

  int stallMs_;
  std::function<bool(DownloadDialog&)> stalled_;
  QTimer tick_;
  QElapsedTimer stall_, sinceTick_;
  qint64 lastWaitNs_ = 0;
};

Route silentRoute() {
  Route r;
  r.silent = true;
  return r;
}

// A body that comes one byte every 40 ms, its length announced.
Route trickleRoute(const QByteArray& body) {
  Route r{200, "OK", body};
  r.trickleMs = 40;
  return r;
}

bool someBytesCame(DownloadDialog& d) {
  return !d.findChild<QLabel*>("downloadBytes")->text().startsWith("0 bytes");
}

}  // namespace

TEST(StalledDownload, UpdateNowAgainstAStalledServerKeepsTheWindowAnsweringAndCancelEndsIt) {
  const QByteArray program = recordingProgramBytes();
  struct Case {
    const char* name;
    std::function<void(TlsTestServer&)> serve;
    QString what;
    QString stalledPath;  // the stall begins once this request reached the server; empty: with bytes
    bool staged;          // a staged download is in the folder while it runs
  };
  const Case cases[] = {
      {"the updater's version text never comes",
       [](TlsTestServer& s) { s.setRoute(names::kUpdaterVersionPath, silentRoute()); },
       "Asking the update server for the updater's version...", names::kUpdaterVersionPath, false},
      {"the signature never comes",
       [](TlsTestServer& s) {
         s.setBody(names::kUpdaterVersionPath, "1.1");
         s.setRoute(names::kUpdaterDownloadPath + ".minisig", silentRoute());
       },
       "Fetching the signature of Marrowen_Win_Updater...", names::kUpdaterDownloadPath + ".minisig", false},
      {"the updater trickles in",
       [&](TlsTestServer& s) {
         s.setBody(names::kUpdaterVersionPath, "1.1");
         s.setBody(names::kUpdaterDownloadPath + ".minisig",
                   signWith(trustedTestKey(), program, "file:Marrowen_Win_Updater version:1.1"));
         s.setRoute(names::kUpdaterDownloadPath, trickleRoute(program));
       },
       "Downloading Marrowen_Win_Updater...", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryHome home;
    QTemporaryDir folder;
    TlsTestServer server;
    server.setBody(names::kEditorVersionPath, "1.6");
    c.serve(server);
    const QByteArray installedUpdater = versionRecordFile("1.0.0.0");
    writeFile(folder.filePath(names::kUpdater), installedUpdater);

    marrowen::EmulatedFtDriver driver;
    RecordingDialogs dialogs;
    RecordingStarter starter;
    EditorOptions options;
    options.driver = &driver;
    options.dialogs = &dialogs;
    options.starter = &starter;
    options.webVersionCheck = false;
    EditorApp editor(options);
    ServerSettings settings = server.settings();
    settings.publicKey = trustedTestKey().publicKeyLine;
    // Only Cancel can end these transfers within the test.
    settings.textDeadlineMs = 120000;
    settings.inactivityTimeoutMs = 120000;
    editor.updateCheck().setServer(settings);
    editor.updateCheck().setPaths({folder.path(), folder.filePath(names::kEditor), QDir::tempPath()});
    editor.updaterMaintenanceWindow()->setServer(settings);
    editor.updaterMaintenanceWindow()->setProgramFolder(folder.path());
    editor.mainWindow()->show();
    QSignalSpy closed(&editor.updateCheck(), &UpdateCheck::closeEditor);

    // The start-up check, as the main window starts it, finds 1.6 and offers the update.
    editor.updateCheck().start();
    auto* updateNow = editor.mainWindow()->findChild<QAction*>("updateNowAction");
    ASSERT_NE(updateNow, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(updateNow->isEnabled(), 20000);
    dialogs.messages.clear();

    StallWatcher watcher(kStallMs, [&](DownloadDialog& d) {
      return c.stalledPath.isEmpty() ? someBytesCame(d) : server.requestedPaths.contains(c.stalledPath);
    });
    watcher.folder = folder.path();
    updateNow->trigger();

    EXPECT_TRUE(watcher.clicked);
    EXPECT_EQ(watcher.what, c.what);
    EXPECT_LT(watcher.largestGapMs, kAnsweringLimitMs) << "with waits for a CPU: " << watcher.largestWallGapMs << " ms";
    if (c.staged) {
      EXPECT_EQ(watcher.filesAtCancel.size(), 2) << watcher.filesAtCancel.join(", ").toStdString();
      EXPECT_TRUE(watcher.bytes.contains(" of ")) << watcher.bytes.toStdString();
      EXPECT_TRUE(watcher.bytes.endsWith("/s")) << watcher.bytes.toStdString();
    }
    EXPECT_EQ(dialogs.messages,
              (QStringList{"This action will update the Marrowen Editor to the latest version. Do you want to continue?",
                           "The update was cancelled; nothing was changed."}));
    // Nothing staged, installed or started; the editor runs on.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{names::kUpdater});
    EXPECT_EQ(fileBytes(folder.filePath(names::kUpdater)), installedUpdater);
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(editor.mainWindow()->isVisible());
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);  // the dialog has gone
  }
}

TEST(StalledDownload, UpdaterWindowCancelKeepsTheInstalledEditorAndStartsItAgain) {
  QTemporaryDir folder;
  TlsTestServer server;
  const QByteArray program = recordingProgramBytes();
  server.setBody(names::kEditorDownloadPath + ".minisig",
                 signWith(trustedTestKey(), program, "file:Marrowen_Editor_Update version:1.6"));
  server.setRoute(names::kEditorDownloadPath, trickleRoute(program));
  const QByteArray installedEditor = versionRecordFile("1.5.0.0");
  writeFile(folder.filePath(names::kEditor), installedEditor);
  ServerSettings settings = server.settings();
  settings.publicKey = trustedTestKey().publicKeyLine;
  QStringList messages;
  RecordingStarter starter;
  UpdaterWindow form(folder.path(), settings, [&](const QString& m) { messages << m; }, starter);
  QSignalSpy finished(&form, &UpdaterWindow::finished);
  form.show();

  StallWatcher watcher(kStallMs, someBytesCame);
  watcher.folder = folder.path();
  QTimer::singleShot(0, &form, &UpdaterWindow::runUpdate);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);

  EXPECT_TRUE(watcher.clicked);
  EXPECT_EQ(watcher.what, "Downloading Marrowen_Editor_Update...");
  EXPECT_LT(watcher.largestGapMs, kAnsweringLimitMs) << "with waits for a CPU: " << watcher.largestWallGapMs << " ms";
  EXPECT_EQ(watcher.filesAtCancel.size(), 3) << watcher.filesAtCancel.join(", ").toStdString();
  EXPECT_EQ(messages, QStringList{"The update was cancelled; the installed editor is unchanged."});
  QTRY_VERIFY(!form.findChild<QWidget*>(QStringLiteral("downloadDialog"))->isVisible());
  EXPECT_EQ(fileBytes(folder.filePath(names::kEditor)), installedEditor);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{names::kEditor});
  ASSERT_EQ(starter.started.size(), 1);
  EXPECT_EQ(starter.started[0], (StartedProgram{folder.filePath(names::kEditor), {}, folder.path(), false}));
}

TEST(StalledDownload, TransferBelowTheMinimumRateEndsWithAMessage) {
  EditorUpdateFixture f;
  const QByteArray program = recordingProgramBytes();
  ServerSettings s = f.server.settings();
  s.publicKey = trustedTestKey().publicKeyLine;
  s.slowWindowMs = 300;
  f.formUpdateUpdater.setServer(s);
  f.server.setBody(names::kUpdaterVersionPath, "1.1");
  f.serveUpdater(program, "1.1");
  f.server.setRoute(names::kUpdaterDownloadPath, trickleRoute(program));
  f.installUpdater("1.0.0.0");

  EXPECT_TRUE(f.formUpdateUpdater.checkUpdater());  // the update goes on with the old updater

  EXPECT_EQ(f.dialogs.messages,
            QStringList{"Download failed: the server sent less than 4 KiB a second for 0.3 seconds, so the "
                        "download was stopped. Please try again later."});
  EXPECT_EQ(fileBytes(f.updater()), versionRecordFile("1.0.0.0"));
  EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{names::kUpdater});
}

TEST(StalledDownload, DialogShowsBytesOfTheAnnouncedSizeAndTheRate) {
  struct Case {
    qint64 received, total, elapsedMs;
    const char* text;
  };
  const Case cases[] = {
      {0, -1, 0, "0 bytes, 0 bytes/s"},
      {512, -1, 1000, "512 bytes, 512 bytes/s"},
      {123 * 1024, 1536 * 1024, 3000, "123.0 KiB of 1.5 MiB, 41.0 KiB/s"},
      {64LL * 1024 * 1024, 64LL * 1024 * 1024, 8000, "64.0 MiB of 64.0 MiB, 8.0 MiB/s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DownloadDialog::progressText(c.received, c.total, c.elapsedMs), c.text);
}
