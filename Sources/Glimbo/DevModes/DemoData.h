#pragma once

namespace Demo {
// Fills every model with the demonstration's sample contents; called once, with the switch on.
void load();
}  // namespace Demo
