#pragma once
// The values a cleaning scan produces: categories of items, each with its sizes and ticks.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

#include "Platform/Platform.h"

// How a category's items go: deleted for good, moved to the Trash, or the Trash itself.
enum class CleanMode { delete_, trash, emptyTrash };

// What the scan saw of an item, checked again just before anything is removed, so that an item
// gone, replaced or now in use between the scan and the clean is left alone.
struct CleanGuard {
  std::optional<Platform::FileIdentity> identity;  // device, file number and kind at scan time
  std::optional<qint64> born;  // creation time, where the file system keeps it: file numbers get reused
  QString ownerKey;      // running key of the application it belongs to
  QString ownerPattern;  // text of a command line that marks its owner as running
  QString currentLink;   // a tool's current-version link that must not point into the item
  bool operator==(const CleanGuard&) const = default;
};

// One file or folder to clean.
struct CleanItem {
  QUuid id;
  QString url;  // absolute path
  qint64 size = 0;
  bool selected = true;
  QStringList companions;  // moved to the Trash together with the item
  CleanGuard guard;

  CleanItem() = default;
  CleanItem(const QString& path, qint64 bytes, bool ticked = true, const QStringList& together = {})
      : id(QUuid::createUuid()), url(path), size(bytes), selected(ticked), companions(together) {}
};

struct CleanCategory {
  QString id;
  QString title;        // French; shown through Lk
  QString explanation;  // French; shown through Lk
  QString icon;         // symbol name
  CleanMode mode = CleanMode::delete_;
  QList<CleanItem> items;  // largest first
  bool selected = false;
  bool expanded = false;
  bool needsAccess = false;
  // Its folders left unread: another account or program could have led them elsewhere.
  QStringList unread;

  // Bytes of the ticked items.
  qint64 total() const;
};

namespace CleanItems {
// What the folder listed may be: any folder the user keeps (the first link on the way followed once,
// only as Platform::folderPlace allows), or a folder another program writes (a sandbox's cache),
// reached with no link at all.
enum class Root { mayBeLink, plainFolder };
// Full paths of a folder's entries, hidden ones included, in the file system's order; a folder
// that is missing or cannot be listed gives none. A folder reached through a link has its entries
// named where they really lie.
QStringList list(const QString& folder, Root root = Root::mayBeLink);
// Whether the name is a Trash folder's (".Trash", ".Trash-<uid>", "Trash"): a Trash inside a
// scanned folder holds what the user threw away and is never cleanable content.
bool isTrashName(const QString& name);
QStringList withoutTrashes(QStringList paths);
// Items for the paths, measured once, at least `minimum` bytes, largest first (stable).
QList<CleanItem> sized(const QStringList& paths, qint64 minimum);
// When the item was created (nanoseconds), read without following a link; none where unknown.
std::optional<qint64> birth(const QString& path);
// Records what the item is now, for the re-check before removal.
void remember(CleanItem& item);
// Whether the item is still what the scan saw (same identity and creation, when recorded).
bool unchanged(const CleanItem& item);
}  // namespace CleanItems
