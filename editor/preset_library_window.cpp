/*
 * Lists the presets found in the hook's folders in a three-column table and acts on the selected
 * rows: load, rename, delete and compare. `refresh` replaces `entries_`, and `PresetTableModel`
 * reads that vector through a pointer. A `QSortFilterProxyModel` filters names above the model, so
 * view rows are shown rows, and `kEntryRole` maps each one back to an index into `entries_`. Every
 * action goes through `selectedEntries`, whose pointers point into `entries_`, so they are valid
 * only until the next `refresh`. `selectionChanged` must run after anything that changes the rows,
 * because it decides which buttons are enabled.
 */
#include "editor/preset_library_window.h"

#include <QHBoxLayout>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/parameter_text.h"
#include "core/settings_compare.h"
#include "editor/dialogs.h"

namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be created, named and
// assigned in one expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Because the proxy forwards `data` to the source row, asking the filter for this role on a shown
// index gives the source row, which is the index into `entries_`.
constexpr int kEntryRole = Qt::UserRole + 1;  // index into the listed entries

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The listed presets as rows, read straight from the window's entries: no item per cell,
// so thousands of presets list at once.
class PresetTableModel final : public QAbstractTableModel {
 public:
  explicit PresetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

  // Keeps only a pointer, so the vector must outlive the model, and any replacement of it must be
  // followed by another call. Dates and glances are formatted once per reset rather than on every
  // paint.
  void setEntries(const std::vector<PresetEntry>* entries) {
    beginResetModel();
    entries_ = entries;
    dates_.clear();
    glances_.clear();
    for (const PresetEntry& e : *entries) {
      dates_ << e.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
      // An entry whose file did not read as a preset has no `values` and shows this placeholder in
      // the Values column.
      glances_ << (e.values ? FromStd(marrowen::presetGlance(*e.values)) : QStringLiteral("(not a preset file)"));
    }
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override {
    // Flat table: only the invisible root has rows, and a model with no entries has none.
    return parent.isValid() || !entries_ ? 0 : int(entries_->size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !entries_ || index.row() >= int(entries_->size())) return {};
    const PresetEntry& e = (*entries_)[std::size_t(index.row())];
    // Answered for every column, so the entry index can be read from column 0 of any row.
    if (role == kEntryRole) return index.row();
    if (role == Qt::ToolTipRole) return e.path;
    // Screen readers get the same text as the display.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
      case 0: return e.name;
      // `value` returns an empty string if the cached lists are shorter than the row.
      case 1: return dates_.value(index.row());
      default: return glances_.value(index.row());
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[] = {"Name", "Modified", "Values"};
    return section >= 0 && section < 3 ? QString::fromLatin1(kHeaders[section]) : QVariant();
  }

 private:
  const std::vector<PresetEntry>* entries_ = nullptr;
  QStringList dates_, glances_;
};

// Builds the model, proxy and view chain, the buttons, the comparison area and the layout, then
// connects the signals. The list itself stays empty until the first `refresh`.
PresetLibraryWindow::PresetLibraryWindow(Dialogs& dialogs, PresetLibraryHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("PresetLibraryWindow"));
  setWindowTitle(QStringLiteral("Preset Library"));
  resize(640, 560);

  filterEdit = named(new QLineEdit, "filterEdit");
  filterEdit->setPlaceholderText(QStringLiteral("Filter by name"));
  filterEdit->setAccessibleName(QStringLiteral("Filter by name"));
  filterEdit->setClearButtonEnabled(true);

