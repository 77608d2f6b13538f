/*
 * Turns the kept window positions into INI text and back. parseWindowPlaces walks the lines,
 * remembers the last group header whose name passes isWindowName, and takes only a
 * "position=@Point(x y)" line under it, with both coordinates in range. windowPlacesText writes
 * the map in that form, in the map's key order, skipping names the parser would not accept.
 */
#include "editor/window_places_file.h"

#include <QList>
#include <cstdlib>
#include <optional>

namespace {

bool isWindowName(const QByteArray& name) {
  // Names of 1 to 64 ASCII letters, digits or underscores; anything else, such as a dot or a
  // space, is refused.
  if (name.isEmpty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::optional<int> coordinate(const QByteArray& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  // toInt fails on empty or non-numeric text; a number past the limit in either direction is
  // dropped too.
  if (!ok || std::abs(v) > kWindowPlacesCoordinateLimit) return std::nullopt;
  return v;
}

// "@Point(x y)" as QSettings writes a QPoint.
std::optional<QPoint> point(QByteArray value) {
  value = value.trimmed();
  if (!value.startsWith("@Point(") || !value.endsWith(")")) return std::nullopt;
  // Drops the 7 characters of "@Point(" and the closing ")": "@Point(120 80)" leaves "120 80".
  const QByteArray inner = value.sliced(7, value.size() - 8).trimmed();
  const qsizetype space = inner.indexOf(' ');
  if (space < 0) return std::nullopt;
  const auto x = coordinate(inner.first(space));
  const auto y = coordinate(inner.sliced(space + 1));
  if (!x || !y) return std::nullopt;
  return QPoint(*x, *y);
}

}  // namespace

KeptPositions parseWindowPlaces(const QByteArray& text) {
  KeptPositions positions;
  QByteArray group;
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    if (line.startsWith('[') && line.endsWith(']')) {
      const QByteArray name = line.sliced(1, line.size() - 2);
      // A header with a bad name clears the group, so the lines under it are skipped until the
      // next good header.
      group = isWindowName(name) ? name : QByteArray();
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (group.isEmpty() || eq < 0 || line.first(eq).trimmed() != "position") continue;
    // A later position for the same window replaces an earlier one.
    if (const auto p = point(line.sliced(eq + 1))) positions.insert(QString::fromLatin1(group), *p);
  }
  return positions;
}

QByteArray windowPlacesText(const KeptPositions& positions) {
  QByteArray text;
  for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
    if (!isWindowName(it.key().toLatin1()) || it.key().toLatin1() != it.key().toUtf8()) continue;
    // A blank line separates groups.
    if (!text.isEmpty()) text += '\n';
    text += '[' + it.key().toLatin1() + "]\nposition=@Point(" + QByteArray::number(it.value().x()) + ' ' +
            QByteArray::number(it.value().y()) + ")\n";
  }
  return text;
}
