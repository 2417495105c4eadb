#pragma once
// The five scan families of the optimisation: how the summary groups the engine's work and its
// checklist lines, with the title, the searching sentence and the picture of each.
#include <QList>
#include <QString>
#include <optional>

#include "Health/Boost.h"

enum class Famille { inutiles, doublons, vitesse, applications, gros };

namespace Familles {
// Every family, in the order the summary shows them.
const QList<Famille>& all();
QString raw(Famille f);
// Exactly the five raw values; anything else (a title, a different case) gives nothing.
std::optional<Famille> fromRaw(const QString& raw);
// Translated texts.
QString titre(Famille f);
QString recherche(Famille f);
// The object picture drawn for the family.
QString image(Famille f);
// Whether a line of that kind belongs to the family; `applications` holds no line.
bool contient(Famille f, const Boost::Genre& genre);
// The lines of `lignes` that belong to the family, in list order.
QList<Boost::Ligne> lignes(Famille f, const QList<Boost::Ligne>& lignes);
// Lines that carry a link instead of a tick box.
bool aUnLien(const Boost::Genre& genre);
}  // namespace Familles
