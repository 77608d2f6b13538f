/*
 * Makes minisign key pairs and signatures for the updater tests by running the minisign program.
 * Keys go into one temporary folder that lasts as long as the test program. The trusted and
 * untrusted keys are each made on first use and then shared. signWith writes the bytes to a file
 * of its own, signs it and returns the signature text. A failed run is recorded as a test failure,
 * and the result is then empty or partial.
 */
#include "test_signer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

// Gives an empty array when the file cannot be opened, so missing output reads as empty bytes.
QByteArray readAll_(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool minisign(const QStringList& args) {
  QProcess p;
  // With standard input at the null device, any prompt reads end of input instead of waiting for a
  // terminal.
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("minisign"), args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    ADD_FAILURE() << "minisign " << args.join(' ').toStdString() << ": "
                  << p.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

// The folder lives as long as the test program, so its keys do too.
QTemporaryDir& keyFolder() {
  static QTemporaryDir dir;
  return dir;
}

// -W makes a key with no password, so signing later needs no input.
TestKey makeKey(const QString& name) {
  const QString pub = keyFolder().filePath(name + ".pub");
  const QString secret = keyFolder().filePath(name + ".key");
  minisign({"-G", "-W", "-p", pub, "-s", secret});
  // Keeps only the public key file's second line, or empty bytes if the file has fewer lines.
  const QList<QByteArray> lines = readAll_(pub).split('\n');
  return {secret, lines.size() > 1 ? lines[1].trimmed() : QByteArray()};
}

}  // namespace

const TestKey& trustedTestKey() {
  static const TestKey key = makeKey("trusted");
  return key;
}

const TestKey& untrustedTestKey() {
  static const TestKey key = makeKey("untrusted");
  return key;
}

QByteArray signWith(const TestKey& key, const QByteArray& file, const QString& trustedComment, bool legacy) {
  // The folder and the signature are removed when this returns, after the signature text has been
  // read.
  QTemporaryDir dir;
  const QString path = dir.filePath("file");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) {
    ADD_FAILURE() << "cannot write the file to sign";
    return {};
  }
  f.close();
  QStringList args{"-S", "-s", key.secretKeyPath, "-m", path, "-t", trustedComment, "-x", path + ".minisig"};
  if (legacy) args << "-l";
  minisign(args);
  return readAll_(path + ".minisig");
}
