/*
 * Decisions over a reply's headers and byte counts, with no network state of their own.
 * announcedLength turns a Content-Length value into a kind. announcedLengthRefusal and
 * incompleteBodyRefusal turn that kind into a reason, and redirectRefusal vets each redirect hop.
 * Each refusal is empty when nothing is refused, so callers only test isEmpty().
 */
#include "webupdate/http_rules.h"

#include <limits>

AnnouncedLength announcedLength(const QByteArray& value, bool present, qint64 cap) {
  AnnouncedLength out;
  if (!present) return out;
  const QByteArray digits = value.trimmed();
  // Set to Invalid before parsing, so every early return below reports Invalid; only a complete
  // run of digits reaches the final kind.
  out.kind = AnnouncedLength::Invalid;
  if (digits.isEmpty()) return out;
  qint64 n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return out;
    const int d = c - '0';
    // Overflow is checked before multiplying. With d = 7, n may be at most (max - 7) / 10, so a
    // value past 64 bits returns Invalid instead of wrapping.
    if (n > (std::numeric_limits<qint64>::max() - d) / 10) return out;
    n = n * 10 + d;
  }
  out.bytes = n;
  // A length equal to the cap is still Valid; only a strictly larger one is TooLarge.
  out.kind = n > cap ? AnnouncedLength::TooLarge : AnnouncedLength::Valid;
  return out;
}

QString announcedLengthRefusal(const AnnouncedLength& length, qint64 cap) {
  switch (length.kind) {
    case AnnouncedLength::TooLarge:
      return QStringLiteral("the server's answer is larger than %1 bytes").arg(cap);
    case AnnouncedLength::Invalid:
      return QStringLiteral("the server's answer has no valid length");
    case AnnouncedLength::None:
    case AnnouncedLength::Valid:
      break;
  }
  return {};
}

QString redirectRefusal(const QUrl& origin, const QUrl& target, int hop, int maxHops) {
  // hop counts from 1, so with maxHops 5 the sixth redirect is refused.
  if (hop > maxHops) return QStringLiteral("the server redirected more than %1 times").arg(maxHops);
  const bool sameServer = target.isValid() && target.scheme() == QLatin1String("https") &&
                          origin.scheme() == QLatin1String("https") && !target.host().isEmpty() &&
                          target.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
                          target.port(443) == origin.port(443) && target.userInfo().isEmpty();
  if (!sameServer)
    return QStringLiteral("the server redirected to another address (%1), which is not followed")
        .arg(target.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                    QUrl::RemoveFragment));
  return {};
}

QString incompleteBodyRefusal(const AnnouncedLength& length, qint64 received) {
  if (length.kind != AnnouncedLength::Valid || length.bytes == received) return {};
  return QStringLiteral("only %1 of %2 bytes received").arg(received).arg(length.bytes);
}
