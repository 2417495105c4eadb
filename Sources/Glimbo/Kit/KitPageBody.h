#pragma once
// The body of a screen's scrolling page, built anew each time the screen's model changes.
#include <functional>

class QVBoxLayout;
class QWidget;

namespace Kit {
// Builds a screen's page body anew: the previous `body` is retired (Kit::retirePageBody), a new
// transparent one with a column (no margins, `spacing` between rows) is made and `body` points at
// it, `fill` adds the rows (and a closing stretch if it wants one), then the body goes into `page`.
void rebuildPageBody(QVBoxLayout* page, QWidget*& body, int spacing, const std::function<void(QVBoxLayout* column)>& fill);
}  // namespace Kit
