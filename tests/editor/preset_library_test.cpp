// The preset library window driven by its widgets against the emulated pedal.
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "core/preset_file.h"
#include "editor/find_widget.h"
#include "editor/preset_library_window.h"
#include "editor/user_settings.h"
#include "editor_fixture.h"
#include "file_bytes.h"

namespace {

using marrowen::PresetValues;

// Turns a level of 0 to 1023 into the pedal's raw value by shifting it left 13 bits, so level(900)
// is 900 << 13.
constexpr std::uint32_t level(int n) { return std::uint32_t(n) << 13; }

QByteArray presetBytes(const PresetValues& values) {
  return QByteArray::fromStdString(marrowen::buildPresetFileBytes(values));
}

// Before each test, the preset folder holds two presets and a shopping list, and the settings
// folder's Preset directory holds a copy of Fat Bass. fat differs from the pedal only in Dry and
// Sub Mix, and thin differs from fat only in Dry and Wave Clip.
class PresetLibraryTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    knowFactoryAddresses();
    folder = UserSettings().makerFolder() + "/marrowen_mk3_folder/Preset";
    other = UserSettings().settingsFolder() + "/Preset";
    fat = pedalValues();
    fat[0] = level(700);
    fat[1] = level(300);
    thin = fat;
    thin[0] = level(100);
    thin[12] = level(900);  // Wave Clip
    writeBytes(folder + "/Fat Bass.txt", presetBytes(fat));
    writeBytes(folder + "/thin lead.txt", presetBytes(thin));
    writeBytes(other + "/Old Fat.txt", presetBytes(fat));  // kept where earlier versions opened
    writeBytes(folder + "/shopping.txt", "milk\neggs\n");
  }

  // The pedal's first 15 block values, in the same order as the preset lines.
  PresetValues pedalValues() const {
    PresetValues values{};
    for (int i = 0; i < 15; ++i) values[std::size_t(i)] = pedal->blockValue(i);
    return values;
  }

  // Finds the library by its objectName among the visible top-level widgets, and returns null when
  // it is not shown.
  QWidget* openLibrary() {
    action("presetLibraryAction")->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "PresetLibraryWindow" && w->isVisible()) return w;
    return nullptr;
  }
  // Reads column 0 through the view's model, so the list reflects whatever sorting and filtering
  // the view applies.
  QStringList shownNames(QWidget* library) const {
    auto* table = findWidget<QTableView>(library, "presetTable");
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row)
      names << table->model()->index(row, 0).data().toString();
    return names;
  }
  // Gives -1 when the name is not shown.
  int rowOf(QWidget* library, const QString& name) const { return int(shownNames(library).indexOf(name)); }
  // Clears the selection, then Ctrl-clicks each named row so that several rows can be selected
  // together.
  void select(QWidget* library, std::initializer_list<QString> names) {
    auto* table = findWidget<QTableView>(library, "presetTable");
    table->clearSelection();
    for (const QString& name : names) {
      const QModelIndex index = table->model()->index(rowOf(library, name), 0);
      QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, table->visualRect(index).center());
    }
  }
  // Reads every row's item in the given column, assuming each cell holds an item.
  QStringList comparisonColumn(QWidget* library, int column) const {
    auto* table = findWidget<QTableWidget>(library, "comparisonTable");
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row) cells << table->item(row, column)->text();
    return cells;
  }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  QString folder, other;
  PresetValues fat{}, thin{};
};

TEST_F(PresetLibraryTest, ListsBothFoldersWithDatesAndValuesAndFiltersAsThePlayerTypes) {
  QWidget* library = openLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(shownNames(library), (QStringList{"Fat Bass", "Old Fat", "shopping", "thin lead"}));
  auto* table = findWidget<QTableView>(library, "presetTable");
  const int fatRow = rowOf(library, "Fat Bass");
  EXPECT_EQ(table->model()->index(fatRow, 1).data().toString(),
            QFileInfo(folder + "/Fat Bass.txt").lastModified().toString("yyyy-MM-dd hh:mm"));
  // Column 2 summarises the preset's levels, starting with Dry and Sub Mix at 700 and 300. A file
  // that does not parse shows a marker instead.
  EXPECT_TRUE(table->model()->index(fatRow, 2).data().toString().startsWith("Dry 700, Sub Mix 300, "));
  EXPECT_EQ(table->model()->index(rowOf(library, "shopping"), 2).data().toString(), "(not a preset file)");

  auto* filter = findWidget<QLineEdit>(library, "filterEdit");
  // "FAT" matches both Fat Bass and Old Fat regardless of case. Adding " b" leaves only Fat Bass,
  // and two words in either order with a double space still match it.
  QTest::keyClicks(filter, "FAT");
  EXPECT_EQ(shownNames(library), (QStringList{"Fat Bass", "Old Fat"}));
  QTest::keyClicks(filter, " b");
  EXPECT_EQ(shownNames(library), (QStringList{"Fat Bass"}));
  filter->clear();
  QTest::keyClicks(filter, "bass  fat");  // words in any order
  EXPECT_EQ(shownNames(library), (QStringList{"Fat Bass"}));
  filter->clear();
  EXPECT_EQ(shownNames(library).size(), 4);
}

