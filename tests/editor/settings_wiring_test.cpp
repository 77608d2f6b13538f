// Start-up folders, the Look and "Show Update Message" items and the preset menu items.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "editor/find_widget.h"
#include "core/hex_text.h"
#include "editor/panel_window.h"
#include "editor/looks.h"
#include "editor/user_settings.h"
#include "editor_fixture.h"
#include "file_bytes.h"
#include "recording_dialogs.h"

namespace {

// The home member is built before any test body runs, so startEditor and each UserSettings created
// here see the temporary HOME and no XDG_CONFIG_HOME, and the Documents folder starts empty.
class SettingsWiringTest : public EditorFixture {
 protected:
  // A Look choice sets the style sheet on qApp, which outlives each test, so it is cleared after
  // the fixture's own teardown to keep it from reaching the next test.
  void TearDown() override {
    EditorFixture::TearDown();
    qApp->setStyleSheet(QString());
  }
  // Returns the Look menu item whose text matches, or null; callers call trigger on the result at
  // once, so the text must name an existing item.
  QAction* lookItem(const QString& text) const {
    for (QAction* a : findWidget<QMenu>(main, "lookMenu")->actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  TemporaryHome home;
};

TEST_F(SettingsWiringTest, FirstStartCreatesTheFoldersAndTheYesFileAndTicksTheItem) {
  startEditor();
  const UserSettings settings;
  ASSERT_TRUE(settings.documentsFolder().startsWith(home.path()));
  EXPECT_TRUE(QDir(settings.makerFolder()).exists());
  EXPECT_TRUE(QDir(settings.settingsFolder()).exists());
  // On a first start the show-message file is created holding the three letters YES, while the
  // style file is not written until a Look is chosen.
  EXPECT_EQ(readBytes(settings.showMessageFile()), "YES");
  EXPECT_FALSE(QFile::exists(settings.styleFile()));
  EXPECT_TRUE(action("showUpdateMessageAction")->isChecked());
  EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(0));
  QStringList items;
  for (QAction* a : findWidget<QMenu>(main, "lookMenu")->actions()) items << a->text();
  // The Look menu offers seven items, named by their number from 0 to 6, and Look 0 is the one
  // applied at start.
  EXPECT_EQ(items, (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
  EXPECT_TRUE(dialogs.messages.isEmpty());

  // Unticking keeps "NO" for the next start.
  action("showUpdateMessageAction")->trigger();
  // Unticking the item rewrites the file at once, so no further step is needed for the choice to
  // last.
  EXPECT_FALSE(action("showUpdateMessageAction")->isChecked());
  EXPECT_EQ(readBytes(settings.showMessageFile()), "NO");
}

// Opening a FIFO to read waits for a writer, so a named pipe stands at each settings path and
// start-up must still finish, with the defaults in force and no message shown.
TEST_F(SettingsWiringTest, FifosForSettingsFilesDoNotKeepTheEditorFromStarting) {
  const UserSettings settings;
  for (const QString& path : {settings.showMessageFile(), settings.styleFile()}) {
    // mkfifo makes no folders, so the parent folder is created first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  }
  startEditor();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(action("showUpdateMessageAction")->isChecked());
  EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(0));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SettingsWiringTest, ALookChoiceIsKeptAndAppliedAndOneThatCannotBeKeptChangesNothing) {
  startEditor();
  const UserSettings settings;
  // These checks make the later ones meaningful: with equal style sheets, a Look 5 wrongly applied
  // could not be told apart from Look 3 kept.
  ASSERT_NE(lookStyleSheet(3), lookStyleSheet(0));
  ASSERT_NE(lookStyleSheet(3), lookStyleSheet(5));
  lookItem("3")->trigger();
  EXPECT_EQ(readBytes(settings.styleFile()), "3");
  EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(3));
  EXPECT_TRUE(dialogs.messages.isEmpty());

  // A folder where the file should be: the write fails.
  ASSERT_TRUE(QFile::remove(settings.styleFile()));
  // A folder at the style file's path makes the write of the next choice fail; the choice must
  // then bring one message and leave Look 3 in force.
  ASSERT_TRUE(QDir().mkpath(settings.styleFile()));
  lookItem("5")->trigger();
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(qApp->styleSheet(), lookStyleSheet(3));
}

TEST_F(SettingsWiringTest, PresetSaveThenLoadThroughTheMenuGivesEveryValueBack) {
  startEditor();
  marrowen::ParameterSet& parameters = app->controller().settings().parameters;
  std::array<std::uint32_t, marrowen::kParameterCount> saved{};
  // Each value differs from the others, e.g. i = 0 gives 0x010203A4 and i = 1 gives 0x020406A8, so
  // a field read back into the wrong place shows; larger i wraps modulo 2^32.
  for (std::size_t i = 0; i < saved.size(); ++i) saved[i] = 0x01020304u * static_cast<std::uint32_t>(i + 1) + 0xA0u;
  parameters.setValues(saved);

  const QString file = home.path() + "/my sound";
  dialogs.files.push_back(file);
  action("savePresetAction")->trigger();
  // The name typed has no extension, so the save adds .txt, and the message names the full path
  // with it.
  EXPECT_EQ(dialogs.messages, QStringList{"File saved successfully: " + file + ".txt"});
  EXPECT_EQ(readBytes(file + ".txt").size(), 137);

  // The values are cleared so that only the load can bring the saved ones back.
  parameters.setValues({});
  dialogs.messages.clear();
  dialogs.files.push_back(file + ".txt");
  action("loadPresetAction")->trigger();
  EXPECT_EQ(dialogs.messages, QStringList{"File loaded successfully: " + file + ".txt"});
  EXPECT_EQ(parameters.values(), saved);
  // The load logs the values, and the last log line starts with the first value as hexField
  // renders it over 8 digits, then CR LF.
  EXPECT_TRUE(logLines().last().startsWith(QString::fromStdString(marrowen::hexField(saved[0], 8)) + "\r\n"));
  // Presets live under the maker folder, not under the settings folder.
  EXPECT_TRUE(QDir(UserSettings().makerFolder() + "/marrowen_mk3_folder/Preset").exists());
  EXPECT_FALSE(QDir(UserSettings().settingsFolder() + "/Preset").exists());
}

}  // namespace
