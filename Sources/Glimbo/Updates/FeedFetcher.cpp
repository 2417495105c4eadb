#include "Updates/FeedFetcher.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <deque>
#include <memory>

namespace FeedNetwork {
namespace {

bool isHttps(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("https"); }

// One GET over one TLS connection, read by hand so that every part of the answer is bounded:
// the status line and headers (which Qt 6.4's own reader keeps without limit) and the body.
class Fetch : public QObject {
 public:
  struct Answer {
    std::optional<QByteArray> body;
    std::optional<QUrl> redirect;
  };

  Fetch(const QUrl& url, const std::optional<QSslConfiguration>& ssl, std::function<void(Answer)> done, QObject* parent)
      : QObject(parent), url_(url), done_(std::move(done)) {
    if (ssl) socket_.setSslConfiguration(*ssl);
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] { finish({}); });
    connect(&socket_, &QSslSocket::encrypted, this, [this] {
      QByteArray target = url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
      if (target.isEmpty()) target = "/";
      QByteArray host = url_.host(QUrl::FullyEncoded).toUtf8();
      if (host.contains(':')) host = '[' + host + ']';
      if (url_.port(443) != 443) host += ':' + QByteArray::number(url_.port());
      // No cookie, no credentials, no cache; the answer as sent (no compression to undo).
      socket_.write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                    "\r\nUser-Agent: Glimbo\r\nAccept: */*\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
    });
    connect(&socket_, &QIODevice::readyRead, this, [this] { read(); });
    connect(&socket_, &QAbstractSocket::disconnected, this, [this] { ended(); });
    connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
      // The server closing the connection is how a body without a length ends.
      if (e == QAbstractSocket::RemoteHostClosedError) ended();
      else finish({});
    });
    idle_.start(idleTimeoutMs);
    socket_.connectToHostEncrypted(url_.host(), quint16(url_.port(443)));
  }

  void abort() { finish({}); }

 private:
  void read() {
    idle_.start(idleTimeoutMs);
    const QByteArray data = socket_.readAll();
    if (!headDone_) {
      head_ += data;
      const qsizetype end = head_.indexOf("\r\n\r\n");
      if (end < 0) {
        if (head_.size() > maxHeaders) finish({});
        return;
      }
      if (end > maxHeaders || !parseHead(head_.left(end))) return finish({});
      const QByteArray rest = head_.mid(end + 4);
      head_.clear();
      headDone_ = true;
      if (status_ != 200) {
        Answer a;
        if (redirect_) a.redirect = redirect_;
        return finish(a);
      }
      if (length_ > maxBody) return finish({});
      take(rest);
    } else {
      take(data);
    }
  }

  bool parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status.at(0).startsWith("HTTP/1.")) return false;
    bool ok = false;
    status_ = status.at(1).toInt(&ok);
    if (!ok) return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines.at(i).trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") {
        length_ = value.toLongLong(&ok);
        if (!ok || length_ < 0) return false;
      } else if (name == "transfer-encoding") {
        if (value.toLower() == "chunked") chunked_ = true;
        else if (value.toLower() != "identity") return false;
      } else if (name == "content-encoding") {
        if (!value.isEmpty() && value.toLower() != "identity") return false;
      } else if (name == "location" && status_ >= 300 && status_ < 400) {
        redirect_ = url_.resolved(QUrl::fromEncoded(value));
      }
    }
    return true;
  }

  // Body bytes as they arrive, unchunked on the way; never more than the largest body.
  void take(const QByteArray& data) {
    if (!chunked_) {
      body_ += data;
      if (body_.size() > maxBody || (length_ >= 0 && body_.size() > length_)) return finish({});
      if (length_ >= 0 && body_.size() == length_) finish(Answer{body_, std::nullopt});
      return;
    }
    pending_ += data;
    for (;;) {
      if (chunkLeft_ > 0) {
        const qsizetype n = qsizetype(std::min<qint64>(chunkLeft_, pending_.size()));
        body_ += pending_.left(n);
        pending_.remove(0, n);
        chunkLeft_ -= n;
        if (body_.size() > maxBody) return finish({});
        if (chunkLeft_ > 0) return;
        afterChunk_ = true;
      }
      const qsizetype eol = pending_.indexOf("\r\n");
      if (eol < 0) {
        if (pending_.size() > 1024) finish({});  // no chunk line is that long
        return;
      }
      const QByteArray line = pending_.left(eol);
      pending_.remove(0, eol + 2);
      if (afterChunk_) {
        afterChunk_ = false;
        if (!line.isEmpty()) return finish({});
        continue;
      }
      bool ok = false;
      const qint64 size = line.split(';').value(0).trimmed().toLongLong(&ok, 16);
      if (!ok || size < 0 || size > maxBody) return finish({});
      if (size == 0) return finish(Answer{body_, std::nullopt});  // trailers are not read
      chunkLeft_ = size;
    }
  }

  void ended() {
    if (finished_) return;
    read();
    if (finished_) return;
    // Without a length the body ends with the connection; with one, or chunked, that is a cut.
    if (headDone_ && !chunked_ && length_ < 0) finish(Answer{body_, std::nullopt});
    else finish({});
  }

  void finish(Answer answer) {
    if (finished_) return;
    finished_ = true;
    idle_.stop();
    socket_.disconnect(this);
    socket_.abort();
    auto done = std::move(done_);
    deleteLater();
    if (done) done(std::move(answer));
  }

  QUrl url_;
  std::function<void(Answer)> done_;
  QSslSocket socket_;
  QTimer idle_;
  QByteArray head_, body_, pending_;
  bool headDone_ = false, chunked_ = false, afterChunk_ = false, finished_ = false;
  int status_ = 0;
  qint64 length_ = -1, chunkLeft_ = 0;
  std::optional<QUrl> redirect_;
};

