// The network fetch against a local HTTPS server holding a test certificate.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "Updates/FeedFetcher.h"
#include "Updates/FeedReader.h"
#include "Updates/UpdatesView.h"
#include "UpdatesTestSupport.h"

using namespace UpdatesTest;

namespace {

// Answers each request by its path; records the requests' headers.
class LocalServer : public QObject {
 public:
  QSslServer server;
  // One entry per answered request, in order of arrival, holding the raw bytes up to the blank
  // line and whatever came with it. A client that follows the redirect of "/to-https" adds two
  // entries.
  QList<QByteArray> requests;
  qint64 endlessWritten = 0;  // header bytes sent by "/endless-header" before the client left

  // Listens on a port the system picks, so url() gives a usable address only after this has
  // returned true.
  bool start() {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(fixture("loopback-cert.pem")));
    conf.setPrivateKey(QSslKey(fixture("loopback-key.pem"), QSsl::Rsa));
    server.setSslConfiguration(conf);
    connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
      // One signal can stand for several waiting connections, so the queue is emptied until it
      // yields null.
      while (QTcpSocket* s = server.nextPendingConnection()) {
        connect(s, &QIODevice::readyRead, s, [this, s] { answer(s); });
        // The request may have arrived before readyRead was connected. With no later bytes there
        // would be no signal, and the client would wait until its timeout.
        if (s->bytesAvailable()) answer(s);
      }
    });
    return server.listen(QHostAddress::LocalHost);
  }
  QString url(const char* path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path)); }

 private:
  // Gathers a request that may come in pieces, one buffer per socket, and replies only once the
  // blank line ending the headers is there. Apart from the endless header, each reply ends by
  // closing the connection.
  void answer(QTcpSocket* s) {
    QByteArray& buffer = pending_[s];
    buffer += s->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    // The buffer is a reference into pending_, so it must be copied here and its path taken before
    // the entry is removed below.
    requests << buffer;
    // "GET /feed HTTP/1.1" split at its spaces has "/feed" at index 1. A line without a space
    // gives an empty path, which ends as a 200 with an empty body.
    const QByteArray path = buffer.split(' ').value(1);
    pending_.remove(s);
    if (path == "/endless-header") return endlessHeader(s);
    if (path == "/chunked") {
      // Chunk sizes are hexadecimal: 6 bytes "<rss><" with an extension after the size, then 0f,
      // that is 15 bytes, "channel/></rss>". The zero chunk is followed by a trailer line. Joined,
      // they make the same body as "/feed", so a reader that leaves sizes, extension or trailer in
      // the body fails the comparison.
      s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6;x=1\r\n<rss><\r\n0f\r\nchannel/></rss>\r\n0\r\nT: 1\r\n\r\n");
      s->disconnectFromHost();
      return;
    }
    if (path == "/until-close") {
      // No length is announced, so the closed connection is the only sign that the body is
      // complete.
      s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<rss/>");
      s->disconnectFromHost();
      return;
    }
    // This default head carries the cookie. The 404 and redirect branches replace it whole, so the
    // cookie comes with "/feed", "/quill" and "/huge".
    QByteArray head = "HTTP/1.1 200 OK\r\nSet-Cookie: track=1\r\n", body;
    if (path == "/feed") body = "<rss><channel/></rss>";
    else if (path == "/missing") head = "HTTP/1.1 404 Not Found\r\n";
    else if (path == "/to-http") head = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/feed\r\n";
    else if (path == "/to-https") head = "HTTP/1.1 302 Found\r\nLocation: " + url("/feed").toUtf8() + "\r\n";
    else if (path == "/quill") body = feedOf(QStringLiteral("2.3"), QStringLiteral("230"));
    else if (path == "/huge") body = QByteArray(FeedNetwork::maxBody + 1, 'x');
    // The length comes from the body actually built, so the 404 and the redirects announce 0.
    s->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
  }
  // A status line, then header lines for as long as the client reads them.
  void endlessHeader(QTcpSocket* s) {
    endlessWritten = 0;
    const QByteArray line = "X-Pad: " + QByteArray(1000, 'a') + "\r\n";
    QByteArray block;
    // Each line is 7 + 1000 + 2 = 1009 bytes, so a block is 64 × 1009 = 64576 bytes.
    for (int i = 0; i < 64; ++i) block += line;
    auto more = [this, s, block] {
      // Besides the client leaving, 512 MiB ends the sending, so a client without a cap fails the
      // test instead of running it forever.
      if (s->state() != QAbstractSocket::ConnectedState || endlessWritten > qint64(512) * 1024 * 1024) return;
      // Waits while more than four blocks are queued, counting both plain and encrypted bytes.
      // Without this, endlessWritten would grow with what is buffered here and say little about
      // what the client took.
      if (qobject_cast<QSslSocket*>(s)->encryptedBytesToWrite() + s->bytesToWrite() > 4 * block.size()) return;
      s->write(block);
      endlessWritten += block.size();
    };
    // Progress on either layer calls the sender again. With the socket as context, both
    // connections end with it.
    connect(s, &QIODevice::bytesWritten, s, more);
    connect(qobject_cast<QSslSocket*>(s), &QSslSocket::encryptedBytesWritten, s, more);
    s->write("HTTP/1.1 200 OK\r\n");
    more();
  }
  QHash<QTcpSocket*, QByteArray> pending_;
};

