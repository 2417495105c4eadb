/*
 * Lays out a header row with an optional title on the left and an optional widget pushed to the
 * right by the stretch, which is there even when the title is not.
 */
#include "Kit/SectionHeader.h"

#include <QHBoxLayout>

#include "Kit/Label.h"
#include "Kit/Theme.h"

SectionHeader::SectionHeader(Section section, QWidget* trailing, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  if (showsTitle(section)) {
    title_ = Kit::label(Sections::title(section), 28, Theme::semibold, Qt::white);
    row->addWidget(title_, 0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

bool SectionHeader::showsTitle(Section section) {
  const auto group = Rubriques::de(section);
  // A section in no group keeps its title too.
  return !group || Rubriques::ecrans(*group).size() == 1;
}
