// The update side of a whole editor: a fresh start without a server, "Update Now" ending
// the editor process, and the maintainer's signing script.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "editor/editor_app.h"
#include "editor/editor_controller.h"
#include "editor/main_window.h"
#include "editor/recording_dialogs.h"
#include "editor/update_check.h"
#include "fakes.h"
#include "link/emulated_driver.h"
#include "test_signer.h"
#include "tls_test_server.h"
#include "webupdate/program_file.h"
#include "webupdate/program_names.h"
#include "webupdate/update_signature.h"

namespace {
// Waits for `process` to end while this thread keeps serving; false after `ms`.
bool waitServing(QProcess& process, int ms) {
  if (process.state() == QProcess::NotRunning) return true;
  // A process that has already ended is reported at once; connecting to finished after it fired
  // would leave the loop waiting out the whole timeout.
  QEventLoop loop;
  // A local event loop is used instead of waitForFinished so this thread keeps handling events,
  // and the TlsTestServer living on it can still answer the editor's requests; the finished signal
  // or the timer, whichever comes first, quits the loop.
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  // The answer comes from the process state, not from which signal quit the loop, so a timeout
  // that fires as the process ends still reports true.
  return process.state() == QProcess::NotRunning;
}
}  // namespace

TEST(EditorUpdates, WithoutAServerAFreshStartShowsNoMessage) {
  // The expectations below about a check that is not set up hold only when the build itself names
  // no server.
  if (!defaultServerUrl().isEmpty()) GTEST_SKIP() << "this build names an update server";
  // The variable is saved and cleared so an address in the caller's environment cannot give the
  // editor a server; qgetenv gives a null array when it was unset, which the restore step relies
  // on.
  const QByteArray saved = qgetenv("MARROWEN_SERVER_URL");
  qunsetenv("MARROWEN_SERVER_URL");
  {
    // The scope destroys the editor and its helpers before the variable is restored.
    TemporaryHome home;
    marrowen::EmulatedFtDriver driver;
    RecordingDialogs dialogs;
    EditorOptions options;
    options.driver = &driver;
    options.dialogs = &dialogs;
    EditorApp editor(options);
    editor.mainWindow()->show();
    // One pass of the event loop lets work queued when the window is shown run before the checks
    // below.
    QCoreApplication::processEvents();

    // With no server, the periodic web-version timer must not be running.
    EXPECT_FALSE(editor.updateCheck().TimerCheckWebVersion->isActive());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    auto* item = editor.mainWindow()->findChild<QAction*>("newVersionAction");
    ASSERT_NE(item, nullptr);
    // The menu item states that the check is not set up instead of offering a version.
    EXPECT_EQ(item->text(), "The update check is not set up");
    EXPECT_FALSE(editor.mainWindow()->findChild<QAction*>("updateNowAction")->isEnabled());
  }
  // A variable that was unset before the test stays unset; only a value that was set is put back.
  if (!saved.isNull()) qputenv("MARROWEN_SERVER_URL", saved);
}

TEST(EditorUpdates, UpdateNowWithPanelAndConsoleOpenEndsTheEditorOnceTheUpdaterStarted) {
  TlsTestServer server;
  server.setBody(names::kUpdaterVersionPath, "1.0");
  QTemporaryDir folder, home;
  writeFile(folder.filePath(names::kUpdater), versionRecordFile("1.0.0.0"));
  const QString ca = home.filePath("ca.pem");
  // The server's CA certificate is written as PEM and passed to the child, so the separate editor
  // process can verify the test server's TLS certificate.
  writeFile(ca, server.settings().extraCaCertificates.first().toPem());

  QProcess editor;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // HOME points at a temporary folder so the child's settings stay out of the real home, and the
  // offscreen platform lets the editor run without a display.
  env.insert("HOME", home.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  editor.setProcessEnvironment(env);
  // The program path is a build-time macro; its arguments are the program folder, the server's
  // base URL, the CA file and the trusted public key line.
  editor.start(MARROWEN_UPDATE_NOW_EDITOR,
               {folder.path(), server.baseUrl(), ca, QString::fromLatin1(trustedTestKey().publicKeyLine)});

  // The wait serves this thread's events for up to 60 seconds, because the TLS server must keep
  // answering the child while the test waits.
  ASSERT_TRUE(waitServing(editor, 60000)) << "the editor did not end";
  const QString out = QString::fromLocal8Bit(editor.readAllStandardOutput());
  EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
  // On failure, both the output and the error stream are printed, because they are the only trace
  // of what the child did.
  EXPECT_EQ(editor.exitCode(), 0) << out.toStdString() << editor.readAllStandardError().toStdString();
  // The child reports on standard output; the folder's updater must have been started elevated.
  EXPECT_TRUE(out.contains("started elevated " + folder.filePath(names::kUpdater))) << out.toStdString();
  // The output must end with the editor's last line, so the editor ended only after the updater
  // had been started.
  EXPECT_TRUE(out.endsWith("ended\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("question: This action will update")) << out.toStdString();
  EXPECT_FALSE(out.contains("message: Failed to launch updater")) << out.toStdString();
}

TEST(EditorUpdates, SigningScriptPublishesWhatTheProgramsAccept) {
  QTemporaryDir out;
  QProcess script;
  // With the null device as input, any read the script makes gets end of file at once instead of
  // waiting for a prompt.
  script.setStandardInputFile(QProcess::nullDevice());
  // The script takes the secret key, the built editor and updater programs, and the folder to
  // publish into.
  script.start(QStringLiteral(MARROWEN_SOURCE_DIR "/scripts/sign-release.sh"),
               {trustedTestKey().secretKeyPath, MARROWEN_EDITOR_PROGRAM, MARROWEN_UPDATER_PROGRAM, out.path()});
  // A false result after 60 seconds means the script hung or did not start.
  ASSERT_TRUE(script.waitForFinished(60000));
  ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

  const QString update = out.filePath("download/update/");
  // The published version texts are 1.5 for the editor and 1.0 for the updater, the same versions
  // the program-file test reads from these programs.
  EXPECT_EQ(fileBytes(out.filePath("download/marrowen-editor-version.php")), "1.5");
  EXPECT_EQ(fileBytes(update + "Marrowen_Win_Updater_Version.php"), "1.0");
  struct Case {
    const char* name;
    const char* installed;
  };
  // Each published program goes through checkSignedUpdate with its .minisig file, the trusted
  // public key, the hash of the published bytes, its file name and an installed version below the
  // published one (1.4 under 1.5, 0.9 under 1.0).
  for (const Case& c : {Case{"Marrowen_Editor_Update", "1.4"}, Case{"Marrowen_Win_Updater", "0.9"}}) {
    const QByteArray program = fileBytes(update + c.name);
    const marrowen::UpdateVerdict v = marrowen::checkSignedUpdate(
        trustedTestKey().publicKeyLine.toStdString(), fileBytes(update + c.name + ".minisig").toStdString(),
        marrowen::hashOf(program.toStdString()), c.name, std::string(c.installed));
    // The verdict's error text is printed with the program's name if it is refused.
    EXPECT_TRUE(v.accepted) << c.name << ": " << v.error;
  }
}
