#include "Core/MacNames.h"

std::optional<QString> MacNames::name(const QString&) { return std::nullopt; }
