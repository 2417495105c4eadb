// Virtual machines the analysis points out: large, rarely thought of, and only the user can
// decide whether one may go.
#include <QDir>
#include <QFileInfo>

#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Health/Boost.h"

namespace {
// The entries of a folder (hidden ones included), links left out; a folder that cannot be listed
// gives none.
QStringList entries(const QString& folder, const QString& suffix = {}) {
  QStringList out;
  QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) return out;
  const QFileInfoList list = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QFileInfo& fi : list) {
    if (fi.isSymLink()) continue;
    if (!suffix.isEmpty() && !fi.fileName().endsWith(suffix)) continue;
    out.append(fi.absoluteFilePath());
  }
  return out;
}

// A folder inside a sandbox, which its application can write: none of its components below
// `base` may be a link, or its listing could measure anything the link points to.
bool sansLien(const QString& base, const QString& relative) {
  QString path = base;
  for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    if (QFileInfo(path).isSymLink()) return false;
  }
  return true;
}
}  // namespace

QList<Boost::MachineTrouvee> Boost::machines(const QString& home, const QString& dataFolder, qint64 minimum) {
  QStringList candidates;
  if (!home.isEmpty()) {
    candidates += entries(home + QStringLiteral("/VirtualBox VMs"));
  }
  if (!dataFolder.isEmpty()) candidates += entries(dataFolder + QStringLiteral("/gnome-boxes/images"));
  // GNOME Boxes installed as a Flatpak keeps its images in its sandbox's data folder.
  const QString boxes = QStringLiteral(".var/app/org.gnome.Boxes/data/gnome-boxes/images");
  if (!home.isEmpty() && sansLien(home, boxes)) candidates += entries(home + u'/' + boxes);
  // The user session of libvirt (virt-manager, virsh) keeps its disk images in the data folder.
  if (!dataFolder.isEmpty()) candidates += entries(dataFolder + QStringLiteral("/libvirt/images"));
  if (!home.isEmpty()) candidates += entries(home + QStringLiteral("/.android/avd"), QStringLiteral(".avd"));
  QList<MachineTrouvee> out;
  for (const QString& path : candidates) {
    const qint64 size = Disk::size(path);
    if (size > minimum) out.append({path, size});
  }
  return out;
}

QString Boost::nomMachine(const QString& path) {
  const QFileInfo fi(path);
  const QString name = fi.fileName();
  const int dot = name.lastIndexOf(u'.');
  return L("Machine virtuelle %@", dot > 0 ? name.left(dot) : name);
}
