/*
 * Sorts checklist lines into the five scan families and gives each family its raw key, its texts
 * and its picture. Nothing here keeps changing state: contient decides from the kind of a line
 * whether a family holds it, lignes filters a whole list through that test, and fromRaw reverses
 * raw by trying the families of all one after the other. The switches have no default case, so a
 * value outside the enum reaches the empty or false return after them.
 */
#include "Health/Famille.h"

#include "Core/I18n.h"

const QList<Famille>& Familles::all() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  // fromRaw searches this list: a family left out of it could not be read back.
  static const QList<Famille> a = {Famille::inutiles, Famille::doublons, Famille::vitesse, Famille::applications,
                                   Famille::gros};
  return a;
}

QString Familles::raw(Famille f) {
  switch (f) {
    case Famille::inutiles: return QStringLiteral("inutiles");
    case Famille::doublons: return QStringLiteral("doublons");
    case Famille::vitesse: return QStringLiteral("vitesse");
    case Famille::applications: return QStringLiteral("applications");
    case Famille::gros: return QStringLiteral("gros");
  }
  return {};
}

std::optional<Famille> Familles::fromRaw(const QString& raw) {
  for (Famille f : all())
    if (Familles::raw(f) == raw) return f;
  return std::nullopt;
}

QString Familles::titre(Famille f) {
  switch (f) {
    case Famille::inutiles: return L("Fichiers inutiles");
    case Famille::doublons: return L("Doublons");
    case Famille::vitesse: return L("Vitesse");
    case Famille::applications: return L("Applications");
    case Famille::gros: return L("Gros fichiers");
  }
  return {};
}

QString Familles::recherche(Famille f) {
  switch (f) {
    case Famille::inutiles: return L("Je cherche les fichiers inutiles…");
    case Famille::doublons: return L("Je compare les fichiers en double…");
    case Famille::vitesse: return L("Je regarde ce qui ralentit ton Mac…");
    case Famille::applications: return L("Je vérifie tes applications…");
    case Famille::gros: return L("Je mesure tes gros fichiers…");
  }
  return {};
}

QString Familles::image(Famille f) {
  switch (f) {
    case Famille::inutiles: return QStringLiteral("corbeille");
    case Famille::doublons: return QStringLiteral("doublons");
    case Famille::vitesse: return QStringLiteral("vitesse");
    case Famille::applications: return QStringLiteral("applications");
    case Famille::gros: return QStringLiteral("dossier");
  }
  return {};
}

// The families don't overlap: a kind of line matches one family at most, so no line shows up under
// two of them. A kind that no case names drops out of lignes for every family.
bool Familles::contient(Famille f, const Boost::Genre& genre) {
  using S = Boost::Simple;
  switch (f) {
    case Famille::inutiles:
      if (std::holds_alternative<Boost::Nav>(genre) || std::holds_alternative<Boost::Fichiers>(genre)) return true;
      if (const S* s = std::get_if<S>(&genre))
        return *s == S::inutiles || *s == S::dev || *s == S::ia || *s == S::corbeille || *s == S::acces;
      return false;
    // get_if gives null when the variant holds another type, so the value is read only after that
    // test.
    case Famille::doublons: return std::get_if<S>(&genre) && *std::get_if<S>(&genre) == S::doublons;
    case Famille::vitesse:
      if (std::holds_alternative<Boost::App>(genre)) return true;
      return std::get_if<S>(&genre) && *std::get_if<S>(&genre) == S::panne;
    case Famille::applications: return false;
    case Famille::gros:
      if (std::holds_alternative<Boost::Machine>(genre)) return true;
      return std::get_if<S>(&genre) && *std::get_if<S>(&genre) == S::regarder;
  }
  return false;
}

QList<Boost::Ligne> Familles::lignes(Famille f, const QList<Boost::Ligne>& lignes) {
  QList<Boost::Ligne> out;
  for (const Boost::Ligne& l : lignes)
    if (contient(f, l.genre)) out.append(l);
  return out;
}

bool Familles::aUnLien(const Boost::Genre& genre) {
  // Both kinds of line that the gros family holds, Machine and regarder, are links, so that family
  // has nothing to tick.
  if (std::holds_alternative<Boost::Machine>(genre)) return true;
  const Boost::Simple* s = std::get_if<Boost::Simple>(&genre);
  return s && (*s == Boost::Simple::acces || *s == Boost::Simple::regarder);
}
