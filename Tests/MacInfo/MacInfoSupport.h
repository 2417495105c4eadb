/*
 * Locates and reads test fixtures, giving empty bytes when one cannot be opened, and sets the
 * shared language flag for a scope, then puts it back.
 */
#pragma once
#include <QFile>
#include <QString>

#include "Core/I18n.h"

namespace macinfofx {
inline QString fixture(const QString& name) { return QStringLiteral(GLIMBO_FIXTURES "/MacInfo/") + name; }
inline QByteArray fixtureBytes(const QString& name) {
  QFile f(fixture(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// English for the life of the object.
struct English {
  bool was = I18n::english;
  explicit English(bool on = true) { I18n::english = on; }
  ~English() { I18n::english = was; }
};
}  // namespace macinfofx
