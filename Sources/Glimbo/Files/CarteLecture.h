#pragma once
// One reading of a folder for the disk map: lists the folder's children, measures each, and hands
// what it measured over in batches. What readings leave for later ones is kept by the model.
#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>

#include "Core/Background.h"
#include "Platform/Walker.h"

namespace CarteLecture {
struct Bloc {
  QString url;  // the child's path
  qint64 octets = 0;  // allocated bytes of its whole tree
  bool dossier = false;  // a folder that can be entered (not a package)
  QString id() const { return url; }
  bool operator==(const Bloc&) const = default;
};
// Children lighter than this are left out.
inline constexpr qint64 plancher = 1'000'000;
// A reading publishes what it measured at most this often, sorting once per batch.
inline constexpr int publierMs = 250;

// What a reading hands over at once.
struct Lot {
  // Children measured: final, or, while a large child is walked, as far as its walk went (a later
  // lot gives its next size, or leaves it out when it ends under the floor).
  QList<Bloc> blocs;
  // The totals of the walk of each child folder of at least the floor, by the child's path.
  QList<std::pair<QString, std::shared_ptr<const Platform::SizeTree>>> totaux;
};

// One child measured as the map counts it (a link weighs nothing and is never a folder).
Bloc mesurer(const QString& path, const std::atomic<bool>* cancel = nullptr);

// Reads `folder` to its end, unless the sink is cancelled first, and puts its lots into the sink.
void lire(const QString& folder, const Background::Sink<Lot>& sink);
}  // namespace CarteLecture
