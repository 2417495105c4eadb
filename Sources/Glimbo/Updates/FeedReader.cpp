// The applications that declare an update feed, and the row a feed's newest release gives.
#include "Updates/FeedReader.h"

#include <plist/plist.h>

#include <QDir>

#include "Core/Plist.h"
#include "Platform/Platform.h"
#include "Updates/AppcastParser.h"
#include "Updates/Versions.h"

namespace {

// The feed entry of one bundle, when it declares an HTTPS feed.
std::optional<FeedEntry> entryOf(const QString& path, const QString& name) {
  // An information dictionary is small; a huge file is not one.
  const QByteArray data =
      Platform::readOutsideFile(path + QStringLiteral("/Contents/Info.plist"), Plist::kMaxBytes).value_or(QByteArray());
  const Plist::Owned owner = Plist::parse(data);
  plist_t root = owner.get();
  if (!root) return std::nullopt;
  std::optional<FeedEntry> out;
  if (plist_get_node_type(root) == PLIST_DICT) {
    const std::optional<QString> feed = Plist::string(root, FeedReader::feedKey());
    const QUrl url(feed.value_or(QString()), QUrl::StrictMode);
    // Only HTTPS feeds are fetched (the scheme exactly as written); plain http is never used.
    if (feed && url.isValid() && !url.host().isEmpty() && feed->startsWith(QLatin1String("https:")) &&
        url.scheme() == QLatin1String("https")) {
      FeedEntry e;
      e.name = name.chopped(4);
      e.path = path;
      e.installedShort = Plist::string(root, "CFBundleShortVersionString").value_or(QString());
      e.installedBuild = Plist::string(root, "CFBundleVersion").value_or(QString());
      e.feed = url;
      out = e;
    }
  }
  return out;
}

}  // namespace

namespace FeedReader {

const char* feedKey() { return "SUFeedURL"; }

QList<FeedEntry> feedEntries(const QStringList& folders, const QString& ownBundle) {
  QList<FeedEntry> out;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) continue;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
      if (name.size() <= 4 || !name.endsWith(QLatin1String(".app"), Qt::CaseSensitive)) continue;
      const QString path = folder + u'/' + name;
      // The program updates itself through its own updater.
      if (!ownBundle.isEmpty() && path == ownBundle) continue;
      if (std::optional<FeedEntry> e = entryOf(path, name)) out << *e;
    }
  }
  return out;
}

std::optional<AppUpdate> feedRow(const FeedEntry& entry, const FeedRelease& release) {
  Versions::Order order;
  if (release.version && !entry.installedBuild.isEmpty()) order = Versions::compare(*release.version, entry.installedBuild);
  else if (!release.short_) return std::nullopt;
  else order = Versions::compare(*release.short_, entry.installedShort);
  if (order != Versions::Order::descending) return std::nullopt;
  AppUpdate row;
  row.name = entry.name;
  row.path = entry.path;
  row.installed = entry.installedShort.isEmpty() ? entry.installedBuild : entry.installedShort;
  row.available = release.short_ ? *release.short_ : release.version.value_or(QString());
  row.source = AppUpdate::Source{AppUpdate::Source::feed, {}};
  return row;
}

}  // namespace FeedReader