  model_ = new PresetTableModel(this);
  filter_ = new QSortFilterProxyModel(this);
  filter_->setSourceModel(model_);
  // Filtering looks only at column 0, the preset name.
  filter_->setFilterKeyColumn(0);
  filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  presetTable = named(new QTableView, "presetTable");
  presetTable->setAccessibleName(QStringLiteral("Presets"));
  presetTable->setModel(filter_);
  presetTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  presetTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  presetTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  presetTable->verticalHeader()->hide();
  presetTable->horizontalHeader()->setStretchLastSection(true);
  presetTable->setWordWrap(false);
  // Fixed widths: measuring thousands of rows would cost more than the listing itself.
  const QFontMetrics metrics = presetTable->fontMetrics();
  // Room for 24 'n' characters of the table's font.
  presetTable->setColumnWidth(0, metrics.horizontalAdvance(QString(24, QLatin1Char('n'))));
  // The width of the date format plus 16 pixels of padding.
  presetTable->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 16);

  renameEdit = named(new QLineEdit, "renameEdit");
  renameEdit->setPlaceholderText(QStringLiteral("New name"));
  renameEdit->setAccessibleName(QStringLiteral("New name"));
  loadButton = named(new QPushButton(QStringLiteral("Load")), "loadButton");
  renameButton = named(new QPushButton(QStringLiteral("Rename")), "renameButton");
  deleteButton = named(new QPushButton(QStringLiteral("Delete")), "deleteButton");
  compareButton = named(new QPushButton(QStringLiteral("Compare")), "compareButton");
  comparePedalButton = named(new QPushButton(QStringLiteral("Compare with Pedal")), "comparePedalButton");

  comparisonTable = named(new QTableWidget(0, 3), "comparisonTable");
  comparisonTable->setAccessibleName(QStringLiteral("Comparison"));
  comparisonTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  comparisonTable->verticalHeader()->hide();
  comparisonTable->horizontalHeader()->setStretchLastSection(true);
  comparisonSummary = named(new QLabel, "comparisonSummary");
  statusLabel = named(new QLabel, "statusLabel");

  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{loadButton, renameEdit, renameButton, deleteButton})
    buttons->addWidget(w);
  auto* compareRow = new QHBoxLayout;
  compareRow->addWidget(compareButton);
  compareRow->addWidget(comparePedalButton);
  compareRow->addWidget(comparisonSummary, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(filterEdit);
  layout->addWidget(presetTable, 3);
  layout->addLayout(buttons);
  layout->addLayout(compareRow);
  layout->addWidget(comparisonTable, 2);
  layout->addWidget(statusLabel);

  connect(filterEdit, &QLineEdit::textChanged, this, &PresetLibraryWindow::filterChanged);
  // `activated` gives a row of the filter, not of the model; `loadRow` maps it back to an entry.
  connect(presetTable, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { loadRow(index.row()); });
  connect(loadButton, &QPushButton::clicked, this, [this] {
    const QModelIndexList rows = presetTable->selectionModel()->selectedRows();
    // A click with zero or several rows selected does nothing.
    if (rows.size() == 1) loadRow(rows.first().row());
  });
  connect(renameButton, &QPushButton::clicked, this, &PresetLibraryWindow::renameSelected);
  connect(renameEdit, &QLineEdit::returnPressed, this, &PresetLibraryWindow::renameSelected);
  connect(deleteButton, &QPushButton::clicked, this, &PresetLibraryWindow::deleteSelected);
  connect(compareButton, &QPushButton::clicked, this, &PresetLibraryWindow::compareSelected);
  connect(comparePedalButton, &QPushButton::clicked, this, &PresetLibraryWindow::compareWithPedal);
  connect(presetTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PresetLibraryWindow::selectionChanged);
  // With nothing selected yet, this leaves every action button disabled.
  selectionChanged();
}

void PresetLibraryWindow::showEvent(QShowEvent* event) {
  // Relisting on every show means files added or removed elsewhere appear whenever the window is
  // opened again.
  refresh();
  QWidget::showEvent(event);
}

int PresetLibraryWindow::presetCount() const { return int(entries_.size()); }
int PresetLibraryWindow::shownCount() const { return filter_->rowCount(); }

void PresetLibraryWindow::refresh() {
  // Without a folders hook an empty folder list is passed. The assignment replaces `entries_`, so
  // the model is pointed at it again and the buttons are recomputed for the reset rows.
  entries_ = listPresets(hooks_.folders ? hooks_.folders() : QStringList());
  model_->setEntries(&entries_);
  selectionChanged();
}

