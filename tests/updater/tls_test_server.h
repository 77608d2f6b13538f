#pragma once
// A small HTTPS server on 127.0.0.1 for the tests, with a certificate from a throwaway CA
// made at test time. It answers in the same thread, while the client waits in its loop.
#include <QByteArray>
#include <QHash>
#include <QSslServer>
#include <QStringList>

#include "webupdate/https_client.h"

struct Route {
  Route() = default;
  Route(int status_, QByteArray reason_, QByteArray body_, qint64 announcedLength_ = -1)
      : status(status_), reason(std::move(reason_)), body(std::move(body_)), announcedLength(announcedLength_) {}

  int status = 200;
  QByteArray reason = "OK";
  QByteArray body;
  qint64 announcedLength = -1;  // Content-Length; -1: the body's size
  bool sendLength = true;       // false: no Content-Length, the end is the connection's
  bool abortAfterBody = false;  // end the connection without a TLS close
  QByteArray location;          // a Location header, for redirects
  int trickleMs = 0;            // > 0: the body goes out one byte per this many ms
  bool silent = false;          // the request is read and never answered
};

class TlsTestServer : public QObject {
 public:
  TlsTestServer();

  void setRoute(const QString& path, Route route) { routes_[path] = std::move(route); }
  void setBody(const QString& path, const QByteArray& body) { routes_[path] = Route{200, "OK", body}; }

  // Address and trusted CA for a client of this server, under the host name `host`
  // (its certificate holds 127.0.0.1 and localhost).
  ServerSettings settings(const QString& host = QStringLiteral("127.0.0.1")) const;
  QString baseUrl(const QString& host = QStringLiteral("127.0.0.1")) const;
  QStringList requestedPaths;

  // Settings for an address on which nothing listens.
  static ServerSettings closedPortSettings();

 private:
  void serve(QTcpSocket* socket);

  QSslServer server_;
  QHash<QString, Route> routes_;
};
