#pragma once
// A small HTTPS server on 127.0.0.1 for the tests, with a certificate from a throwaway CA
// made at test time. It answers in the same thread, while the client waits in its loop.
#include <QByteArray>
#include <QHash>
#include <QSslServer>
#include <QStringList>

#include "webupdate/https_client.h"

struct Route {
  int status = 200;
  QByteArray reason = "OK";
  QByteArray body;
  qint64 announcedLength = -1;  // Content-Length; -1: the body's size
};

class TlsTestServer : public QObject {
 public:
  TlsTestServer();

  void setRoute(const QString& path, Route route) { routes_[path] = std::move(route); }
  void setBody(const QString& path, const QByteArray& body) { routes_[path] = Route{200, "OK", body}; }

  // Address and trusted CA for a client of this server.
  ServerSettings settings() const;
  QStringList requestedPaths;

  // Settings for an address on which nothing listens.
  static ServerSettings closedPortSettings();

 private:
  void serve(QTcpSocket* socket);

  QSslServer server_;
  QHash<QString, Route> routes_;
};
