#include "Files/CarteModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QThread>
#include <algorithm>

#include "Core/Disk.h"
#include "Files/FileWalk.h"
#include "Platform/PathBytes.h"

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

CarteModel::~CarteModel() = default;

void CarteModel::setBlocs(const QList<Bloc>& blocs) {
  blocs_ = blocs;
  lu_ = true;
  Q_EMIT changed();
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
    if (n.bytes < CarteLecture::plancher) continue;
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
  // The reading under way, if any, is left to stop on its own: nothing of it shows any more.
  lectures_.cancel();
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
  lectures_.start([folder](const Background::Sink<CarteLecture::Lot>& sink) { CarteLecture::lire(folder, sink); },
                  [this](const CarteLecture::Lot& lot) { prendre(lot); }, [this, folder] { fini(folder); });
}

void CarteModel::prendre(const CarteLecture::Lot& lot) {
  for (const auto& [path, tree] : lot.totaux) totaux_.insert(path, tree);
  QSet<QString> urls;
  for (const Bloc& b : lot.blocs) urls.insert(b.url);
  blocs_.removeIf([&](const Bloc& b) { return urls.contains(b.url); });
  for (const Bloc& b : lot.blocs)
    if (b.octets >= CarteLecture::plancher) blocs_.append(b);
  std::stable_sort(blocs_.begin(), blocs_.end(), [](const Bloc& x, const Bloc& y) { return x.octets > y.octets; });
  Q_EMIT changed();
}

void CarteModel::fini(const QString& folder) {
  // A change inside the folder while it was read leaves the reading unkept.
  if (!stale_) memoire_.insert(folder, blocs_);
  enCours_ = false;
  Q_EMIT changed();
  Q_EMIT lu();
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
