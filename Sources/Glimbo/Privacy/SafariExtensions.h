#pragma once
// Extensions of the system web browser carried inside installed applications, and the
// configuration profiles installed on the machine.
#include <QList>
#include <QString>
#include <QStringList>

#include "Privacy/PrivacyRecords.h"

namespace SafariExtensions {
// The extension points that mark a browser extension.
const QStringList& points();
// The extensions of the applications at the top level of each folder, in folder order, sorted by
// name (equal names keep that order).
QList<SafariExtension> scan(const QStringList& folders);
// The two applications folders of the home given.
QStringList folders(const QString& home);
}  // namespace SafariExtensions

namespace ConfigProfiles {
// The profile names in a text printed by the profiles program, in order, duplicates included.
QStringList parse(const QString& output);
// Runs the profiles program (a missing or failing one gives no profiles).
QStringList read(const QString& program = QStringLiteral("/usr/bin/profiles"));
}  // namespace ConfigProfiles
