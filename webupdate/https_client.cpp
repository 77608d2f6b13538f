#include "webupdate/https_client.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <memory>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

QUrl defaultServerUrl() { return QUrl(QStringLiteral(MARROWEN_DEFAULT_SERVER_URL)); }

QByteArray builtInPublicKey() { return QByteArray(MARROWEN_UPDATE_PUBLIC_KEY).trimmed(); }

bool processHasRaisedRights() {
#if defined(Q_OS_WIN)
  return false;
#else
  return geteuid() == 0 || getuid() != geteuid() || getgid() != getegid() ||
         qEnvironmentVariableIsSet("PKEXEC_UID");
#endif
}

ServerSettings ServerSettings::forThisBuild(const QByteArray& userAgent) {
  return forThisBuild(userAgent, processHasRaisedRights());
}

ServerSettings ServerSettings::forThisBuild(const QByteArray& userAgent, bool raisedRights) {
  ServerSettings s;
  s.userAgent = userAgent;
  s.baseUrl = defaultServerUrl();
  s.publicKey = builtInPublicKey();
  if (raisedRights) return s;
  const QUrl fromEnv(qEnvironmentVariable("MARROWEN_SERVER_URL"), QUrl::StrictMode);
  if (fromEnv.isValid() && fromEnv.scheme() == QLatin1String("https") && !fromEnv.host().isEmpty())
    s.baseUrl = fromEnv;
  return s;
}

int ServerSettings::programDeadlineFor(qint64 size) const {
  const qint64 rate = std::max<qint64>(1, programMinBytesPerSecond);
  const qint64 ms = programDeadlineMs + std::max<qint64>(0, size) * 1000 / rate;
  return static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max()));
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
  // A redirect may move within the server, never to another scheme, host or port.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setMaximumRedirectsAllowed(3);
  return request;
}

namespace {
// Errors of the connection, the TLS layer, a refused redirect or the protocol: no reply
// counts. The others come with an HTTP status that the caller reports.
bool transportError(QNetworkReply::NetworkError e) {
  return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied) ||
         (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure);
}

struct TransferState {
  QString stopReason;
  qint64 received = 0;
  bool done = false;
};
}  // namespace

void HttpsClient::transfer(const QString& path, const Limits& limits, BodySink sink,
                           std::function<void(const HttpReply&, qint64)> done) {
  if (!settings_.hasServer()) {
    HttpReply none;
    none.error = QStringLiteral("no update server is set up for this build");
    QTimer::singleShot(0, &manager_, [done, none] { done(none, 0); });
    return;
  }
  QNetworkReply* reply = manager_.get(requestFor(path));
  auto state = std::make_shared<TransferState>();
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  const QPointer<QNetworkReply> guard(reply);
  auto stop = [guard, state](const QString& why) {
    if (state->stopReason.isEmpty()) state->stopReason = why;
    if (guard && guard->isRunning()) guard->abort();
  };
  QObject::connect(deadline, &QTimer::timeout, reply,
                   [stop] { stop(QStringLiteral("the server did not answer in time")); });
  deadline->start(limits.deadlineMs);

  const qint64 cap = limits.maxBytes;
  const auto tooLarge = [cap] { return QStringLiteral("the server's answer is larger than %1 bytes").arg(cap); };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [=] {
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid()) return;
    if (announced.toLongLong() > cap) {
      stop(tooLarge());
      return;
    }
    if (limits.deadlineForSize) deadline->start(limits.deadlineForSize(announced.toLongLong()));
  });
  auto drain = [=] {
    if (!state->stopReason.isEmpty()) return;
    const QByteArray piece = reply->read(cap + 1 - state->received);
    if (piece.isEmpty()) return;
    state->received += piece.size();
    if (state->received > cap) {
      stop(tooLarge());
      return;
    }
    const QString refused = sink(piece);
    if (!refused.isEmpty()) stop(refused);
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
    if (state->done) return;
    state->done = true;
    drain();
    deadline->stop();
    HttpReply out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!state->stopReason.isEmpty()) {
      out.error = state->stopReason;
    } else if (!status.isValid() || transportError(reply->error())) {
      out.error = reply->errorString();
    } else {
      out.replied = true;
      out.status = status.toInt();
      out.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
      if (out.statusText.isEmpty()) out.statusText = QStringLiteral("HTTP status %1").arg(out.status);
      const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
      if (announced.isValid() && announced.toLongLong() != state->received) {
        out.replied = false;
        out.error = QStringLiteral("only %1 of %2 bytes received").arg(state->received).arg(announced.toLongLong());
      }
    }
    reply->deleteLater();
    done(out, state->received);
  });
}

void HttpsClient::getAsync(const QString& path, qint64 maxBytes, std::function<void(const HttpReply&)> done) {
  auto body = std::make_shared<QByteArray>();
  transfer(path, Limits{maxBytes, settings_.textDeadlineMs, {}},
           [body](const QByteArray& piece) {
             *body += piece;
             return QString();
           },
           [body, done](const HttpReply& reply, qint64) {
             HttpReply out = reply;
             if (out.replied) out.body = *body;
             done(out);
           });
}

HttpReply HttpsClient::get(const QString& path, qint64 maxBytes) {
  HttpReply result;
  bool finished = false;
  QEventLoop loop;
  getAsync(path, maxBytes, [&](const HttpReply& r) {
    result = r;
    finished = true;
    loop.quit();
  });
  // The reply is handled only from the event loop, so it cannot end before this wait.
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

HttpsClient::Download HttpsClient::download(const QString& path, const BodySink& sink) {
  Download result;
  bool finished = false;
  QEventLoop loop;
  const ServerSettings& s = settings_;
  // Until the server announces the size, the largest program's time is allowed.
  transfer(path,
           Limits{kMaxProgramSize, s.programDeadlineFor(kMaxProgramSize),
                  [&s](qint64 size) { return s.programDeadlineFor(size); }},
           sink, [&](const HttpReply& reply, qint64 received) {
             result.size = received;
             if (!reply.replied)
               result.error = reply.error;
             else if (reply.status != 200)
               result.error = reply.statusText;
             else if (received == 0)
               result.error = QStringLiteral("the server sent an empty file");
             else
               result.ok = true;
             finished = true;
             loop.quit();
           });
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}
