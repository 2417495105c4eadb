#pragma once
// Property lists (libplist nodes, XML and binary alike): one parser for outside data, and typed
// reads of its values.
#include <plist/plist.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace Plist {
struct Free {
  void operator()(plist_t node) const { plist_free(node); }
};
using Owned = std::unique_ptr<void, Free>;

// Larger or deeper lists are refused before the library sees them: it parses and frees nodes
// recursively, so a deep enough list overflows the stack. Information dictionaries and agents'
// lists are a few kilobytes, a few levels deep.
constexpr qsizetype kMaxBytes = 1024 * 1024;
constexpr int kMaxDepth = 128;

// The list's root node, owned; null when the data is empty, larger than `maxBytes`, nested deeper
// than kMaxDepth, or no property list.
Owned parse(const QByteArray& data, qsizetype maxBytes = kMaxBytes);
// Whether the list's dictionaries and arrays nest at most `maxDepth` deep (and, in a binary list,
// its tree has at most a million nodes); false when its structure cannot be read.
bool shallow(const QByteArray& data, int maxDepth = kMaxDepth);

// A string node's text; none when the node is missing or holds no string.
std::optional<QString> string(plist_t node);
// The string under `key` in a dictionary.
std::optional<QString> string(plist_t dict, const char* key);
// The boolean under `key` in a dictionary; none when it is missing or holds no boolean.
std::optional<bool> boolean(plist_t dict, const char* key);
}  // namespace Plist
