#include "Core/I18n.h"

// The English table: French text to English text.
const QHash<QString, QString>& I18n::en() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    return t;
  }();
  return table;
}
