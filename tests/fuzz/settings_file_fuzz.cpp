// The two settings files with any content, read from disk as the editor reads them at
// start-up. Reading never changes an existing file; a file past the cap counts as invalid.
#include <QDir>
#include <QTemporaryDir>

#include "files/read_regular_file.h"
#include "files/whole_file_writer.h"
#include "editor/user_settings.h"
#include "fuzz_input.h"

using marrowen::fuzz::Expect;

namespace {

QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir documents;
  marrowen::fuzz::FuzzInput in(data, size);
  const QByteArray style = Bytes(in.take(in.byte()));
  const QByteArray show = Bytes(in.rest());

  UserSettings settings(documents.path());
  QDir().mkpath(settings.settingsFolder());
  Expect(bool(writeWholeFile(settings.styleFile(), style)), "cannot write style.txt");
  Expect(bool(writeWholeFile(settings.showMessageFile(), show)), "cannot write the notice setting");

  settings.startUp();
  const int look = settings.startupLook();

  const bool showFits = show.size() <= kSettingsFileCap;
  Expect(settings.showUpdateMessage == !(showFits && decodeSettingsText(show) == QLatin1String("NO")),
         "notice setting differs from the file");
  if (style.size() > kSettingsFileCap) Expect(look == 0, "an oversized style.txt chose a look");
  const auto after = readRegularFile(settings.showMessageFile(), 1 << 20);
  Expect(after && *after == show, "reading the notice setting changed its file");
  return 0;
}
