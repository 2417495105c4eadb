/*
 * Answers both questions from the single flag of the snapshot run.
 */
#include "Kit/Motion.h"

#include "Core/Demo.h"

bool Kit::still() { return Snapshot::active; }

bool Kit::picture() { return Snapshot::active; }
