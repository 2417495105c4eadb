#include "Updates/FeedFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

namespace FeedNetwork {
namespace {

bool isHttps(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("https"); }

class Queue : public QObject {
 public:
  explicit Queue(const std::optional<QSslConfiguration>& ssl) : ssl_(ssl) {
    // Nothing is kept between fetches: no cache is installed and cookies are neither sent nor stored
    // (set per request below); no authentication handler answers a server's challenge.
    net_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
  }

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
    QNetworkRequest request(job.url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(idleTimeoutMs);
    if (ssl_) request.setSslConfiguration(*ssl_);
    QNetworkReply* reply = net_.get(request);
    auto state = std::make_shared<bool>(false);  // finished once
    // A redirect is followed only to another HTTPS address.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
      if (isHttps(to)) Q_EMIT reply->redirectAllowed();
      else reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
      if (received > maxBody || total > maxBody) reply->abort();
    });
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(totalTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, job = std::move(job), state] {
      if (*state) return;
      *state = true;
      reply->deleteLater();
      --running_;
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      std::optional<QByteArray> body;
      if (reply->error() == QNetworkReply::NoError && status == 200) {
        QByteArray bytes = reply->read(maxBody + 1);
        if (bytes.size() <= maxBody) body = std::move(bytes);
      }
      finish(job, std::move(body));
      pump();
    });
  }

  QNetworkAccessManager net_;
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
