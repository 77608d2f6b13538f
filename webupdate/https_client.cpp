/*
 * Builds HTTPS requests from ServerSettings and runs each through transfer. transfer ties a
 * reply's signals to a shared TransferState: a deadline timer, an optional slow-rate timer,
 * redirect and length checks, and a draining read that hands each piece to a sink. It reports
 * exactly once through its done callback and returns a cancel function. getAsync collects the body
 * in memory without blocking. get and download block in waitFor until their done callback calls
 * ended, using the TransferWait dialog when one is set and a plain event loop otherwise.
 */
#include "webupdate/https_client.h"

#include "webupdate/http_rules.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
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
  // Running as root, with differing real and effective user or group ids, or under pkexec (which
  // sets PKEXEC_UID) counts as raised rights.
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
  // With raised rights the environment is never read, so the built-in address stays.
  if (raisedRights) return s;
  // An unset variable gives an empty, invalid URL, and a non-https or host-less one is ignored;
  // either way the built-in address stays.
  const QUrl fromEnv(qEnvironmentVariable("MARROWEN_SERVER_URL"), QUrl::StrictMode);
  if (fromEnv.isValid() && fromEnv.scheme() == QLatin1String("https") && !fromEnv.host().isEmpty())
    s.baseUrl = fromEnv;
  return s;
}

int ServerSettings::programDeadlineFor(qint64 size) const {
  const qint64 rate = std::max<qint64>(1, programMinBytesPerSecond);
  // A fixed allowance plus the size's time at the minimum rate: 2097152 bytes at 65536 B/s adds
  // 32000 ms. The rate is floored at 1 and a negative size counts as 0.
  const qint64 ms = programDeadlineMs + std::max<qint64>(0, size) * 1000 / rate;
  // Clamped so that a huge size still gives a usable int for QTimer.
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
  // Peer verification is forced on; extra CA certificates are added to the default set, not put in
  // its place.
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!settings_.extraCaCertificates.isEmpty()) tls.addCaCertificates(settings_.extraCaCertificates);
  request.setSslConfiguration(tls);
  if (!settings_.userAgent.isEmpty())
    request.setHeader(QNetworkRequest::UserAgentHeader, settings_.userAgent);
  request.setTransferTimeout(settings_.inactivityTimeoutMs);
  // Every redirect is put to redirectRefusal before it is followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  // One more than kMaxRedirects, so Qt does not end the chain before redirectRefusal can give its
  // counted reason.
  request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
  return request;
}

namespace {
// Errors of the connection, the TLS layer, a refused redirect or the protocol: no reply
// counts. The others come with an HTTP status that the caller reports.
bool transportError(QNetworkReply::NetworkError e) {
  // Relies on QNetworkReply's numeric grouping: codes below ContentAccessDenied are connection,
  // proxy and TLS errors, and the Protocol* range covers protocol faults.
  return (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied) ||
         (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure);
}

// Shared by the reply's handlers and the returned cancel function, so it lives as long as
// whichever is last.
struct TransferState {
  QString stopReason;
  bool cancelled = false;
  qint64 received = 0;
  qint64 receivedAtWindowStart = 0;
  AnnouncedLength length;
  int redirects = 0;
  bool done = false;
};

// With 4096 B/s and 30000 ms this reads "less than 4 KiB a second for 30 seconds".
QString slowText(qint64 bytesPerSecond, int windowMs) {
  return QStringLiteral("the server sent less than %1 KiB a second for %2 seconds, so the download was stopped. "
                        "Please try again later.")
      .arg(QString::number(bytesPerSecond / 1024.0), QString::number(windowMs / 1000.0));
}
}  // namespace

