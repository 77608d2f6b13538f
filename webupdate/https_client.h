#pragma once
// Blocking HTTPS requests to the update server. Certificates are always verified.
#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

struct ServerSettings {
  QUrl baseUrl;
  QByteArray userAgent;
  // Trusted besides the system's certificate authorities (tests bring their own).
  QList<QSslCertificate> extraCaCertificates;
  // A request that receives nothing for this long ends with an error.
  int inactivityTimeoutMs = 30000;

  // The built-in address, or MARROWEN_SERVER_URL when that is an https address.
  static ServerSettings fromEnvironment(const QByteArray& userAgent);
};

QUrl defaultServerUrl();

struct HttpReply {
  bool replied = false;  // false: no reply came, see `error`
  int status = 0;
  QString statusText;
  QByteArray body;
  QString error;
};

struct DownloadResult {
  bool ok = false;
  QString error;  // the reason when not ok
};

class HttpsClient {
 public:
  explicit HttpsClient(ServerSettings settings);

  const ServerSettings& settings() const { return settings_; }
  QUrl urlOf(const QString& path) const;

  // GET `path`; waits for the end while other events, but no user input, are handled.
  HttpReply get(const QString& path);

  // GET `path` into `filePath`. Succeeds only for a complete status-200 body that is a
  // program for this system; the file then is executable. On failure the file is removed.
  DownloadResult downloadProgram(const QString& path, const QString& filePath);

 private:
  QNetworkRequest requestFor(const QString& path) const;

  ServerSettings settings_;
  QNetworkAccessManager manager_;
};
