#include "Core/Journal.h"

// Minimal until the journal is built.
Journal::Journal(const QString& file) : file_(file) {}
QString Journal::folder() { return {}; }
void Journal::migrateFromMurel() {}
