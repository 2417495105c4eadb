#pragma once

namespace SelfTest {
// Runs every self-check, prints one line per check, returns the number of failures.
int run();
}
