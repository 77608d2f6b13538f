#include "tls_test_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

struct TestCa {
  QSslCertificate ca;
  QSslCertificate serverCert;
  QSslKey serverKey;
};

// ASSERT_* only returns from this function, so a failed step records the failure and the caller
// goes on with the next one.
void Openssl(const QString& dir, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QStringLiteral("openssl"), args);
  ASSERT_TRUE(p.waitForFinished(30000)) << "openssl did not finish";
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

QByteArray readFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Made once per test program: a CA and a certificate for 127.0.0.1 signed by it.
const TestCa& Ca() {
  // The lambda runs once, on the first call, and the result is kept for the rest of the program.
  static const std::unique_ptr<TestCa> ca = [] {
    auto made = std::make_unique<TestCa>();
    QTemporaryDir dir;
    const QString d = dir.path();
    // A P-256 key with -nodes, so the private key files are written without a passphrase.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    Openssl(d, QStringList{"req", "-x509"} + ec +
                   QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                               "/CN=Throwaway Test CA", "-addext",
                               "basicConstraints=critical,CA:TRUE", "-addext",
                               "keyUsage=critical,keyCertSign,cRLSign"});
    Openssl(d, QStringList{"req", "-new"} + ec +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    QFile ext(dir.filePath("server.ext"));
    if (ext.open(QIODevice::WriteOnly))
      ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n");
    ext.close();
    Openssl(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-set_serial", "2", "-days", "2", "-out", "server.pem", "-extfile", "server.ext"});
    made->ca = QSslCertificate(readFileBytes(dir.filePath("ca.pem")));
    made->serverCert = QSslCertificate(readFileBytes(dir.filePath("server.pem")));
    made->serverKey = QSslKey(readFileBytes(dir.filePath("server.key")), QSsl::Ec);
    return made;
  }();
  return *ca;
}

}  // namespace

TlsTestServer::TlsTestServer() {
  const TestCa& ca = Ca();
  EXPECT_FALSE(ca.serverKey.isNull());
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(ca.serverCert);
  tls.setPrivateKey(ca.serverKey);
  // The server asks for no client certificate.
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(tls);
  // Port 0 lets the system choose a free port, which baseUrl reads back.
  EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  // Drains every waiting connection, since one signal can stand for several.
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* s = server_.nextPendingConnection()) serve(s);
  });
}

void TlsTestServer::serve(QTcpSocket* socket) {
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // The buffer is shared between readyRead calls, because a header can arrive in pieces.
  auto buffer = std::make_shared<QByteArray>();
  auto onData = [this, socket, buffer] {
    *buffer += socket->readAll();
    // Nothing is answered until the blank line that ends the header; any request body is ignored.
    if (!buffer->contains("\r\n\r\n")) return;
    // For "GET /v.txt HTTP/1.1", the split gives "/v.txt" at index 1.
    const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
    buffer->clear();
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    // Every path is recorded, including ones with no route and silent ones.
    requestedPaths << path;
    const Route route = routes_.value(path, Route{404, "Not Found", "no such file"});
    // A silent route leaves the socket open without a reply, so the client's own timeouts are
    // tested.
    if (route.silent) return;
    // announcedLength can differ from the real body size, to test a client against a wrong
    // Content-Length.
    const qint64 length = route.announcedLength >= 0 ? route.announcedLength : route.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason +
                      "\r\nContent-Type: application/octet-stream\r\n";
    if (route.sendLength) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    auto end = [socket, abort = route.abortAfterBody] {
      if (abort)
        socket->abort();
      else
        socket->disconnectFromHost();
    };
    if (route.trickleMs <= 0) {
      socket->write(route.body);
      end();
      return;
    }
    // Parented to the socket, the timer is deleted together with it.
    auto* trickle = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(trickle, &QTimer::timeout, socket, [socket, trickle, sent, body = route.body, end] {
      // For body "1.6" at 700 ms, ticks 1–3 each send one byte and the fourth ends the connection,
      // about 2.8 s after the header.
      if (*sent >= body.size()) {
        trickle->stop();
        end();
        return;
      }
      socket->write(body.mid((*sent)++, 1));
    });
    trickle->start(route.trickleMs);
  };
  connect(socket, &QTcpSocket::readyRead, this, onData);
  // Data that arrived before readyRead was connected would otherwise raise no signal and never be
  // read.
  if (socket->bytesAvailable() > 0) onData();
}

QString TlsTestServer::baseUrl(const QString& host) const {
  return QStringLiteral("https://%1:%2").arg(host).arg(server_.serverPort());
}

ServerSettings TlsTestServer::settings(const QString& host) const {
  ServerSettings s;
  s.baseUrl = QUrl(baseUrl(host));
  s.userAgent = "marrowen-tests";
  s.extraCaCertificates = {Ca().ca};
  s.inactivityTimeoutMs = 20000;
  return s;
}

// Listening on port 0 finds a port that was free a moment ago; once it is closed, nothing of this
// program listens there.
ServerSettings TlsTestServer::closedPortSettings() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  ServerSettings s;
  s.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
  s.extraCaCertificates = {Ca().ca};
  s.inactivityTimeoutMs = 20000;
  return s;
}
