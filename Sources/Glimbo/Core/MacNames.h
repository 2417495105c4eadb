#pragma once
#include <QString>
#include <optional>

namespace MacNames {
// French marketing name of a model identifier, or nothing when the table lacks it.
std::optional<QString> name(const QString& identifier);
}
