#pragma once
// HTTPS requests to the update server. Certificates are always verified, redirects stay on
// the same scheme, host and port, and every request has a total deadline and a body cap.
#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

// The largest version text and the largest program a server may send.
inline constexpr qint64 kMaxVersionTextSize = 64;
inline constexpr qint64 kMaxProgramSize = 64 * 1024 * 1024;
// Redirects followed for one request, each within the server.
inline constexpr int kMaxRedirects = 3;

struct ServerSettings {
  QUrl baseUrl;  // empty: this build has no update server
  QByteArray userAgent;
  // The key line of the minisign.pub whose key signs the updates; empty: this build
  // installs no update.
  QByteArray publicKey;
  // Trusted besides the system's certificate authorities (tests bring their own).
  QList<QSslCertificate> extraCaCertificates;
  // A request that receives nothing for this long ends with an error.
  int inactivityTimeoutMs = 30000;
  // The whole of a small request (a version text, a signature) must be done in this time.
  int textDeadlineMs = 10000;
  // A program download may take this long plus the time its size needs at the slowest
  // rate accepted.
  int programDeadlineMs = 30000;
  qint64 programMinBytesPerSecond = 128 * 1024;
  // A program download that brings fewer than `slowBytesPerSecond` over any `slowWindowMs`
  // is ended: a trickling server must not keep the player waiting for the whole deadline.
  qint64 slowBytesPerSecond = 4 * 1024;
  int slowWindowMs = 15000;

  bool hasServer() const { return !baseUrl.isEmpty(); }
  bool canInstall() const { return hasServer() && !publicKey.isEmpty(); }
  int programDeadlineFor(qint64 size) const;

  // The build's address and key. A process without raised rights may take the address
  // from MARROWEN_SERVER_URL (https only); one running as root, set-id or through pkexec
  // ignores the environment.
  static ServerSettings forThisBuild(const QByteArray& userAgent, bool raisedRights);
  static ServerSettings forThisBuild(const QByteArray& userAgent);
};

// True when this process runs with rights it was given by someone else: as root, set-id,
// or started through pkexec. Its environment is then not the word of whoever runs it.
bool processHasRaisedRights();

QUrl defaultServerUrl();
QByteArray builtInPublicKey();

// How a caller waits for a request of its own to end. Without one, a local event loop
// runs that handles no user input (programs without windows); windows give a modal
// progress dialog that keeps answering input and offers Cancel (DownloadDialog).
class TransferWait {
 public:
  virtual ~TransferWait() = default;
  // Returns once end() was called. `what` names the transfer for the player; `cancel`
  // ends it, after which its end comes as usual.
  virtual void wait(const QString& what, const std::function<void()>& cancel) = 0;
  // Body bytes so far, and the announced size (-1: not announced).
  virtual void progress(qint64 received, qint64 total) = 0;
  virtual void end() = 0;
};

struct HttpReply {
  bool replied = false;  // false: no reply came, see `error`
  bool cancelled = false;  // the player ended it
  int status = 0;
  QString statusText;
  QByteArray body;
  QString error;
};

class HttpsClient {
 public:
  explicit HttpsClient(ServerSettings settings);

  const ServerSettings& settings() const { return settings_; }
  // How get() and download() wait; null: without user input. Not owned.
  void setWait(TransferWait* wait) { wait_ = wait; }
  QUrl urlOf(const QString& path) const;

  // Takes each piece of a body; a non-empty result stops the transfer with that reason.
  using BodySink = std::function<QString(const QByteArray&)>;
  struct Limits {
    qint64 maxBytes = kMaxVersionTextSize;
    int deadlineMs = 10000;
    // The deadline once the announced size is known; null: it stays `deadlineMs`.
    std::function<int(qint64)> deadlineForSize;
    // > 0: ended when fewer than this many bytes a second came over `slowWindowMs`.
    qint64 slowBytesPerSecond = 0;
    int slowWindowMs = 0;
    // Told of the body bytes so far and the announced size (-1: none).
    std::function<void(qint64, qint64)> progress;
  };

  // GET `path` with a body of at most `maxBytes` within the text deadline; waits for the
  // end through the TransferWait. `what` names it for the player.
  HttpReply get(const QString& path, qint64 maxBytes = kMaxVersionTextSize, const QString& what = {});
  // The same without waiting: `done` runs once, on this thread, when it has ended.
  void getAsync(const QString& path, qint64 maxBytes, std::function<void(const HttpReply&)> done);

  // GET `path` into `sink` within the program limits. Succeeds only for a complete
  // status-200 body; the reason otherwise.
  struct Download {
    bool ok = false;
    bool cancelled = false;  // the player ended it
    qint64 size = 0;
    QString error;
  };
  Download download(const QString& path, const BodySink& sink, const QString& what = {});

 private:
  QNetworkRequest requestFor(const QString& path) const;
  // Starts one transfer; `done` gets the reply (without its body, which went to `sink`)
  // and the number of body bytes. The result cancels it.
  std::function<void()> transfer(const QString& path, const Limits& limits, BodySink sink,
                                 std::function<void(const HttpReply&, qint64)> done);
  // Waits through wait_, or `loop` without one, until the transfer's end sets `finished`
  // and calls ended().
  void waitFor(const QString& what, QEventLoop& loop, const bool& finished, const std::function<void()>& cancel);
  void ended(QEventLoop& loop);

  ServerSettings settings_;
  TransferWait* wait_ = nullptr;
  QNetworkAccessManager manager_;
};
