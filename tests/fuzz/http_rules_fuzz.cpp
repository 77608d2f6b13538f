// What the update client decides from a server's headers: the announced length, redirects
// and whether a body is whole. Any header value or Location gives a decision that keeps the
// rules: no length past the cap, no redirect off the server or past the limit.
#include <QString>
#include <QUrl>

#include "fuzz_input.h"
#include "webupdate/http_rules.h"

using namespace marrowen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const int hop = in.byte() % 6;
  const std::string_view lengthText = in.take(in.byte() % 32);
  const std::string_view location = in.rest();

  constexpr qint64 kCap = 64 * 1024 * 1024;
  const QByteArray value(lengthText.data(), static_cast<qsizetype>(lengthText.size()));
  const AnnouncedLength length = announcedLength(value, true, kCap);
  const QString lengthRefusal = announcedLengthRefusal(length, kCap);
  fuzz::Expect(length.kind != AnnouncedLength::None, "a present header taken as none");
  fuzz::Expect(lengthRefusal.isEmpty() == (length.kind == AnnouncedLength::Valid), "refusal and kind disagree");
  if (length.kind == AnnouncedLength::Valid) {
    fuzz::Expect(length.bytes >= 0 && length.bytes <= kCap, "a length past the cap taken");
    fuzz::Expect(value.trimmed().toLongLong() == length.bytes, "a length other than its digits");
    fuzz::Expect(incompleteBodyRefusal(length, length.bytes).isEmpty(), "a whole body refused");
    fuzz::Expect(!incompleteBodyRefusal(length, length.bytes + 1).isEmpty(), "a longer body taken as whole");
  }

  const QUrl origin(QStringLiteral("https://updates.example.org/download/update/x"));
  const QUrl target =
      origin.resolved(QUrl(QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size()))));
  if (redirectRefusal(origin, target, hop, 3).isEmpty()) {
    fuzz::Expect(hop <= 3, "a redirect past the limit followed");
    fuzz::Expect(target.scheme() == QLatin1String("https"), "a redirect off https followed");
    fuzz::Expect(target.host().compare(origin.host(), Qt::CaseInsensitive) == 0, "a redirect to another host followed");
    fuzz::Expect(target.port(443) == 443 && target.userInfo().isEmpty(), "a redirect to another port followed");
  }
  return 0;
}
