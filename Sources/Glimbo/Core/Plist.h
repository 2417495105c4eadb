#pragma once
// Typed reads of property-list values (libplist nodes, XML and binary alike).
#include <plist/plist.h>

#include <QString>
#include <optional>

namespace Plist {
// A string node's text; none when the node is missing or holds no string.
std::optional<QString> string(plist_t node);
// The string under `key` in a dictionary.
std::optional<QString> string(plist_t dict, const char* key);
// The boolean under `key` in a dictionary; none when it is missing or holds no boolean.
std::optional<bool> boolean(plist_t dict, const char* key);
}  // namespace Plist