// Builds one look-ahead per word, anchored at the start of the name. For "bass warm" the pattern
// is ^(?=.*bass)(?=.*warm). Empty text leaves "^", which matches every name. Words split on
// spaces, with runs of spaces skipped, and each word is escaped, so "." or "(" match themselves.
void PresetLibraryWindow::filterChanged(const QString& text) {
  // Every word typed must appear in the name, in any order: "bass warm" finds
  // "Warm Bass 2" and "bass 0042 warm".
  QString pattern = QStringLiteral("^");
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    pattern += QStringLiteral("(?=.*%1)").arg(QRegularExpression::escape(word));
  filter_->setFilterRegularExpression(
      QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption));
  // Filtering can hide selected rows, so the buttons are re-evaluated.
  selectionChanged();
}

std::vector<const PresetEntry*> PresetLibraryWindow::selectedEntries() const {
  std::vector<const PresetEntry*> out;
  QModelIndexList rows = presetTable->selectionModel()->selectedRows();
  // `selectedRows` comes in the order the rows were selected; sorting by shown row puts the upper
  // row first, and that row becomes the left column of a comparison.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& index : rows) {
    const int entry = filter_->data(index, kEntryRole).toInt();
    // The range test drops any index that no longer fits `entries_`.
    if (entry >= 0 && entry < int(entries_.size())) out.push_back(&entries_[std::size_t(entry)]);
  }
  return out;
}

void PresetLibraryWindow::selectionChanged() {
  const std::size_t selected = selectedEntries().size();
  loadButton->setEnabled(selected == 1);
  renameButton->setEnabled(selected == 1);
  deleteButton->setEnabled(selected >= 1);
  compareButton->setEnabled(selected == 2);
  comparePedalButton->setEnabled(selected == 1);
}

void PresetLibraryWindow::say(const QString& text) { statusLabel->setText(text); }

void PresetLibraryWindow::loadRow(int shownRow) {
  // Maps the shown row through the filter to an entry before range-checking it.
  const int entry = filter_->data(filter_->index(shownRow, 0), kEntryRole).toInt();
  if (entry < 0 || entry >= int(entries_.size())) return;
  const PresetEntry& e = entries_[std::size_t(entry)];
  // Read again: the file may have changed since it was listed.
  QString why;
  const std::optional<marrowen::PresetValues> values = readPresetValues(e.path, &why);
  if (!values) {
    dialogs_.message(QStringLiteral("Error loading file: \"%1\": %2. Nothing was changed.").arg(e.name, why));
    return;
  }
  // The load hook is optional; the status line reports the load either way.
  if (hooks_.load) hooks_.load(e.path, *values);
  say(QStringLiteral("Loaded \"%1\".").arg(e.name));
}

void PresetLibraryWindow::renameSelected() {
  const std::vector<const PresetEntry*> selected = selectedEntries();
  if (selected.size() != 1) return;
  // Copied now because `refresh` below replaces `entries_`, and `selected` would then point into
  // the old vector.
  const QString oldName = selected.front()->name;
  const FileChange change = renamePreset(selected.front()->path, renameEdit->text());
  if (!change) {
    dialogs_.message(change.message);
    return;
  }
  renameEdit->clear();
  refresh();
  // The renamed preset stays selected under its new name.
  for (int row = 0; row < filter_->rowCount(); ++row) {
    const int entry = filter_->data(filter_->index(row, 0), kEntryRole).toInt();
    // Safe to index directly: every filter row was built from the `entries_` just refreshed.
    if (entries_[std::size_t(entry)].path == change.path) presetTable->selectRow(row);
  }
  // `completeBaseName` drops only the last suffix, so "a.b.txt" shows as "a.b".
  say(QStringLiteral("\"%1\" is now \"%2\".").arg(oldName, QFileInfo(change.path).completeBaseName()));
}

