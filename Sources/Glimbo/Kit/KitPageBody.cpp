#include "Kit/KitPageBody.h"

#include <QApplication>
#include <QBoxLayout>
#include <utility>
#include <QWidget>

#include "Kit/FocusRing.h"

void Kit::PageBody::replace(QWidget* fresh, const QString& shape) {
  retire();
  put(fresh, shape);
}

bool Kit::PageBody::rebuildFor(const QString& shape, int spacing, const std::function<void(QVBoxLayout*)>& fill) {
  if (shows(shape)) return false;
  build(spacing, fill, shape);
  return true;
}

void Kit::PageBody::rebuild(int spacing, const std::function<void(QVBoxLayout*)>& fill) { build(spacing, fill, {}); }

void Kit::PageBody::build(int spacing, const std::function<void(QVBoxLayout*)>& fill, const QString& shape) {
  // The old body goes first: rows the screen keeps are taken from it while it is hidden.
  retire();
  auto* fresh = new QWidget;
  fresh->setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(fresh);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  body_ = fresh;  // the rows' parent
  fill(column);
  put(fresh, shape);
}

void Kit::PageBody::retire() {
  QWidget* old = body_;
  if (!old) return;
  QWidget* focus = QApplication::focusWidget();
  holding_ = focus && old->isAncestorOf(focus);
  // A body that holds the keyboard for want of a control passes on where it was before.
  if (holding_ && focus != old) held_ = KeyFocus::Spot::of(focus, old);
  // Until the new body shows, the page holds the keyboard: hidden with it, the old body would pass
  // it on to the next control, which may go in the same change and be taken for where it was.
  if (holding_) KeyFocus::give(holder_->parentWidget(), false);
  old->hide();
  at_ = holder_->indexOf(old);
  holder_->removeWidget(old);
  old->setParent(nullptr);
  old->deleteLater();
  retired_ = old;
  body_ = nullptr;
}

void Kit::PageBody::put(QWidget* fresh, const QString& shape) {
  body_ = fresh;
  shape_ = shape;
  typed_.reset();
  // Where the last one was (a stretch after it stays after it), else at the end.
  holder_->insertWidget(std::exchange(at_, -1), fresh);
  if (!std::exchange(holding_, false)) {
    landing_ = nullptr;
    return;
  }
  // Held by the new body until its controls show, so that it does not stay with the window's next
  // control (the sidebar); without a ring, since no control has it.
  KeyFocus::give(fresh, false);
  QWidget* page = holder_->parentWidget();
  KeyFocus::Spot spot = held_;
  if (QWidget* landing = std::exchange(landing_, nullptr); landing && !held_.in(page, retired_)) {
    spot = KeyFocus::Spot::of(landing, page);
    spot.keyboard = held_.keyboard;
  }
  KeyFocus::restoreLater(page, spot, retired_);
}
