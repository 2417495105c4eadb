#pragma once
// The installed applications that declare an update feed, and the row a feed's newest release
// gives for one of them. Any thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Updates/UpdatesModel.h"

struct FeedRelease;

namespace FeedReader {
// The applications of the folders (top level only) that declare an HTTPS update feed.
QList<FeedEntry> feedEntries(const QStringList& folders, const QString& ownBundle);
// The row a feed's newest release gives for an installed application, if it is newer.
std::optional<AppUpdate> feedRow(const FeedEntry& entry, const FeedRelease& release);
// The Info.plist key under which an application declares its update feed.
const char* feedKey();
}  // namespace FeedReader
