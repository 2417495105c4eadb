// An application's update feed (RSS with the update framework's elements).
#include "Updates/AppcastParser.h"
#include "Updates/FeedReader.h"
#include "Updates/UpdatesModel.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray feed = fuzz::bytes(data, size);
  (void)AppcastParser::items(feed);
  const std::optional<FeedRelease> latest = AppcastParser::latest(feed, QStringLiteral("14.2.0"));
  if (!latest) return 0;
  // A release must carry at least one of its two version fields; the abort makes libFuzzer report
  // and keep the input that broke this.
  if (!latest->short_ && !latest->version) std::abort();
  // The installed side is fixed at 1.0 (100), so only the release read from the feed varies
  // between inputs.
  const FeedEntry installed{QStringLiteral("Outil"), QStringLiteral("/Applications/Outil.app"), QStringLiteral("1.0"),
                            QStringLiteral("100"), QUrl(QStringLiteral("https://example.org/feed.xml"))};
  (void)FeedReader::feedRow(installed, *latest);
  return 0;
}