// Enter and double-click load as Load Preset does: the panel takes the values, and the
// controls that changed send exactly those values to a connected pedal.
TEST_F(PresetLibraryTest, EnterOrDoubleClickLoadsThePreset) {
  action("connectAction")->trigger();
  ASSERT_TRUE(app->controller().pedalConnected());
  QWidget* library = openLibrary();
  ASSERT_NE(library, nullptr);
  auto* table = findWidget<QTableView>(library, "presetTable");
  pedal->clearReceived();

  select(library, {"thin lead"});
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(app->controller().settings().values(), thin);
  // thin sets entry 12 (Wave Clip) to level 900. Reading the pedal at 0x00E7 shows that value
  // reached it.
  EXPECT_EQ(pedal->parameter(0x00E7), level(900)) << "Wave Clip is a live dial: its value was sent";
  EXPECT_EQ(findWidget<QLabel>(library, "statusLabel")->text(), "Loaded \"thin lead\".");
  EXPECT_TRUE(logLines().contains("Load Preset: " + QDir::toNativeSeparators(folder + "/thin lead.txt")));

  const QRect fatCell = table->visualRect(table->model()->index(rowOf(library, "Fat Bass"), 0));
  // A double-click is a click, then the second press that the system reports as double.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, fatCell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, fatCell.center());
  EXPECT_EQ(app->controller().settings().values(), fat);
  EXPECT_EQ(pedal->parameter(0x00E7), fat[12]);

  select(library, {"shopping"});
  QTest::keyClick(table, Qt::Key_Return);
  // A failed load leaves the panel on fat, the preset loaded just before.
  EXPECT_EQ(app->controller().settings().values(), fat) << "what is no preset changes nothing";
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_EQ(dialogs.messages.last(), "Error loading file: \"shopping\": it is not a preset file. Nothing was changed.");
}

TEST_F(PresetLibraryTest, RenamesWithinTheFolderAndRefusesATakenName) {
  QWidget* library = openLibrary();
  ASSERT_NE(library, nullptr);
  auto* name = findWidget<QLineEdit>(library, "renameEdit");
  auto* rename = findWidget<QPushButton>(library, "renameButton");

  select(library, {"thin lead"});
  QTest::keyClicks(name, "Fat Bass");
  QTest::mouseClick(rename, Qt::LeftButton);
  // Renaming to a name already taken is refused with a message, and the file stays where it was.
  EXPECT_EQ(dialogs.messages, QStringList{"There is already a preset named \"Fat Bass\"."});
  EXPECT_TRUE(QFile::exists(folder + "/thin lead.txt"));

  name->clear();
  QTest::keyClicks(name, "Glass Lead");
  // Enter in the name field renames too. The bytes move unchanged, and the list shows the new name
  // in place of the old one.
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_FALSE(QFile::exists(folder + "/thin lead.txt"));
  EXPECT_EQ(readBytes(folder + "/Glass Lead.txt"), presetBytes(thin));
  EXPECT_EQ(shownNames(library), (QStringList{"Fat Bass", "Glass Lead", "Old Fat", "shopping"}));
  EXPECT_EQ(findWidget<QLabel>(library, "statusLabel")->text(), "\"thin lead\" is now \"Glass Lead\".");
}

TEST_F(PresetLibraryTest, DeleteAsksAndMovesToTheTrash) {
  QWidget* library = openLibrary();
  ASSERT_NE(library, nullptr);
  auto* remove = findWidget<QPushButton>(library, "deleteButton");
  select(library, {"Old Fat"});
  // The first answer refuses the move, so the file stays. The second answer accepts it, and the
  // file lands in the home folder's Trash with the same bytes.
  dialogs.answers = {false};
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(dialogs.confirmations, QStringList{"Move \"Old Fat\" to the trash?"});
  EXPECT_TRUE(QFile::exists(other + "/Old Fat.txt"));

  dialogs.answers = {true};
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(other + "/Old Fat.txt"));
  EXPECT_EQ(readBytes(home.path() + "/.local/share/Trash/files/Old Fat.txt"), presetBytes(fat));
  EXPECT_EQ(shownNames(library), (QStringList{"Fat Bass", "shopping", "thin lead"}));
  EXPECT_EQ(findWidget<QLabel>(library, "statusLabel")->text(), "\"Old Fat\" was moved to the trash.");
}

