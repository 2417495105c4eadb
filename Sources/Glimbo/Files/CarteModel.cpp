#include "Platform/Walker.h"
#include "Files/CarteModel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "Core/Disk.h"
#include "Files/FilesModel.h"

CarteModel& CarteModel::shared() {
  static CarteModel* m = new CarteModel(Disk::home());
  return *m;
}

CarteModel::CarteModel(const QString& home, QObject* parent) : QObject(parent), chemin_{QDir::cleanPath(home)} {}

CarteModel::~CarteModel() {
  arreter();
  tache_.waitForFinished();
}

void CarteModel::setBlocs(const QList<Bloc>& blocs) {
  blocs_ = blocs;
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
  struct stat st;
  if (::lstat(Platform::encodePath(path).constData(), &st) != 0) {
    // Unreadable: still measured, as a non-folder.
    b.octets = Disk::size(path, cancel);
    return b;
  }
  if (S_ISLNK(st.st_mode)) return b;
  b.octets = Disk::size(path, cancel);
  b.dossier = S_ISDIR(st.st_mode) && !FilesModel::isPackage(QFileInfo(path).fileName());
  return b;
}

void CarteModel::ouvrir() {
  if (!blocs_.isEmpty() || enCours_) return;
  lire();
}

void CarteModel::lire() {
  arreter();
  const QString folder = chemin_.last();
  if (auto it = memoire_.constFind(folder); it != memoire_.constEnd()) {
    blocs_ = *it;
    enCours_ = false;
    Q_EMIT changed();
    return;
  }
  blocs_.clear();
  enCours_ = true;
  Q_EMIT changed();

  auto cancel = std::make_shared<std::atomic<bool>>(false);
  cancel_ = cancel;
  const quint64 gen = generation_;
  // Every result comes back here through the event loop; a superseded reading is dropped.
  auto post = [this, gen](auto fn) {
    QMetaObject::invokeMethod(this, [this, gen, fn] { if (gen == generation_) fn(); }, Qt::QueuedConnection);
  };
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
    for (const QString& child : std::as_const(children)) {
      if (cancel->load()) return;
      const Bloc b = mesurer(child, cancel.get());
      if (cancel->load()) return;
      if (b.octets < plancher) continue;
      post([this, b] {
        blocs_.append(b);
        std::stable_sort(blocs_.begin(), blocs_.end(), [](const Bloc& x, const Bloc& y) { return x.octets > y.octets; });
        Q_EMIT changed();
      });
    }
    if (cancel->load()) return;
    post([this, folder] {
      memoire_.insert(folder, blocs_);
      enCours_ = false;
      Q_EMIT changed();
      Q_EMIT lu();
    });
  });
}

void CarteModel::remonter(int n) {
  if (n < 0) return;
  if (n + 1 < chemin_.size()) chemin_.resize(n + 1);
  lire();
}

void CarteModel::relire() {
  memoire_.remove(chemin_.last());
  lire();
}

void CarteModel::entrer(const QString& folder) {
  chemin_.append(QDir::cleanPath(folder));
  lire();
}

void CarteModel::quitter() {
  if (!enCours_) return;
  arreter();
  blocs_.clear();
  enCours_ = false;
  Q_EMIT changed();
}
