// The portals' permission store's answers, as decoded from the bus ("app<TAB>perm,perm" a line,
// or an error's name), read into grants: an application's entry is only ever looked for as a
// file of the entry folders.
#include <QFileInfo>

#include "FuzzSupport.hh"
#include "Platform/Platform.h"
#include "Privacy/Grants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 2);
  const QString entries = fuzz::folder(QStringLiteral("applications"));
  fuzz::write(entries + QStringLiteral("/org.example.Viewer.desktop"), "[Desktop Entry]\nName=Viewer\n");
  std::optional<QString> error;
  if (!p[0].isEmpty()) error = QString::fromUtf8(p[0]);
  QMap<QString, QStringList> table;
  for (const QString& line : QString::fromUtf8(p[1]).split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype tab = line.indexOf(u'\t');
    table.insert(line.left(tab), tab < 0 ? QStringList{} : line.mid(tab + 1).split(u','));
  }
  const auto perms = Platform::portalPermissionsReply(error, table);
  const auto grants = PortalGrants::grants([&](const QString&, const QString&) { return perms; },
                                           [&](const QString& app) { return PortalGrants::findApp(app, {entries}); });
  if (!grants) return 0;
  for (const PrivacyGrant& g : *grants)
    if (g.path && QFileInfo(*g.path).path() != entries) std::abort();
  return 0;
}
