#pragma once
// Whether the interface may move, and whether it is drawn for a picture. A screenshot run takes
// still pictures: a fade, a spring, a slide or a decoration's clock caught halfway would change
// them from run to run, so while it runs every animation shows its end state (or its chosen still
// pose) at once. Screens ask here, never the run.

namespace Kit {
bool still();
// A picture is one screenful that cannot scroll: screens leave out what it would only cut (the
// rows past its edge, a caret) and lay out whole what would scroll in a window.
bool picture();
}  // namespace Kit
