#pragma once
// The preset library: every preset in the preset folders with its name, date and main
// values; filter by name, load (double-click or Enter), rename, delete to the trash, and
// compare two presets or a preset and the pedal side by side with the differences marked.
// It takes narrow hooks, not the application: where the folders are, how a preset is
// loaded and how the pedal's settings are read.
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/pedal_settings.h"
#include "files/preset_folder.h"

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class PresetTableModel;
class QTableView;
class QTableWidget;

struct PresetLibraryHooks {
  std::function<QStringList()> folders;
  // Loads the preset's values as Load Preset does.
  std::function<void(const QString& path, const marrowen::ParameterValues& values)> load;
  // The pedal's current settings, read from the pedal; none with the reason in `why`.
  std::function<std::optional<marrowen::ParameterValues>(QString* why)> pedalValues;
};

class PresetLibraryWindow : public QWidget {
  Q_OBJECT
 public:
  PresetLibraryWindow(Dialogs& dialogs, PresetLibraryHooks hooks, QWidget* parent = nullptr);

  // Lists the folders again.
  void refresh();
  // Presets listed, and shown after the filter.
  int presetCount() const;
  int shownCount() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void filterChanged(const QString& text);
  void loadRow(int shownRow);
  void renameSelected();
  void deleteSelected();
  void compareSelected();
  void compareWithPedal();
  void selectionChanged();
  void showComparison(const marrowen::ParameterValues& left, const QString& leftName,
                      const marrowen::ParameterValues& right, const QString& rightName);
  // The listed entries of the selected rows, in the order shown.
  std::vector<const PresetEntry*> selectedEntries() const;
  void say(const QString& text);

  Dialogs& dialogs_;
  PresetLibraryHooks hooks_;
  std::vector<PresetEntry> entries_;
  QLineEdit* filterEdit;
  QTableView* presetTable;
  PresetTableModel* model_;
  QSortFilterProxyModel* filter_;
  QLineEdit* renameEdit;
  QPushButton* loadButton;
  QPushButton* renameButton;
  QPushButton* deleteButton;
  QPushButton* compareButton;
  QPushButton* comparePedalButton;
  QTableWidget* comparisonTable;
  QLabel* comparisonSummary;
  QLabel* statusLabel;
};
