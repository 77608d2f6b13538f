#include "webupdate/https_client.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QtGlobal>
#include <memory>

#include "core/program_header.h"

QUrl defaultServerUrl() { return QUrl(QStringLiteral(MARROWEN_DEFAULT_SERVER_URL)); }

ServerSettings ServerSettings::fromEnvironment(const QByteArray& userAgent) {
  ServerSettings s;
  s.userAgent = userAgent;
  s.baseUrl = defaultServerUrl();
  const QUrl fromEnv(qEnvironmentVariable("MARROWEN_SERVER_URL"), QUrl::StrictMode);
  if (fromEnv.isValid() && fromEnv.scheme() == QLatin1String("https") && !fromEnv.host().isEmpty())
    s.baseUrl = fromEnv;
  return s;
}

HttpsClient::HttpsClient(ServerSettings settings) : settings_(std::move(settings)) {}

QUrl HttpsClient::urlOf(const QString& path) const {
  QUrl url = settings_.baseUrl;
  QString base = url.path();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  url.setPath(base + path);
  return url;
}

QNetworkRequest HttpsClient::requestFor(const QString& path) const {
  QNetworkRequest request(urlOf(path));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!settings_.extraCaCertificates.isEmpty()) tls.addCaCertificates(settings_.extraCaCertificates);
  request.setSslConfiguration(tls);
  if (!settings_.userAgent.isEmpty())
    request.setHeader(QNetworkRequest::UserAgentHeader, settings_.userAgent);
  request.setTransferTimeout(settings_.inactivityTimeoutMs);
  return request;
}

namespace {
using ReplyPtr = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

ReplyPtr Own(QNetworkReply* r) {
  return ReplyPtr(r, [](QNetworkReply* p) { p->deleteLater(); });
}

void WaitFor(QNetworkReply* reply) {
  if (reply->isFinished()) return;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Fills status fields; false when no HTTP reply came at all.
bool ReadStatus(QNetworkReply* reply, HttpReply& out) {
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    out.replied = false;
    out.error = reply->errorString();
    return false;
  }
  out.replied = true;
  out.status = status.toInt();
  out.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  if (out.statusText.isEmpty()) out.statusText = QStringLiteral("HTTP status %1").arg(out.status);
  return true;
}
}  // namespace

HttpReply HttpsClient::get(const QString& path) {
  auto reply = Own(manager_.get(requestFor(path)));
  WaitFor(reply.get());
  HttpReply out;
  if (ReadStatus(reply.get(), out)) out.body = reply->readAll();
  return out;
}

DownloadResult HttpsClient::downloadProgram(const QString& path, const QString& filePath) {
  QFile file(filePath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return {false, file.errorString()};

  auto reply = Own(manager_.get(requestFor(path)));
  QString writeError;
  qint64 received = 0;
  QByteArray head;
  auto drain = [&] {
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty() || !writeError.isEmpty()) return;
    if (head.size() < static_cast<qsizetype>(marrowen::kProgramHeaderSize))
      head += chunk.left(static_cast<qsizetype>(marrowen::kProgramHeaderSize) - head.size());
    received += chunk.size();
    if (file.write(chunk) != chunk.size()) {
      writeError = file.errorString();
      reply->abort();
    }
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
  WaitFor(reply.get());
  drain();
  const bool flushed = file.flush();
  file.close();

  auto fail = [&](const QString& reason) {
    QFile::remove(filePath);
    return DownloadResult{false, reason};
  };
  if (!writeError.isEmpty()) return fail(writeError);
  if (!flushed) return fail(file.errorString());
  HttpReply status;
  if (!ReadStatus(reply.get(), status)) return fail(status.error);
  if (status.status != 200) return fail(status.statusText);
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  if (announced.isValid() && received < announced.toLongLong())
    return fail(QStringLiteral("only %1 of %2 bytes received").arg(received).arg(announced.toLongLong()));
  if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
  if (received == 0) return fail(QStringLiteral("the server sent an empty file"));
  if (!marrowen::isProgramFor(std::string_view(head.constData(), static_cast<std::size_t>(head.size())),
                              marrowen::thisPlatform()))
    return fail(QStringLiteral("the file received is not a program for this system"));
  if (!file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::ExeOther))
    return fail(file.errorString());
  return {true, {}};
}
