#pragma once
// Update keys and signatures made at test time with Debian's minisign: a throwaway key
// pair for the build under test and another one that the build does not trust.
#include <QByteArray>
#include <QString>

struct TestKey {
  QString secretKeyPath;
  QByteArray publicKeyLine;  // the second line of its minisign.pub
};

const TestKey& trustedTestKey();
const TestKey& untrustedTestKey();

// The .minisig text minisign writes for `file` with `trustedComment`; `legacy` makes the
// old kind signed over the file itself.
QByteArray signWith(const TestKey& key, const QByteArray& file, const QString& trustedComment, bool legacy = false);
