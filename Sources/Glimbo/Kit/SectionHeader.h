#pragma once
// The header at the top of a screen.
#include <QLabel>
#include <QWidget>

#include "Core/Sections.h"

// A screen's header: the screen title (only when its sidebar group holds it alone, since the tab
// strip names larger groups), a flexible space, then the optional trailing widget.
class SectionHeader : public QWidget {
  Q_OBJECT
 public:
  explicit SectionHeader(Section section, QWidget* trailing = nullptr, QWidget* parent = nullptr);
  // Whether the title shows for this screen.
  static bool showsTitle(Section section);
  // The title label, or null when the title does not show.
  QLabel* titleLabel() const { return title_; }

 private:
  QLabel* title_ = nullptr;
};
