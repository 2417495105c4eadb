#pragma once
// Reading application bundles: what the inventory and the leftover search need of a bundle's
// information dictionary (XML or binary property list).
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace AppInventory {
struct BundleInfo {
  std::optional<QString> identifier;  // as declared, case kept
  bool backgroundOnly = false;        // "LSBackgroundOnly" holds the Boolean true
  bool uiElement = false;             // "LSUIElement" holds the Boolean true
};
// The bundle's facts; nothing when the bundle does not open (not a folder). A bundle without a
// readable information dictionary opens with an empty one.
std::optional<BundleInfo> read(const QString& bundle);
// The direct entries of a folder, hidden ones included, by name; empty when it cannot be listed.
QStringList entries(const QString& folder);
// Visits every ".app" bundle of the folders in order: the folders' own entries, and the entries
// of their subfolders (`nested`), nothing deeper; links to folders are not walked into.
void forEachBundle(const QStringList& roots, const std::function<void(const QString& bundle, bool nested)>& visit);
// Every ".app" bundle of the folders, at top level and one folder down.
QStringList bundlesIn(const QStringList& roots);
}  // namespace AppInventory
