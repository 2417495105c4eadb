#pragma once
#include <QString>
#include <optional>

namespace MacNames {
// French marketing name of a model identifier (exact match), or nothing when the table lacks it.
std::optional<QString> name(const QString& identifier);
// The French name as the active language shows it (" pouces" and "fin 2023" are the only words
// that change).
QString shown(const QString& frenchName);
}
