#include "Core/Navigation.h"

Navigation& Navigation::shared() {
  static Navigation* n = new Navigation;
  return *n;
}

void Navigation::go(Section section) {
  // A value cast from outside the table names no screen.
  if (!Sections::all().contains(section)) return;
  Q_EMIT shared().glimboGo(section);
}

void Navigation::post(const QVariant& object) {
  if (object.metaType() != QMetaType::fromType<Section>()) return;
  go(object.value<Section>());
}
