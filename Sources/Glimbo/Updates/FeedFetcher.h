#pragma once
// Fetching update feeds over HTTPS. The update check takes the fetch as a function, so tests
// hand it fixture bodies and the program hands it the network.
#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

// Fetches `url` and calls `done` exactly once, on the thread of `context`, with the body of an
// HTTP 200 answer, or nothing (any other status, a transport error, a time-out, a refused URL).
// Nothing is called once `context` is gone.
using FeedFetcher = std::function<void(const QUrl& url, QObject* context,
                                       std::function<void(std::optional<QByteArray>)> done)>;

namespace FeedNetwork {
// The largest body read; a larger one counts as no answer. So do headers longer than theirs.
inline constexpr qint64 maxBody = 4 * 1024 * 1024;
inline constexpr qint64 maxHeaders = 64 * 1024;
// At most this many fetches run at once; the others wait their turn.
inline constexpr int maxParallel = 8;
// At most this many redirects are followed, each to another HTTPS address.
inline constexpr long maxRedirects = 5;
// No data for this long ends a fetch (connecting included), and so does this long in all
// (milliseconds).
inline constexpr int idleTimeoutMs = 10'000;
inline constexpr int totalTimeoutMs = 15'000;

// The network fetch: plain GET over HTTPS only (redirects included), certificate and host name
// checked, no cookies, no cache, no credentials; each fetch runs on a worker thread. Main thread
// only. `trustedPem`, when given, replaces the system's certificate authorities (tests trust a
// local certificate with it).
FeedFetcher fetcher(const std::optional<QByteArray>& trustedPem = std::nullopt);
}  // namespace FeedNetwork