void PresetLibraryWindow::deleteSelected() {
  const std::vector<const PresetEntry*> selected = selectedEntries();
  if (selected.empty()) return;
  QStringList names;
  for (const PresetEntry* e : selected) names << QStringLiteral("\"%1\"").arg(e->name);
  // One confirmation covers every selected preset; declining changes nothing.
  if (!dialogs_.confirm(QStringLiteral("Move %1 to the trash?").arg(names.join(QStringLiteral(", ")))))
    return;
  QStringList done;
  for (const PresetEntry* e : selected) {
    // Any failed first attempt leads to the question, whatever caused the failure.
    FileChange change = deletePreset(e->path, false);
    // Where the desktop has no trash, the file is removed only when the player says so.
    if (!change &&
        dialogs_.confirm(QStringLiteral("There is no trash for \"%1\". Delete it for good?").arg(e->name)))
      change = deletePreset(e->path, true);
    // Successes are gathered into one status line; each failure gets its own message.
    if (change)
      done << change.message;
    else
      dialogs_.message(change.message);
  }
  // Runs only after the loop, because the loop still uses the pointers into `entries_` that
  // `refresh` replaces.
  refresh();
  say(done.join(QLatin1Char(' ')));
}

void PresetLibraryWindow::compareSelected() {
  const std::vector<const PresetEntry*> selected = selectedEntries();
  if (selected.size() != 2) return;
  for (const PresetEntry* e : selected)
    if (!e->values) {
      dialogs_.message(QStringLiteral("\"%1\" is not a preset file.").arg(e->name));
      return;
    }
  showComparison(*selected[0]->values, selected[0]->name, *selected[1]->values, selected[1]->name);
}

void PresetLibraryWindow::compareWithPedal() {
  const std::vector<const PresetEntry*> selected = selectedEntries();
  if (selected.size() != 1) return;
  if (!selected.front()->values) {
    dialogs_.message(QStringLiteral("\"%1\" is not a preset file.").arg(selected.front()->name));
    return;
  }
  QString why;
  const std::optional<marrowen::ParameterValues> pedal =
      hooks_.pedalValues ? hooks_.pedalValues(&why) : std::nullopt;
  if (!pedal) {
    dialogs_.message(why);
    return;
  }
  showComparison(*selected.front()->values, selected.front()->name, *pedal, QStringLiteral("Pedal"));
}

void PresetLibraryWindow::showComparison(const marrowen::ParameterValues& left, const QString& leftName,
                                         const marrowen::ParameterValues& right, const QString& rightName) {
  const std::vector<marrowen::ParameterComparison> rows = marrowen::compareValues(left, right);
  // `clear` also removes the header labels, so they are set again with the two names.
  comparisonTable->clear();
  comparisonTable->setHorizontalHeaderLabels({QStringLiteral("Parameter"), leftName, rightName});
  comparisonTable->setRowCount(int(rows.size()));
  int differences = 0;
  for (int r = 0; r < int(rows.size()); ++r) {
    const marrowen::ParameterComparison& row = rows[std::size_t(r)];
    const QString cells[3] = {FromStd(row.name), FromStd(row.left), FromStd(row.right)};
    for (int c = 0; c < 3; ++c) {
      // A difference is marked in words for screen readers as well as in bold.
      auto* item = new QTableWidgetItem(c == 0 && row.differs ? QStringLiteral("* ") + cells[c] : cells[c]);
      if (row.differs) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("differs"));
      }
      comparisonTable->setItem(r, c, item);
    }
    differences += row.differs ? 1 : 0;
  }
  comparisonTable->resizeColumnsToContents();
  // Example: 0 gives "No differences", 1 gives "1 difference" and 7 gives "7 differences".
  comparisonSummary->setText(differences == 0   ? QStringLiteral("No differences")
                             : differences == 1 ? QStringLiteral("1 difference")
                                                : QStringLiteral("%1 differences").arg(differences));
}
