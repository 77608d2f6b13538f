#pragma once
// Files that come from outside the program (settings, presets) and the data it carries
// are read through here. Only a regular file is opened: a FIFO, device or socket, also
// behind a symbolic link, is refused before it is opened, so a read can neither block nor
// touch a device. No more than a small cap is read, so a huge file costs nothing.
#include <QByteArray>
#include <QString>
#include <optional>

// Caps for what the editor reads: a settings file holds a few characters, a preset
// 137 bytes (a little more with other line ends), a carried resource some kilobytes.
inline constexpr qint64 kSettingsFileCap = 64;
inline constexpr qint64 kPresetFileCap = 4096;
inline constexpr qint64 kCarriedResourceCap = 1 << 20;

// Why a read gave nothing: the file is missing or unreadable, or it is there but cannot be
// what the caller wants (not a regular file, over the cap).
enum class ReadFailure { None, Unreadable, NotRegular, TooLarge };

// The whole file, or nullopt with the reason in `error` (when given) if it is missing,
// not a regular file, longer than maxBytes or cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error = nullptr,
                                          ReadFailure* failure = nullptr);
