/*
 * Builds its whole column in the constructor and keeps a pointer to the button alone, for callers
 * that need it. The layout gives the widgets this one as parent, so they are deleted with it.
 */
#include "Kit/EmptyState.h"

#include <QVBoxLayout>

#include "Kit/Label.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Theme.h"
#include "Kit/ZibouView.h"

EmptyState::EmptyState(const QString& title, const QString& text, const std::optional<QString>& bouton,
                       std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(40, 40, 40, 40);
  col->setSpacing(12);
  col->addWidget(new ZibouView(ZibouMood::endormi, 84), 0, Qt::AlignHCenter);
  auto* t = Kit::label(title, 17, Theme::semibold, Qt::white, true);
  // The label spans the column, so its text is centred within it, whereas the layout centres the
  // mascot and the button themselves.
  t->setAlignment(Qt::AlignHCenter);
  col->addWidget(t);
  auto* body = Kit::label(text, 13, Theme::regular, Palette::textSoft, true);
  body->setAlignment(Qt::AlignHCenter);
  col->addWidget(body);
  // Presence decides, not content: an empty string still makes a button, and nullopt leaves
  // button_ null.
  if (bouton) {
    col->addSpacing(4);
    // Without an action the button does nothing.
    button_ = new SecondaryButton(*bouton, std::nullopt, {}, std::move(action));
    col->addWidget(button_, 0, Qt::AlignHCenter);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
