// A Trash's records (".trashinfo"), read for the home Trash and for volumes' Trash folders: any
// place read must lie on the record's own volume, absolute, clean and without "..".
#include <QDir>

#include "FuzzSupport.hh"
#include "Platform/Trash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text = fuzz::bytes(data, size);
  for (const QString& top : {QString(), QStringLiteral("/"), QStringLiteral("/media/u/disk")}) {
    const std::optional<Platform::TrashRecord> r = Platform::readTrashRecord(text, top);
    if (!r) continue;
    const QString& p = r->path;
    if (!QDir::isAbsolutePath(p) || QDir::cleanPath(p) != p || p.split(u'/').contains(QStringLiteral(".."))) std::abort();
    if (top.size() > 1 && !p.startsWith(top + u'/')) std::abort();
  }
  return 0;
}