std::function<void()> HttpsClient::transfer(const QString& path, const Limits& limits, BodySink sink,
                                            std::function<void(const HttpReply&, qint64)> done) {
  // Even without a server the failure arrives through done from the event loop, never before
  // transfer returns, so waitFor's early check behaves the same.
  if (!settings_.hasServer()) {
    HttpReply none;
    none.error = QStringLiteral("no update server is set up for this build");
    QTimer::singleShot(0, &manager_, [done, none] { done(none, 0); });
    return [] {};
  }
  const QNetworkRequest request = requestFor(path);
  QNetworkReply* reply = manager_.get(request);
  auto state = std::make_shared<TransferState>();
  // Parented to the reply, so both timers are deleted along with it.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  // The guard lets a late cancel run after the reply has been deleted.
  const QPointer<QNetworkReply> guard(reply);
  auto stop = [guard, state](const QString& why) {
    // The first reason wins; the abort and later stops never overwrite it.
    if (state->stopReason.isEmpty()) state->stopReason = why;
    if (guard && guard->isRunning()) guard->abort();
  };
  QObject::connect(deadline, &QTimer::timeout, reply,
                   [stop] { stop(QStringLiteral("the server did not answer in time")); });
  deadline->start(limits.deadlineMs);
  if (limits.slowBytesPerSecond > 0 && limits.slowWindowMs > 0) {
    auto* slow = new QTimer(reply);
    QObject::connect(slow, &QTimer::timeout, reply, [=] {
      const qint64 came = state->received - state->receivedAtWindowStart;
      state->receivedAtWindowStart = state->received;
      // The timer repeats, so each window is checked in turn. At 1024 B/s over 10000 ms, fewer
      // than 10240 bytes in a window stops the transfer.
      if (came * 1000 < limits.slowBytesPerSecond * limits.slowWindowMs)
        stop(slowText(limits.slowBytesPerSecond, limits.slowWindowMs));
    });
    slow->start(limits.slowWindowMs);
  }

  const QUrl origin = request.url();
  QObject::connect(reply, &QNetworkReply::redirected, reply, [=](const QUrl& target) {
    const QString refused = redirectRefusal(origin, target, ++state->redirects, kMaxRedirects);
    if (!refused.isEmpty()) {
      stop(refused);
      return;
    }
    // Under UserVerifiedRedirectPolicy, Qt follows the redirect only once this signal is emitted.
    emit reply->redirectAllowed();
  });
  const qint64 cap = limits.maxBytes;
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [=] {
    // Recomputed on each metadata change, so the final response's header replaces that of any
    // redirect.
    state->length = announcedLength(reply->rawHeader("Content-Length"), reply->hasRawHeader("Content-Length"), cap);
    if (const QString refused = announcedLengthRefusal(state->length, cap); !refused.isEmpty()) {
      stop(refused);
      return;
    }
    // Once the size is known, the deadline restarts from now with the size-based time.
    if (state->length.kind == AnnouncedLength::Valid && limits.deadlineForSize)
      deadline->start(limits.deadlineForSize(state->length.bytes));
  });
  auto drain = [=] {
    if (!state->stopReason.isEmpty()) return;
    // Reads at most one byte past the cap: with cap 100 and 90 bytes received, up to 11 bytes are
    // read. An overflow is therefore seen without buffering more.
    const QByteArray piece = reply->read(cap + 1 - state->received);
    if (piece.isEmpty()) return;
    state->received += piece.size();
    if (state->received > cap) {
      stop(announcedLengthRefusal({AnnouncedLength::TooLarge, state->received}, cap));
      return;
    }
    // The sink may refuse the content; its reason stops the transfer like any other.
    const QString refused = sink(piece);
    if (!refused.isEmpty()) {
      stop(refused);
      return;
    }
    // The total is -1 when no valid length was announced.
    if (limits.progress)
      limits.progress(state->received, state->length.kind == AnnouncedLength::Valid ? state->length.bytes : -1);
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
    // done runs once; once it is set, the cancel function does nothing.
    if (state->done) return;
    state->done = true;
    // Takes any bytes still buffered when finished arrives.
    drain();
    deadline->stop();
    HttpReply out;
    out.cancelled = state->cancelled;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The order of precedence: the client's own stop reason, then Qt's transport error, then the
    // HTTP status.
    if (!state->stopReason.isEmpty()) {
      out.error = state->stopReason;
    } else if (!status.isValid() || transportError(reply->error())) {
      out.error = reply->errorString();
    } else {
      out.replied = true;
      out.status = status.toInt();
      out.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
      if (out.statusText.isEmpty()) out.statusText = QStringLiteral("HTTP status %1").arg(out.status);
      // A body shorter or longer than its announced length turns the reply into an error.
      if (const QString cut = incompleteBodyRefusal(state->length, state->received); !cut.isEmpty()) {
        out.replied = false;
        out.error = cut;
      }
    }
    // Deferred, because this runs inside the reply's own signal.
    reply->deleteLater();
    done(out, state->received);
  });
  return [stop, state] {
    if (state->done) return;
    // Marks the reply as cancelled, so callers can tell a Cancel from a failure.
    state->cancelled = true;
    stop(QStringLiteral("cancelled"));
  };
}

