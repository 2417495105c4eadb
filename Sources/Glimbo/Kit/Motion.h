#pragma once
// Whether the interface may move. A screenshot run takes still pictures: a fade, a spring, a slide
// or a decoration's clock caught halfway would change them from run to run, so while it runs every
// animation shows its end state (or its chosen still pose) at once. Screens ask here, never the run.

namespace Kit {
bool still();
}  // namespace Kit
