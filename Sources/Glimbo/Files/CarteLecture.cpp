#include "Files/CarteLecture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "Core/Disk.h"
#include "Files/FileWalk.h"
#include "Platform/PathBytes.h"
#include "Platform/Platform.h"

namespace CarteLecture {
namespace {
bool entrable(const QString& path) { return !FileWalk::isPackage(QFileInfo(path).fileName()); }

// Measures the child with `walking` for a folder's walk; the walk's totals go to `kept`.
Bloc mesure(const QString& path, const Platform::WalkOptions& walking, std::shared_ptr<Platform::SizeTree>* kept) {
  Bloc b{path, 0, false};
  const std::optional<Platform::FileIdentity> id = Platform::identity(path);
  // Unreadable: nothing is known of it, so it weighs nothing.
  if (!id || id->kind == Platform::FileIdentity::Kind::link) return b;
  if (id->kind != Platform::FileIdentity::Kind::folder) {
    b.octets = Platform::allocatedSize(path);
    return b;
  }
  // One walk gives the child's size and, kept, the sizes of everything inside it.
  auto tree = std::make_shared<Platform::SizeTree>(Platform::measure(Platform::encodePath(path), walking, plancher));
  b.octets = tree->total();
  b.dossier = entrable(path);
  if (kept) *kept = std::move(tree);
  return b;
}

// The folder's entries as the file system names them; a mount point inside is another volume, not
// part of this folder's size, and is left out.
QStringList enfants(const QString& folder) {
  QStringList children;
  Platform::WalkOptions o;
  o.enter = [](const Platform::WalkEntry&) { return false; };
  o.visit = [&children](const Platform::WalkEntry& e) {
    if (!e.mountPoint) children.append(Platform::decodePath(e.path));
  };
  Platform::walk(Platform::encodePath(folder), o);
  return children;
}

// A large folder takes a while: its cell shows and grows while it is walked, so that the reading
// is seen going on.
struct Croissance {
  std::atomic<qint64> vu{0};
  std::atomic<qint64> prochain{0};
  std::atomic<bool> montre{false};  // the child shows already, as far as its walk went

  Platform::WalkOptions options(const QString& child, const Platform::WalkOptions& measuring, const QElapsedTimer& clock,
                                const Background::Sink<Lot>& sink) {
    prochain = clock.elapsed() + publierMs;
    Platform::WalkOptions walking = measuring;
    // A file of several names counts once in the walk's total: here not at all, so the cell only
    // grows until the total replaces it.
    walking.visit = [this](const Platform::WalkEntry& e) {
      if (e.kind == Platform::WalkEntry::Kind::file && e.links == 1) vu.fetch_add(e.allocated, std::memory_order_relaxed);
    };
    walking.folderDone = [this, child, &clock, &sink, done = measuring.folderDone] {
      if (done) done();
      const qint64 now = clock.elapsed();
      qint64 due = prochain.load(std::memory_order_relaxed);
      if (now < due || !prochain.compare_exchange_strong(due, now + publierMs)) return;
      const qint64 seen = vu.load(std::memory_order_relaxed);
      if (seen < plancher || sink.cancelled()) return;
      montre.store(true);
      sink.put(Lot{{Bloc{child, seen, entrable(child)}}, {}});
    };
    return walking;
  }
};
}  // namespace

Bloc mesurer(const QString& path, const std::atomic<bool>* cancel) { return mesure(path, Disk::measuring(cancel), nullptr); }

void lire(const QString& folder, const Background::Sink<Lot>& sink) {
  // Measured children go out in batches a few times a second, each sorted in once: a folder of
  // thousands of children must not flood the window with one update each.
  Lot lot;
  QElapsedTimer clock;
  clock.start();
  auto publier = [&] {
    if (lot.blocs.isEmpty() && lot.totaux.isEmpty()) return;
    sink.put(std::exchange(lot, Lot{}));
    clock.restart();
  };
  const Platform::WalkOptions measuring = Disk::measuring(sink.cancelFlag());
  for (const QString& child : enfants(folder)) {
    if (sink.cancelled()) return;
    Croissance croissance;
    std::shared_ptr<Platform::SizeTree> tree;
    const Bloc b = mesure(child, croissance.options(child, measuring, clock, sink), &tree);
    if (sink.cancelled()) return;
    if (tree && b.octets >= plancher) lot.totaux.append({child, std::move(tree)});
    // One shown early goes on the next batch whatever its size, to take its final size or go.
    const bool montre = croissance.montre.load();
    if (b.octets >= plancher || montre) lot.blocs.append(b);
    if (clock.elapsed() >= publierMs || montre) publier();
  }
  publier();
}
}  // namespace CarteLecture