// Two presets, or a preset and what the pedal holds (read, never written), side by side.
TEST_F(PresetLibraryTest, ComparesTwoPresetsOrAPresetAndThePedal) {
  QWidget* library = openLibrary();
  ASSERT_NE(library, nullptr);
  auto* compare = findWidget<QPushButton>(library, "compareButton");
  auto* comparePedal = findWidget<QPushButton>(library, "comparePedalButton");
  auto* summary = findWidget<QLabel>(library, "comparisonSummary");

  select(library, {"Fat Bass", "thin lead"});
  // With two rows selected, Compare is enabled and Compare with pedal is not. Later, with one row
  // selected, the pedal comparison is available.
  EXPECT_TRUE(compare->isEnabled());
  EXPECT_FALSE(comparePedal->isEnabled());
  QTest::mouseClick(compare, Qt::LeftButton);
  const QStringList names = comparisonColumn(library, 0);
  ASSERT_EQ(names.size(), 15);
  // A leading star marks the rows that differ: Dry and Wave Clip here. Sub Mix is the same in both
  // presets.
  EXPECT_EQ(names[0], "* Dry");
  EXPECT_EQ(names[1], "Sub Mix");
  EXPECT_EQ(names[12], "* Wave Clip");
  EXPECT_EQ(comparisonColumn(library, 1)[0], "700");
  EXPECT_EQ(comparisonColumn(library, 2)[0], "100");
  EXPECT_EQ(summary->text(), "2 differences");
  auto* table = findWidget<QTableWidget>(library, "comparisonTable");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Fat Bass");
  // The second column's differing cell is bold, and the cells that match are not.
  EXPECT_TRUE(table->item(0, 2)->font().bold());
  EXPECT_FALSE(table->item(1, 2)->font().bold());

  select(library, {"Fat Bass"});
  QTest::mouseClick(comparePedal, Qt::LeftButton);
  EXPECT_EQ(dialogs.messages, QStringList{"Connect the pedal first to compare with its settings."});

  action("connectAction")->trigger();
  pedal->clearReceived();
  const QStringList logBefore = logLines();
  QTest::mouseClick(comparePedal, Qt::LeftButton);
  // Comparing with the pedal sends one state request, 0x02 0x00, and writes nothing.
  EXPECT_EQ(pedal->received(), (std::vector<std::uint8_t>{0x02, 0x00})) << "a read only";
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Pedal");
  EXPECT_EQ(comparisonColumn(library, 2)[0], QString::number(pedal->blockValue(0) >> 13));
  // fat was built from the pedal's values with only Dry and Sub Mix changed, so those are the two
  // differences.
  EXPECT_EQ(summary->text(), "2 differences");  // Dry and Sub Mix
  EXPECT_EQ(comparisonColumn(library, 0)[1], "* Sub Mix");
}

}  // namespace

namespace {

TEST_F(PresetLibraryTest, UndoTakesBackALoadedPresetAndRedoLoadsItAgain) {
  action("connectAction")->trigger();
  clickButton(main, "requestButton");
  // The values are captured after the request, so before holds what the pedal reported.
  const PresetValues before = app->controller().settings().values();
  ASSERT_NE(before, thin);
  QWidget* library = openLibrary();
  ASSERT_NE(library, nullptr);
  select(library, {"thin lead"});
  QTest::keyClick(findWidget<QTableView>(library, "presetTable"), Qt::Key_Return);
  ASSERT_EQ(pedal->parameter(0x00E7), level(900));

  // Undo puts the earlier values back on the panel and sends the old Wave Clip to the pedal. Redo
  // loads thin again and sends level 900 once more.
  chooseMenuItem(main, "undoAction");
  EXPECT_EQ(app->controller().settings().values(), before);
  EXPECT_EQ(pedal->parameter(0x00E7), before[12]) << "the earlier Wave Clip went back to the pedal";
  chooseMenuItem(main, "redoAction");
  EXPECT_EQ(app->controller().settings().values(), thin);
  EXPECT_EQ(pedal->parameter(0x00E7), level(900));
}

}  // namespace
