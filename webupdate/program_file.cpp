#include "webupdate/program_file.h"

#include <QFile>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/file_version_record.h"

marrowen::FileVersion readFileVersion(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return marrowen::kUnreadableFileVersion;
  const qint64 size = file.size();
  if (size <= 0) return marrowen::kUnreadableFileVersion;
  if (const uchar* mapped = file.map(0, size)) {
    const auto v = marrowen::findFileVersionRecord(
        std::string_view(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size)));
    file.unmap(const_cast<uchar*>(mapped));
    return v.value_or(marrowen::kUnreadableFileVersion);
  }
  const QByteArray all = file.readAll();
  return marrowen::findFileVersionRecord(
             std::string_view(all.constData(), static_cast<std::size_t>(all.size())))
      .value_or(marrowen::kUnreadableFileVersion);
}

QString replaceFile(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                          std::filesystem::path(to.toStdU16String()), ec);
  if (ec) return QString::fromStdString(ec.message());
  return {};
}
