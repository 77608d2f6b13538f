#pragma once
// What the HTTPS client decides from a reply's headers and the bytes that came: the body's
// announced length, whether a redirect is followed, and whether a body is whole. Kept apart
// from the network code so that tests and the fuzzer reach every rule directly.
#include <QByteArray>
#include <QString>
#include <QUrl>

struct AnnouncedLength {
  enum Kind { None, Valid, Invalid, TooLarge };
  Kind kind = None;
  qint64 bytes = -1;  // when Valid
};

// A Content-Length value (nothing when `present` is false) against the largest body taken:
// decimal digits only, blanks around allowed; anything else (a sign, a list, words, a
// number past 64 bits) is Invalid.
AnnouncedLength announcedLength(const QByteArray& value, bool present, qint64 cap);

// Why a reply with this length is refused; empty when it is not.
QString announcedLengthRefusal(const AnnouncedLength& length, qint64 cap);

// Whether the `hop`-th redirect (counting from 1), from a request to `origin` to `target`,
// is followed: only to https on the same host and port, without user name or password,
// and at most `maxHops` times. Empty when followed, else the reason.
QString redirectRefusal(const QUrl& origin, const QUrl& target, int hop, int maxHops);

// Why a body of `received` bytes is not the whole of one announced as `length`; empty
// when it is whole (or no length was announced).
QString incompleteBodyRefusal(const AnnouncedLength& length, qint64 received);
