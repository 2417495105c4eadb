/*
 * Maps a model identifier to its French name through a fixed table, and rewords such a name for
 * display. The two steps are separate: the lookup ignores the active language, and the rewording
 * reads it on each call. A name stored in French can therefore be shown correctly after a language
 * change.
 */
#include "Core/MacNames.h"

#include <utility>

#include "Core/I18n.h"

namespace {
// Several identifiers may share one name.
constexpr std::pair<const char*, const char*> kNames[] = {
    {"MacBookAir10,1", "MacBook Air (M1, 2020)"},
    {"MacBookPro17,1", "MacBook Pro 13 pouces (M1, 2020)"},
    {"MacBookPro18,1", "MacBook Pro 16 pouces (M1 Pro, 2021)"},
    {"MacBookPro18,2", "MacBook Pro 16 pouces (M1 Max, 2021)"},
    {"MacBookPro18,3", "MacBook Pro 14 pouces (M1 Pro, 2021)"},
    {"MacBookPro18,4", "MacBook Pro 14 pouces (M1 Max, 2021)"},
    {"Mac14,2", "MacBook Air 13 pouces (M2, 2022)"},
    {"Mac14,15", "MacBook Air 15 pouces (M2, 2023)"},
    {"Mac14,7", "MacBook Pro 13 pouces (M2, 2022)"},
    {"Mac14,5", "MacBook Pro 14 pouces (M2 Max, 2023)"},
    {"Mac14,9", "MacBook Pro 14 pouces (M2 Pro, 2023)"},
    {"Mac14,6", "MacBook Pro 16 pouces (M2 Max, 2023)"},
    {"Mac14,10", "MacBook Pro 16 pouces (M2 Pro, 2023)"},
    {"Mac15,3", "MacBook Pro 14 pouces (M3, fin 2023)"},
    {"Mac15,6", "MacBook Pro 14 pouces (M3 Pro, fin 2023)"},
    {"Mac15,8", "MacBook Pro 14 pouces (M3 Max, fin 2023)"},
    {"Mac15,10", "MacBook Pro 14 pouces (M3 Max, fin 2023)"},
    {"Mac15,7", "MacBook Pro 16 pouces (M3 Pro, fin 2023)"},
    {"Mac15,9", "MacBook Pro 16 pouces (M3 Max, fin 2023)"},
    {"Mac15,11", "MacBook Pro 16 pouces (M3 Max, fin 2023)"},
    {"Mac15,12", "MacBook Air 13 pouces (M3, 2024)"},
    {"Mac15,13", "MacBook Air 15 pouces (M3, 2024)"},
    {"Mac16,1", "MacBook Pro 14 pouces (M4, 2024)"},
    {"Mac16,6", "MacBook Pro 14 pouces (M4 Max, 2024)"},
    {"Mac16,8", "MacBook Pro 14 pouces (M4 Pro, 2024)"},
    {"Mac16,5", "MacBook Pro 16 pouces (M4 Max, 2024)"},
    {"Mac16,7", "MacBook Pro 16 pouces (M4 Pro, 2024)"},
    {"Mac16,12", "MacBook Air 13 pouces (M4, 2025)"},
    {"Mac16,13", "MacBook Air 15 pouces (M4, 2025)"},
    {"iMac21,1", "iMac 24 pouces (M1, 2021)"},
    {"iMac21,2", "iMac 24 pouces (M1, 2021)"},
    {"Mac15,4", "iMac 24 pouces (M3, 2023)"},
    {"Mac15,5", "iMac 24 pouces (M3, 2023)"},
    {"Mac16,2", "iMac 24 pouces (M4, 2024)"},
    {"Mac16,3", "iMac 24 pouces (M4, 2024)"},
    {"Macmini9,1", "Mac mini (M1, 2020)"},
    {"Mac14,3", "Mac mini (M2, 2023)"},
    {"Mac14,12", "Mac mini (M2 Pro, 2023)"},
    {"Mac16,10", "Mac mini (M4, 2024)"},
    {"Mac16,11", "Mac mini (M4 Pro, 2024)"},
    {"Mac13,1", "Mac Studio (M1 Max, 2022)"},
    {"Mac13,2", "Mac Studio (M1 Ultra, 2022)"},
    {"Mac14,13", "Mac Studio (M2 Max, 2023)"},
    {"Mac14,14", "Mac Studio (M2 Ultra, 2023)"},
    {"Mac14,8", "Mac Pro (M2 Ultra, 2023)"},
};
}  // namespace

// Scans the table in order and returns the first row whose identifier is equal, case included. A
// prefix is not enough: `Mac15,1` finds nothing although `Mac15,10` is listed.
std::optional<QString> MacNames::name(const QString& identifier) {
  for (const auto& [id, name] : kNames)
    if (identifier == QLatin1String(id)) return QString::fromUtf8(name);
  return std::nullopt;
}

// Works by plain text replacement, so a name with neither phrase, such as `Mac mini (M1, 2020)`,
// comes back unchanged. `MacBook Pro 14 pouces (M3, fin 2023)` becomes `MacBook Pro 14-inch (M3,
// late 2023)`.
QString MacNames::shown(const QString& frenchName) {
  if (!I18n::english) return frenchName;
  QString name = frenchName;
  // The leading space belongs to the match; without it the result would read `14 -inch`.
  name.replace(QStringLiteral(" pouces"), QStringLiteral("-inch"));
  // The year is part of the match, so a row added with `fin` and another year would keep the
  // French word in English.
  name.replace(QStringLiteral("fin 2023"), QStringLiteral("late 2023"));
  return name;
}
