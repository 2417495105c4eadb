#include "Platform/Walker.h"
#include "Files/CarteModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "Core/Disk.h"
#include "Files/FileWalk.h"
#include "Platform/Platform.h"

CarteModel& CarteModel::shared() {
  static CarteModel* m = [] {
    auto* made = new CarteModel(Disk::home());
    // Made off the main thread (with the store), it still publishes there.
    if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
      made->moveToThread(app->thread());
    return made;
  }();
  return *m;
}

CarteModel::CarteModel(const QString& home, QObject* parent) : QObject(parent), chemin_{QDir::cleanPath(home)} {}

CarteModel::~CarteModel() {
  arreter();
  tache_.waitForFinished();
}

void CarteModel::setBlocs(const QList<Bloc>& blocs) {
  blocs_ = blocs;
  lu_ = true;
  Q_EMIT changed();
}

void CarteModel::arreter() {
  // The running reading stops measuring at once and publishes nothing more.
  if (cancel_) cancel_->store(true);
  cancel_.reset();
  ++generation_;
}

CarteModel::Bloc CarteModel::mesurer(const QString& path, const std::atomic<bool>* cancel) {
  Bloc b{path, 0, false};
  const std::optional<Platform::FileIdentity> id = Platform::identity(path);
  if (!id) {
    // Unreadable: still measured, as a non-folder.
    b.octets = Disk::size(path, cancel);
    return b;
  }
  if (id->kind == Platform::FileIdentity::Kind::link) return b;
  b.octets = Disk::size(path, cancel);
  b.dossier = id->kind == Platform::FileIdentity::Kind::folder && !FileWalk::isPackage(QFileInfo(path).fileName());
  return b;
}

void CarteModel::ouvrir() {
  if (stale_ && !enCours_) {
    oublier(chemin_.last());
    return lire();
  }
  if (!blocs_.isEmpty() || enCours_) return;
  lire();
}

namespace {
bool sousDossier(const QString& path, const QString& folder) {
  return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}
}  // namespace

