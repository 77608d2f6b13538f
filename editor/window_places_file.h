#pragma once
// The file that keeps where the player left each window: one group per window, named
// after its objectName, with its position, in the INI form earlier versions wrote:
//   [consoleWindow]
//   position=@Point(120 80)
// Read as hostile input: anything that is not such a line is skipped.
#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QString>

using KeptPositions = QMap<QString, QPoint>;

// A few windows take some dozens of bytes each; a larger file is not ours.
inline constexpr qint64 kWindowPlacesFileCap = 16 * 1024;
// Positions beyond this are no screen's and are skipped.
inline constexpr int kWindowPlacesCoordinateLimit = 100000;

KeptPositions parseWindowPlaces(const QByteArray& text);
QByteArray windowPlacesText(const KeptPositions& positions);
