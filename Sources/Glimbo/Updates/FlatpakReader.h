#pragma once
// Flatpak: the installed applications of an installation (`flatpak list --app --columns=
// application,name,version,branch`), the updates (`flatpak remote-ls --updates --app
// --columns=application,version,branch`), and the whole check of both installations. Any thread.
#include <QList>
#include <QString>
#include <optional>

#include "Updates/UpdatesModel.h"

namespace FlatpakReader {
struct FlatpakApp {
  QString id, name, version, branch;
};
QList<FlatpakApp> parseFlatpakList(const QString& output);
QList<FlatpakApp> parseFlatpakUpdates(const QString& output);
FlatpakResult flatpakUpdates(const std::optional<QString>& flatpak, const QString& userEntries,
                             const QString& systemEntries, double timeout);
bool isFlatpakId(const QString& id);
// The option that names the user's or the system's installation.
QString installationFlag(bool user);
}  // namespace FlatpakReader
