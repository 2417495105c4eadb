#pragma once
// The twelve screens of the main window and the six sidebar groups that hold them.
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "Core/Symbol.h"

enum class Section { dashboard, activity, cleanup, apps, updates, startup, files, privacy, journal, about, carte, activite };

namespace Sections {
// Every screen, in table order.
const QList<Section>& all();
// The case name, also the screen's identity ("dashboard", "activite", …).
QString raw(Section s);
// The screen whose raw value is exactly `raw` (case-sensitive), or none.
std::optional<Section> fromRaw(const QString& raw);
// The screen's title, looked up at each call so a language change shows at the next redraw.
QString title(Section s);
}  // namespace Sections

enum class Rubrique { optimiser, vitesse, espace, applications, prive, activite };

namespace Rubriques {
// Every group, in sidebar order.
const QList<Rubrique>& all();
QString raw(Rubrique r);
// The group's title, through the text lookup.
QString titre(Rubrique r);
// The symbol name of the group's sidebar row.
Symbol symbol(Rubrique r);
// The group's screens, in tab order.
const QList<Section>& ecrans(Rubrique r);
// The first group (in sidebar order) that holds the screen, or none.
std::optional<Rubrique> de(Section s);
}  // namespace Rubriques

Q_DECLARE_METATYPE(Section)
Q_DECLARE_METATYPE(Rubrique)
