#pragma once
// Bringing the program's own windows to the front.
#include <QString>

namespace WindowFront {
// Shows in front the first visible window whose object name starts with `prefix`, else the first
// miniaturised one. False when there is neither.
bool raise(const QString& prefix);
}  // namespace WindowFront
