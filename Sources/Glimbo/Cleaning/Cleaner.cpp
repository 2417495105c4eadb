#include "Cleaning/Cleaner.h"

Cleaner::Cleaner() = default;

