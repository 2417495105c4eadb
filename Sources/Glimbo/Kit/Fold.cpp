/*
 * Reveals or hides a block of details by animating a cap on this widget's height. setOpen picks
 * the start and end heights and the layout follows the moving cap, while place keeps the content
 * at its own full height below the gap, so the fold's lower edge uncovers or clips it.
 */
#include "Kit/Fold.h"

#include <QEvent>
#include <QVariantAnimation>

#include "Kit/Motion.h"
#include "Kit/Spring.h"

// Hidden explicitly, so that showing the parent does not reveal a closed fold.
Fold::Fold(int gap, QWidget* parent) : QWidget(parent), gap_(gap) { hide(); }

void Fold::setContent(QWidget* content) {
  content_ = content;
  content_->setParent(this);
  place();
  updateGeometry();
}

bool Fold::setOpen(bool open) {
  open_ = open;
  if (!parentWidget() || !parentWidget()->isVisible() || Kit::still()) {
    // Nothing to watch move (or a still picture): the end state at once.
    setMaximumHeight(QWIDGETSIZE_MAX);
    setVisible(open_);
    return false;
  }
  const int full = hasHeightForWidth() && width() > 0 ? heightForWidth(width()) : sizeHint().height();
  // Turning back midway starts from the height reached: closing at 40 of 108 runs from 40 to 0.
  const int from = isVisible() ? height() : 0;
  if (open_) {
    // Capped before show(), else the first layout could flash the details at full height.
    setMaximumHeight(from);
    show();
  }
  QVariantAnimation* grow =
      Spring::easeOut(this, "unfold", from, open_ ? full : 0, unfoldMs, [this](const QVariant& v) { setMaximumHeight(v.toInt()); });
  connect(grow, &QVariantAnimation::finished, this, [this, opening = open_] {
    if (opening != open_) return;  // turned back meanwhile: the newer animation finishes it
    // The cap goes once the move ends, so that content growing later is not cut.
    setMaximumHeight(QWIDGETSIZE_MAX);
    setVisible(open_);
  });
  return true;
}

QSize Fold::sizeHint() const {
  const QSize s = content_ ? content_->sizeHint() : QSize();
  return {s.width(), s.height() + gap_};
}

QSize Fold::minimumSizeHint() const { return {content_ ? content_->minimumSizeHint().width() : 0, 0}; }

bool Fold::hasHeightForWidth() const { return content_ && content_->hasHeightForWidth(); }

int Fold::heightForWidth(int width) const { return contentHeight(width) + gap_; }

int Fold::contentHeight(int width) const {
  if (!content_) return 0;
  return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
}

bool Fold::event(QEvent* e) {
  // The details changed size (a note shown under their line): the row makes room for them.
  if (e->type() == QEvent::LayoutRequest) {
    updateGeometry();
    // A resize need not follow, so the content is placed here too.
    place();
  }
  return QWidget::event(e);
}

void Fold::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place();
}

void Fold::place() {
  if (content_) content_->setGeometry(0, gap_, width(), contentHeight(width()));
}
