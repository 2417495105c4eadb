#pragma once
#include <QString>
#include "Core/Demo.h"

namespace Snapshot {
// Renders the screens with real data into the folder, then ends the process.
void run(const QString& folder);
// Renders the screens with demonstration data, then ends the process.
void runDemo(const QString& folder, bool english);
}  // namespace Snapshot
