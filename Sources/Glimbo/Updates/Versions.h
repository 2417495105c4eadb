#pragma once
// Ordering of version texts from many sources (applications, update feeds, Homebrew, the
// system), none of which follows one grammar: "1.10", "2.0b1", "3.2.1-beta_2".
#include <QString>

namespace Versions {
enum class Order { ascending = -1, same = 0, descending = 1 };

// Orders `a` against `b` by their number and text chunks: ascending when `a` is the older.
// A missing chunk counts as 0 against a number, a text chunk ranks below a number and below the
// end (so "2.0b1" comes before "2.0"), case is ignored and numbers compare by value.
// Pure; any thread.
Order compare(const QString& a, const QString& b);
}  // namespace Versions
