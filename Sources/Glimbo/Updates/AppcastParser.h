#pragma once
// Reading an application's update feed: an RSS document whose items each describe one release,
// with the update framework's qualified element names.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct FeedRelease {
  std::optional<QString> short_;   // display version
  std::optional<QString> version;  // build version
  bool operator==(const FeedRelease&) const = default;
};

class AppcastParser {
 public:
  // One release as read from the feed.
  struct Item {
    std::optional<QString> short_;
    std::optional<QString> version;
    std::optional<QString> channel;  // a release on any channel is not offered
    std::optional<QString> minOS;    // the lowest system version it runs on
  };

  // The display and build versions of the newest release that applies to a system at
  // `systemVersion` (at least one of the two is present), or nothing. Malformed XML ends the
  // reading at the error; what was complete before it counts. Any thread.
  static std::optional<FeedRelease> latest(const QByteArray& feed, const QString& systemVersion = runningSystem());

  // Every release of the feed, in document order (the part before any error).
  static QList<Item> items(const QByteArray& feed);

  // The running system's version as "major.minor.patch"; parts the platform does not give read 0,
  // so a release that asks for a minimum system version is not offered where none is known.
  static QString runningSystem();

  // The longest value read from a feed: a longer "version" is not one, and every screen that
  // shows or compares it would pay for its length. Such a value counts as absent.
  static constexpr qsizetype maxText = 100;

  // The update framework's element prefix, as its feeds conventionally write it.
  static const QString& prefix();
};