class Queue : public QObject {
 public:
  explicit Queue(const std::optional<QSslConfiguration>& ssl) : ssl_(ssl) {}

  void add(const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
    waiting_.push_back({url, QPointer<QObject>(context), std::move(done)});
    pump();
  }

 private:
  struct Job {
    QUrl url;
    QPointer<QObject> context;
    std::function<void(std::optional<QByteArray>)> done;
  };
  static constexpr int maxRedirects = 5;

  void pump() {
    while (running_ < maxParallel && !waiting_.empty()) {
      Job job = std::move(waiting_.front());
      waiting_.pop_front();
      if (!job.context) continue;
      if (!isHttps(job.url)) {
        finish(job, std::nullopt);
        continue;
      }
      ++running_;
      startJob(std::move(job));
    }
  }

  static void finish(const Job& job, std::optional<QByteArray> body) {
    if (!job.context || !job.done) return;
    // Delivered on the context's thread, after the current event.
    QMetaObject::invokeMethod(job.context, [done = job.done, body = std::move(body)] { done(body); }, Qt::QueuedConnection);
  }

  void startJob(Job job) {
    auto shared = std::make_shared<Job>(std::move(job));
    auto current = std::make_shared<QPointer<Fetch>>();
    auto over = std::make_shared<bool>(false);
    // The whole fetch, redirects included, has one deadline.
    auto* total = new QTimer(this);
    total->setSingleShot(true);
    auto attempt = std::make_shared<std::function<void(const QUrl&, int)>>();
    auto end = [this, shared, total, over, attempt](std::optional<QByteArray> body) {
      if (*over) return;
      *over = true;
      // The attempt holds itself through its callbacks; let go of it once it has returned.
      QMetaObject::invokeMethod(this, [attempt] { *attempt = nullptr; }, Qt::QueuedConnection);
      total->stop();
      total->deleteLater();
      --running_;
      finish(*shared, std::move(body));
      pump();
    };
    *attempt = [this, current, end, attempt, over](const QUrl& url, int redirectsLeft) {
      *current = new Fetch(url, ssl_, [this, end, attempt, redirectsLeft, over](Fetch::Answer a) {
        if (*over) return;
        // A redirect is followed only to another HTTPS address.
        if (a.redirect) {
          if (redirectsLeft > 0 && isHttps(*a.redirect)) {
            const QUrl to = *a.redirect;
            QMetaObject::invokeMethod(
                this, [attempt, to, redirectsLeft] { if (*attempt) (*attempt)(to, redirectsLeft - 1); }, Qt::QueuedConnection);
            return;
          }
          return end(std::nullopt);
        }
        end(std::move(a.body));
      }, this);
    };
    connect(total, &QTimer::timeout, this, [current, end] {
      if (*current) (*current)->abort();
      end(std::nullopt);
    });
    total->start(totalTimeoutMs);
    (*attempt)(shared->url, maxRedirects);
  }

  std::optional<QSslConfiguration> ssl_;
  std::deque<Job> waiting_;
  int running_ = 0;
};

}  // namespace

FeedFetcher fetcher(const std::optional<QSslConfiguration>& ssl) {
  std::shared_ptr<Queue> queue(new Queue(ssl), [](Queue* q) { q->deleteLater(); });
  return [queue](const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
    queue->add(url, context, std::move(done));
  };
}

}  // namespace FeedNetwork
