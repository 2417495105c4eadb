/*
 * Holds the fixed tables behind navigation: the screens, the sidebar groups, and which group holds
 * which screen. Raw names are identities and go both ways for screens through raw and fromRaw,
 * while titles pass through the text lookup at each call. ecrans is the one table that ties groups
 * to screens, and de searches it backwards. A new screen needs its entry in the list, both
 * switches and a group.
 */
#include "Core/Sections.h"

#include "Core/I18n.h"

namespace Sections {

// Written by hand and not derived from the enum: a screen left out here can be found neither by
// fromRaw nor by a walk over the list.
const QList<Section>& all() {
  static const QList<Section> list{Section::dashboard, Section::activity, Section::cleanup, Section::apps,
                                   Section::updates,   Section::startup,  Section::files,   Section::privacy,
                                   Section::journal,   Section::about,    Section::carte,   Section::activite};
  return list;
}

// A value outside the enum gives an empty string. Changing a text here changes what fromRaw
// accepts.
QString raw(Section s) {
  switch (s) {
    case Section::dashboard: return QStringLiteral("dashboard");
    case Section::activity: return QStringLiteral("activity");
    case Section::cleanup: return QStringLiteral("cleanup");
    case Section::apps: return QStringLiteral("apps");
    case Section::updates: return QStringLiteral("updates");
    case Section::startup: return QStringLiteral("startup");
    case Section::files: return QStringLiteral("files");
    case Section::privacy: return QStringLiteral("privacy");
    case Section::journal: return QStringLiteral("journal");
    case Section::about: return QStringLiteral("about");
    case Section::carte: return QStringLiteral("carte");
    case Section::activite: return QStringLiteral("activite");
  }
  return {};
}

// Compares against raw for each listed screen, so the two cannot drift apart: "files" gives
// Section::files, "Files" and the empty text give none.
std::optional<Section> fromRaw(const QString& text) {
  for (Section s : all())
    if (raw(s) == text) return s;
  return std::nullopt;
}

// Section::activity and Section::activite differ by one letter but are separate screens, "Pourquoi
// ça rame" and "Bilan".
QString title(Section s) {
  switch (s) {
    case Section::dashboard: return L("Tableau de bord");
    case Section::activity: return L("Pourquoi ça rame");
    case Section::cleanup: return L("Nettoyage");
    case Section::apps: return L("Applications");
    case Section::updates: return L("Mises à jour");
    case Section::startup: return L("Démarrage");
    case Section::files: return L("Gros fichiers");
    case Section::privacy: return L("Vie privée");
    case Section::journal: return L("Historique");
    case Section::about: return L("Mon Mac");
    case Section::carte: return L("Carte du disque");
    case Section::activite: return L("Bilan");
  }
  return {};
}

}  // namespace Sections

namespace Rubriques {

// This order is also the search order of de.
const QList<Rubrique>& all() {
  static const QList<Rubrique> list{Rubrique::optimiser,    Rubrique::vitesse, Rubrique::espace,
                                    Rubrique::applications, Rubrique::prive,   Rubrique::activite};
  return list;
}

// "activite" is the raw name of a group and of a screen, so the text alone does not tell which is
// meant; the caller must know the kind.
QString raw(Rubrique r) {
  switch (r) {
    case Rubrique::optimiser: return QStringLiteral("optimiser");
    case Rubrique::vitesse: return QStringLiteral("vitesse");
    case Rubrique::espace: return QStringLiteral("espace");
    case Rubrique::applications: return QStringLiteral("applications");
    case Rubrique::prive: return QStringLiteral("prive");
    case Rubrique::activite: return QStringLiteral("activite");
  }
  return {};
}

// "Applications" and "Vie privée" are also screen titles and use the same lookup text, so a
// translation serves both.
QString titre(Rubrique r) {
  switch (r) {
    case Rubrique::optimiser: return L("Optimiser");
    case Rubrique::vitesse: return L("Vitesse");
    case Rubrique::espace: return L("Espace");
    case Rubrique::applications: return L("Applications");
    case Rubrique::prive: return L("Vie privée");
    case Rubrique::activite: return L("Mon activité");
  }
  return {};
}

// The fallback is the null symbol, which draws nothing.
Symbol symbol(Rubrique r) {
  switch (r) {
    case Rubrique::optimiser: return "bolt"_sym;
    case Rubrique::vitesse: return "speedometer"_sym;
    case Rubrique::espace: return "internaldrive"_sym;
    case Rubrique::applications: return "square.grid.2x2"_sym;
    case Rubrique::prive: return "lock"_sym;
    case Rubrique::activite: return "chart.line.uptrend.xyaxis"_sym;
  }
  return {};
}

// The lists are static because callers receive references, which stay valid for the whole run.
// Each of the twelve screens stands in exactly one list; keep it so, since a screen listed twice
// would be reachable from both groups but de would name only the first.
const QList<Section>& ecrans(Rubrique r) {
  static const QList<Section> optimiser{Section::dashboard};
  static const QList<Section> vitesse{Section::activity, Section::startup, Section::about};
  static const QList<Section> espace{Section::cleanup, Section::files, Section::carte};
  static const QList<Section> applications{Section::apps, Section::updates};
  static const QList<Section> prive{Section::privacy};
  static const QList<Section> activite{Section::activite, Section::journal};
  switch (r) {
    case Rubrique::optimiser: return optimiser;
    case Rubrique::vitesse: return vitesse;
    case Rubrique::espace: return espace;
    case Rubrique::applications: return applications;
    case Rubrique::prive: return prive;
    case Rubrique::activite: return activite;
  }
  // A reference must refer to something, so a value outside the enum gets the first group's list
  // and not an empty one.
  return optimiser;
}

// For Section::about, optimiser's list has no match and vitesse's does, so vitesse is returned. A
// screen placed in no group gives none.
std::optional<Rubrique> de(Section s) {
  for (Rubrique r : all())
    if (ecrans(r).contains(s)) return r;
  return std::nullopt;
}

}  // namespace Rubriques
