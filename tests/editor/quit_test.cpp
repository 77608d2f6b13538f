// File > Quit ends the program whatever is open or running: a separate editor process is
// left in each state and must end by itself, with no window left on screen.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(Quit, EndsTheProcessFromEveryState) {
  struct Case {
    const char* state;
    const char* open;      // a window that was on screen before Quit
    const char* question;  // what Quit asked first, if anything
  } cases[] = {
      {"main", "formMain", nullptr},
      {"panel", "formFXsettings", nullptr},
      {"console", "formPrint", nullptr},
      {"firmware", "formFirmwareUpgrade", nullptr},
      {"request", "formFXsettings", nullptr},
      {"flash", "formFirmwareUpgrade", "question: The firmware is being written. Stopping now leaves the pedal"},
  };
  for (const Case& c : cases) {
    QTemporaryDir home;
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    editor.setProcessEnvironment(env);
    editor.start(MARROWEN_QUIT_EDITOR, {QString::fromLatin1(c.state)});
    ASSERT_TRUE(editor.waitForFinished(60000)) << c.state;
    const QString out = QString::fromLocal8Bit(editor.readAllStandardOutput());
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit) << c.state;
    EXPECT_EQ(editor.exitCode(), 0) << c.state << "\n" << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("open: ") + c.open)) << c.state << "\n" << out.toStdString();
    EXPECT_TRUE(out.endsWith("ended\n")) << c.state << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains("visible: ")) << c.state << "\n" << out.toStdString();
    if (c.question) {
      EXPECT_TRUE(out.contains(c.question)) << c.state << "\n" << out.toStdString();
    }
    // A command stopped by Quit is cancelled, not reported as a pedal that did not answer.
    EXPECT_FALSE(out.contains("did not answer")) << c.state << "\n" << out.toStdString();
  }
}

}  // namespace
