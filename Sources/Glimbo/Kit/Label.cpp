#include "Kit/Label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "Kit/Theme.h"

namespace Kit {
namespace {
// A wrapped label never leaves one word alone on its last line: it then wraps just narrow enough
// to take a second word down with it, so the paragraph keeps the width of its neighbours. Any
// other text is drawn as a plain label draws it.
class Label : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QRect cr = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!wordWrap() || textFormat() != Qt::PlainText || indent() > 0 || !pixmap().isNull() || cr.width() <= 0) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter painter(this);
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextWordWrap |
                      (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    // Found again only when what it depends on changed: a page repaints its labels often.
    if (text() != even_.text || cr.width() != even_.full || flags != even_.flags || font() != even_.font)
      even_ = {text(), cr.width(), flags, font(), evenWidth(painter, cr.width(), flags)};
    const int width = even_.width;
    if (width == cr.width()) {
      painter.end();
      QLabel::paintEvent(e);
      return;
    }
    drawFrame(&painter);
    QRect r = cr;
    r.setWidth(width);
    if (flags & Qt::AlignRight) r.moveRight(cr.right());
    else if (flags & Qt::AlignHCenter) r.moveLeft(cr.left() + (cr.width() - width) / 2);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawItemText(&painter, r, flags, opt.palette, isEnabled(), text(), foregroundRole());
  }

 private:
  struct Even {
    QString text;
    int full = -1, flags = 0;
    QFont font;
    int width = 0;
  };
  Even even_;

  // The width to wrap at: the full one, or, when the full one leaves a lone word at the end (a
  // greedy wrap of the text less its last word then takes a line fewer), the widest that gives as
  // many lines with two words or more on the last.
  int evenWidth(QPainter& painter, int full, int flags) const {
    const QString t = text();
    const auto height = [&](const QString& s, int w) {
      return painter.boundingRect(QRect(0, 0, w, 1 << 20), flags, s).height();
    };
    const qsizetype lastSpace = t.trimmed().lastIndexOf(u' ');
    if (lastSpace < 0) return full;
    const int lines = height(t, full);
    if (lines <= painter.fontMetrics().lineSpacing() + 1 || height(t.trimmed().left(lastSpace), full) >= lines)
      return full;
    int lo = 1, hi = full;  // hi always gives `lines`
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (height(t, mid) <= lines) hi = mid;
      else lo = mid + 1;
    }
    // From the narrowest such width (no lone word there) towards the full one.
    const auto noLoneWord = [&](int w) {
      return height(t, w) == lines && height(t.trimmed().left(lastSpace), w) >= lines;
    };
    int good = hi, bad = full;
    if (!noLoneWord(good)) return hi;
    while (bad - good > 1) {
      const int mid = good + (bad - good) / 2;
      if (noLoneWord(mid)) good = mid;
      else bad = mid;
    }
    return good;
  }
};
}  // namespace

QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color, bool wrap, QWidget* parent) {
  auto* l = new Label(parent);
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  l->setText(text);
  l->setFont(Theme::font(size, weight));
  l->setWordWrap(wrap);
  setColor(l, color);
  return l;
}

void setColor(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::WindowText, color);
  label->setPalette(pal);
}

}  // namespace Kit