void HttpsClient::getAsync(const QString& path, qint64 maxBytes, std::function<void(const HttpReply&)> done) {
  auto body = std::make_shared<QByteArray>();
  transfer(path, Limits{maxBytes, settings_.textDeadlineMs, {}, 0, 0, {}},
           [body](const QByteArray& piece) {
             *body += piece;
             return QString();
           },
           [body, done](const HttpReply& reply, qint64) {
             HttpReply out = reply;
             // The body is attached only to a real HTTP reply, whatever its status.
             if (out.replied) out.body = *body;
             done(out);
           });
}

void HttpsClient::waitFor(const QString& what, QEventLoop& loop, const bool& finished,
                          const std::function<void()>& cancel) {
  // The reply is handled only from an event loop, so it cannot end before this wait.
  if (finished) return;
  // The dialog's wait takes user input so Cancel works; the plain loop shuts input out.
  if (wait_)
    wait_->wait(what, cancel);
  else
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  // A wait ended from outside (the application quitting) ends the transfer as a Cancel.
  if (!finished) cancel();
}

// Ends whichever wait waitFor started.
void HttpsClient::ended(QEventLoop& loop) {
  if (wait_)
    wait_->end();
  else
    loop.quit();
}

HttpReply HttpsClient::get(const QString& path, qint64 maxBytes, const QString& what) {
  HttpReply result;
  bool finished = false;
  QEventLoop loop;
  auto body = std::make_shared<QByteArray>();
  const std::function<void()> cancel = transfer(
      path, Limits{maxBytes, settings_.textDeadlineMs, {}, 0, 0, {}},
      [body](const QByteArray& piece) {
        *body += piece;
        return QString();
      },
      [&, body](const HttpReply& r, qint64) {
        result = r;
        if (result.replied) result.body = *body;
        finished = true;
        ended(loop);
      });
  waitFor(what, loop, finished, cancel);
  return result;
}

HttpsClient::Download HttpsClient::download(const QString& path, const BodySink& sink, const QString& what) {
  Download result;
  bool finished = false;
  QEventLoop loop;
  // A reference into settings_, captured by the size-deadline function.
  const ServerSettings& s = settings_;
  // Until the server announces the size, the largest program's time is allowed.
  Limits limits{kMaxProgramSize, s.programDeadlineFor(kMaxProgramSize),
                [&s](qint64 size) { return s.programDeadlineFor(size); }, s.slowBytesPerSecond, s.slowWindowMs,
                [this](qint64 received, qint64 total) {
                  if (wait_) wait_->progress(received, total);
                }};
  const std::function<void()> cancel = transfer(path, limits, sink, [&](const HttpReply& reply, qint64 received) {
    // size holds the bytes received even when the download fails.
    result.size = received;
    result.cancelled = reply.cancelled;
    // Checked in order: no reply means its transport error, a status other than 200 means the
    // status text, and zero bytes means an empty file.
    if (!reply.replied)
      result.error = reply.error;
    else if (reply.status != 200)
      result.error = reply.statusText;
    else if (received == 0)
      result.error = QStringLiteral("the server sent an empty file");
    else
      result.ok = true;
    finished = true;
    ended(loop);
  });
  waitFor(what, loop, finished, cancel);
  return result;
}