// One fetch, waited for: its answer, or "unanswered" when none came in time.
std::optional<QByteArray> fetchOnce(const FeedFetcher& fetch, const QString& url, QObject* context) {
  bool called = false;
  // A value no case expects, distinct from nullopt: a fetch that never calls back then fails even
  // the cases where nullopt is right.
  std::optional<QByteArray> got = QByteArray("unanswered");
  fetch(QUrl(url), context, [&](std::optional<QByteArray> body) {
    called = true;
    got = std::move(body);
  });
  if (!waitUntil([&] { return called; }, 20000)) return QByteArray("unanswered");
  return got;
}

// The server's own certificate is handed to the fetcher as the one to accept, which lets a
// self-contained server pass verification.
TEST(UpdatesFetch, LoopbackHttps) {
  LocalServer local;
  ASSERT_TRUE(local.start());
  const FeedFetcher fetch = FeedNetwork::fetcher(fixture("loopback-cert.pem"));
  QObject context;

  struct Case {
    QString url;
    std::optional<QByteArray> expected;
  };
  const Case cases[] = {
      {local.url("/feed"), QByteArray("<rss><channel/></rss>")},
      {local.url("/missing"), std::nullopt},
      {local.url("/to-https"), QByteArray("<rss><channel/></rss>")},
      {local.url("/to-http"), std::nullopt},  // never down to plain http
      {local.url("/huge"), std::nullopt},
      {local.url("/chunked"), QByteArray("<rss><channel/></rss>")},
      {local.url("/until-close"), QByteArray("<rss/>")},
      {QStringLiteral("http://127.0.0.1:%1/feed").arg(local.server.serverPort()), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fetchOnce(fetch, c.url, &context), c.expected) << c.url.toStdString();
  // Headers without end: given up at their cap, long before the deadline and the megabytes.
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(fetchOnce(fetch, local.url("/endless-header"), &context), std::nullopt);
  // A timeout would give nullopt too; the elapsed time is what tells the header cap from it.
  EXPECT_LT(clock.elapsed(), FeedNetwork::idleTimeoutMs);
  EXPECT_LT(local.endlessWritten, 16 * 1024 * 1024);
  // The cookie the server set is never sent back.
  ASSERT_GE(local.requests.size(), 2);
  for (const QByteArray& r : local.requests) EXPECT_FALSE(r.toLower().contains("cookie")) << r.constData();

  // A certificate nobody vouches for gives no answer.
  EXPECT_EQ(fetchOnce(FeedNetwork::fetcher(), local.url("/feed"), &context), std::nullopt);
}

TEST(UpdatesFetch, ScreenListsUpdatesServedOverHttps) {
  LocalServer local;
  ASSERT_TRUE(local.start());
  World w;
  w.env.fetch = FeedNetwork::fetcher(fixture("loopback-cert.pem"));
  const QString key = QString::fromLatin1(FeedReader::feedKey());
  // Quill is installed as 2.1 (210) and its feed offers 2.3 (230), so it must become a row.
  makeApp(w.apps, QStringLiteral("Quill.app"),
          {{key, local.url("/quill")}, {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")},
           {QStringLiteral("CFBundleVersion"), QStringLiteral("210")}});
  makeApp(w.homeApps, QStringLiteral("Gone.app"), {{key, local.url("/missing")}});
  UpdatesModel model(w.env);
  UpdatesView view(model);
  view.show();
  // The test calls no scan itself; the view has to start it. The applications and the system are
  // read separately, so both ends are awaited.
  ASSERT_TRUE(waitUntil([&] { return model.lastScan() && !model.systemScanning(); }, 20000));
  // Both applications name a feed, but Gone's answers 404: it counts as having a feed, not as
  // checked.
  EXPECT_EQ(model.feedCount(), 2);
  EXPECT_EQ(model.checkedCount(), 1);
  ASSERT_EQ(view.rows().size(), 1);
  EXPECT_EQ(model.apps().value(0).available, QStringLiteral("2.3"));
}

}  // namespace
