#include "Updates/FeedFetcher.h"

#include <curl/curl.h>

#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <mutex>

namespace FeedNetwork {
namespace {

bool isHttps(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("https"); }

// What one transfer has read so far, and when to give up on it.
struct Transfer {
  QByteArray body;
  qint64 headerBytes = 0;
  const std::atomic<bool>* stopping = nullptr;
  QPointer<QObject> context;  // only tested for null, which is safe from any thread
};

// Headers of every answer, redirects included, count towards one cap.
size_t onHeader(char*, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->headerBytes += qint64(n);
  return t->headerBytes > maxHeaders ? 0 : n;  // anything but n makes the library give up
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // A body without a stated length is stopped at the cap as it arrives.
  if (t->body.size() + qint64(n) > maxBody) return 0;
  t->body.append(data, qsizetype(n));
  return n;
}

// Ends the transfer early when nobody waits for it any more.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (t->stopping->load() || t->context.isNull()) ? 1 : 0;
}

// One GET, redirects followed, blocking: run on a worker thread.
std::optional<QByteArray> get(const QUrl& url, const std::optional<QByteArray>& trustedPem, Transfer& t) {
  CURL* curl = curl_easy_init();
  if (!curl) return std::nullopt;
  const QByteArray address = url.toEncoded(QUrl::RemoveFragment);
  curl_easy_setopt(curl, CURLOPT_URL, address.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  if (trustedPem) {
    curl_blob blob{const_cast<char*>(trustedPem->constData()), size_t(trustedPem->size()), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBody));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(idleTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(totalTimeoutMs));
  // Less than a byte a second for the idle time: the server has stopped answering.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(idleTimeoutMs / 1000));
  // No signals on a worker thread: name resolution is timed out by the library's own means.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Glimbo");
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Only the last answer counts: a redirect that was not followed, or any other status, is none.
  if (result != CURLE_OK || status != 200) return std::nullopt;
  return std::move(t.body);
}

// Runs the fetches on its own threads and hands the answers back on its thread. Not through
// Background: going, the queue stops running transfers and never starts waiting ones, and no
// request supersedes another.
class Queue : public QObject {
 public:
  explicit Queue(std::optional<QByteArray> trustedPem) : trustedPem_(std::move(trustedPem)) {
    pool_.setMaxThreadCount(maxParallel);
  }
  ~Queue() override {
    // Running transfers stop at their next progress call; waiting ones never start.
    stopping_ = true;
    pool_.clear();
    pool_.waitForDone();
  }

  void add(const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
    QPointer<QObject> ctx(context);
    if (!ctx) return;
    if (!isHttps(url)) return deliver(ctx, std::move(done), std::nullopt);
    pool_.start([this, url, ctx, done = std::move(done)]() mutable {
      Transfer t;
      t.stopping = &stopping_;
      t.context = ctx;
      std::optional<QByteArray> body = (stopping_ || ctx.isNull()) ? std::nullopt : get(url, trustedPem_, t);
      // Back on the queue's thread, which alone looks at the context's object.
      QMetaObject::invokeMethod(
          this, [ctx, done = std::move(done), body = std::move(body)]() mutable { deliver(ctx, std::move(done), std::move(body)); },
          Qt::QueuedConnection);
    });
  }

 private:
  static void deliver(const QPointer<QObject>& ctx, std::function<void(std::optional<QByteArray>)> done,
                      std::optional<QByteArray> body) {
    if (!ctx || !done) return;
    // Delivered on the context's thread, after the current event.
    QMetaObject::invokeMethod(ctx.data(), [done = std::move(done), body = std::move(body)] { done(body); }, Qt::QueuedConnection);
  }

  const std::optional<QByteArray> trustedPem_;
  std::atomic<bool> stopping_{false};
  QThreadPool pool_;
};

}  // namespace

FeedFetcher fetcher(const std::optional<QByteArray>& trustedPem) {
  // Set up once, before any transfer, on the thread that asks for the first fetcher.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::shared_ptr<Queue> queue(new Queue(trustedPem), [](Queue* q) { q->deleteLater(); });
  return [queue](const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
    queue->add(url, context, std::move(done));
  };
}

}  // namespace FeedNetwork
