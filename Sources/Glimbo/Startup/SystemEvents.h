#pragma once
// The login items where a System Events system keeps them: the scripts it runs, and the reading
// of its answer (one name a line).
#include <QString>
#include <QStringList>

namespace SystemEvents {
QString listLoginItemsScript();
QString deleteLoginItemScript(const QString& name);
QStringList loginItemNames(const QString& result);
}  // namespace SystemEvents