std::optional<QList<CarteModel::Bloc>> CarteModel::depuisTotaux(const QString& folder) const {
  // The closest kept walk that contains the folder.
  QString best;
  for (auto it = totaux_.constBegin(); it != totaux_.constEnd(); ++it)
    if (sousDossier(folder, it.key()) && it.key().size() > best.size()) best = it.key();
  if (best.isEmpty()) return std::nullopt;
  const Platform::SizeTree& tree = *totaux_.value(best);
  const QString rest = folder.mid(best.size());
  const qint32 node = tree.find(Platform::encodePath(rest));
  if (node < 0 || !tree.nodes[size_t(node)].entered) return std::nullopt;
  QList<Bloc> out;
  const QString stem = folder.endsWith(u'/') ? folder : folder + u'/';
  for (qint32 c : tree.children(node)) {
    const Platform::SizeTree::Node& n = tree.nodes[size_t(c)];
    if (n.bytes < plancher) continue;
    const QString name = Platform::decodePath(n.name);
    out.append(Bloc{stem + name, n.bytes, n.folder && !FileWalk::isPackage(name)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Bloc& x, const Bloc& y) { return x.octets > y.octets; });
  return out;
}

void CarteModel::oublier(const QString& folder) {
  memoire_.remove(folder);
  // Walks kept inside it are measured again with it; one that contains it still holds the
  // folders beside it, and the folder's fresh reading comes first from now on.
  totaux_.removeIf([&](const auto& it) { return sousDossier(it.key(), folder); });
}

void CarteModel::markStale(const QStringList& touched) {
  const QString current = chemin_.last();
  auto holds = [&](const QString& folder) {
    if (touched.isEmpty()) return true;
    for (const QString& t : touched)
      if (sousDossier(t, folder)) return true;
    return false;
  };
  // A kept walk of a folder holding a touched place no longer tells its sizes.
  totaux_.removeIf([&](const auto& it) { return holds(it.key()); });
  memoire_.removeIf([&](const auto& it) { return holds(it.key()); });
  if (holds(current)) stale_ = true;
}

void CarteModel::lire() { lecture(true); }

void CarteModel::lecture(bool totauxPermis) {
  arreter();
  stale_ = false;
  lu_ = true;
  const QString folder = chemin_.last();
  if (auto it = memoire_.constFind(folder); it != memoire_.constEnd()) {
    blocs_ = *it;
    enCours_ = false;
    Q_EMIT changed();
    return;
  }
  // A folder inside one measured before opens at once from the totals of that walk.
  std::optional<QList<Bloc>> known;
  if (totauxPermis) known = depuisTotaux(folder);
  if (known) {
    blocs_ = *known;
    memoire_.insert(folder, blocs_);
    enCours_ = false;
    Q_EMIT changed();
    Q_EMIT lu();
    return;
  }
  blocs_.clear();
  enCours_ = true;
  Q_EMIT changed();

  auto cancel = std::make_shared<std::atomic<bool>>(false);
  cancel_ = cancel;
  const quint64 gen = generation_;
  // Every result comes back here through the event loop; a superseded reading is dropped.
  // Not Background's shape: a reading hands back batches as it goes, not one result at its end.
  auto post = [this, gen](auto fn) {
    QMetaObject::invokeMethod(this, [this, gen, fn] { if (gen == generation_) fn(); }, Qt::QueuedConnection);
  };
  using Totaux = QList<std::pair<QString, std::shared_ptr<const Platform::SizeTree>>>;
  // One reading at a time: the previous one was told to stop and ends at its next check.
  tache_.waitForFinished();
  tache_ = QtConcurrent::run([folder, cancel, post, this] {
    // The folder's entries as the file system names them; a mount point inside is another
    // volume, not part of this folder's size, and is left out.
    QStringList children;
    Platform::WalkOptions o;
    o.enter = [](const Platform::WalkEntry&) { return false; };
    o.visit = [&children](const Platform::WalkEntry& e) {
      if (!e.mountPoint) children.append(Platform::decodePath(e.path));
    };
    Platform::walk(Platform::encodePath(folder), o);
    // Measured children go out in batches a few times a second, each sorted in once: a folder
    // of thousands of children must not flood the window with one update each.
    QList<Bloc> batch;
    Totaux totals;
    QElapsedTimer clock;
    clock.start();
    auto flush = [&] {
      if (batch.isEmpty() && totals.isEmpty()) return;
      post([this, batch, totals] {
        for (const auto& [path, tree] : totals) totaux_.insert(path, tree);
        placer(batch);
      });
      batch.clear();
      totals.clear();
      clock.restart();
    };
    const Platform::WalkOptions measuring = Disk::measuring(cancel.get());
    for (const QString& child : std::as_const(children)) {
      if (cancel->load()) return;
      Bloc b{child, 0, false};
      const QByteArray bytes = Platform::encodePath(child);
      const std::optional<Platform::FileIdentity> id = Platform::identity(child);
      // Whether the child shows already, as far as its walk went.
      std::atomic<bool> shownEarly{false};
      if (id && id->kind == Platform::FileIdentity::Kind::folder) {
        b.dossier = !FileWalk::isPackage(QFileInfo(child).fileName());
        // A large folder takes a while: its cell shows and grows while it is walked, so the
        // reading is seen going on.
        Platform::WalkOptions walking = measuring;
        std::atomic<qint64> sofar{0};
        std::atomic<qint64> next{clock.elapsed() + publierMs};
        // A file of several names counts once in the walk's total: here not at all, so the cell
        // only grows until the total replaces it.
        walking.visit = [&sofar](const Platform::WalkEntry& e) {
          if (e.kind == Platform::WalkEntry::Kind::file && e.links == 1) sofar.fetch_add(e.allocated, std::memory_order_relaxed);
        };
        walking.folderDone = [&, done = measuring.folderDone, dossier = b.dossier] {
          if (done) done();
          const qint64 now = clock.elapsed();
          qint64 due = next.load(std::memory_order_relaxed);
          if (now < due || !next.compare_exchange_strong(due, now + publierMs)) return;
          const qint64 seen = sofar.load(std::memory_order_relaxed);
          if (seen < plancher || cancel->load()) return;
          shownEarly.store(true);
          post([this, early = Bloc{child, seen, dossier}] { placer({early}); });
        };
        // One walk gives the child's size and, kept, the sizes of everything inside it.
        auto tree = std::make_shared<Platform::SizeTree>(Platform::measure(bytes, walking, plancher));
        if (cancel->load()) return;
        b.octets = tree->total();
        if (b.octets >= plancher) totals.append({child, std::move(tree)});
      } else {
        b = mesurer(child, cancel.get());
      }
      if (cancel->load()) return;
      // One shown early goes on the next batch whatever its size, to take its final size or go.
      if (b.octets >= plancher || shownEarly.load()) batch.append(b);
      if (clock.elapsed() >= publierMs || shownEarly.load()) flush();
    }
    if (cancel->load()) return;
    flush();
    post([this, folder] {
      // A change inside the folder while it was read leaves the reading unkept.
      if (!stale_) memoire_.insert(folder, blocs_);
      enCours_ = false;
      Q_EMIT changed();
      Q_EMIT lu();
    });
  });
}

void CarteModel::placer(const QList<Bloc>& measured) {
  QSet<QString> urls;
  for (const Bloc& b : measured) urls.insert(b.url);
  blocs_.removeIf([&](const Bloc& b) { return urls.contains(b.url); });
  for (const Bloc& b : measured)
    if (b.octets >= plancher) blocs_.append(b);
  std::stable_sort(blocs_.begin(), blocs_.end(), [](const Bloc& x, const Bloc& y) { return x.octets > y.octets; });
  Q_EMIT changed();
}

void CarteModel::remonter(int n) {
  if (n < 0) return;
  if (n + 1 < chemin_.size()) chemin_.resize(n + 1);
  lire();
}

void CarteModel::relire() {
  oublier(chemin_.last());
  // Measured again for real, whatever an earlier walk kept of it.
  lecture(false);
}

void CarteModel::entrer(const QString& folder) {
  chemin_.append(QDir::cleanPath(folder));
  lire();
}
