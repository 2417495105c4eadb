#include "Kit/Label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "Core/I18n.h"
#include "Kit/Theme.h"

namespace Kit {
namespace {
// A wrapped label never leaves one word alone on its last line: it then wraps just narrow enough
// to take a second word down with it, so the paragraph keeps the width of its neighbours. Any
// other text is drawn as a plain label draws it.
class Label : public QLabel {
 public:
  using QLabel::QLabel;

  // The wrapped height of what is drawn, French spaces included: a mark kept with its word may
  // take one more line than the plain text would.
  int heightForWidth(int w) const override {
    const int h = QLabel::heightForWidth(w);
    if (h < 0 || !laidOutOwn()) return h;
    const QMargins m = contentsMargins();
    return h + extraHeight(w - m.left() - m.right() - 2 * margin());
  }
  QSize sizeHint() const override {
    QSize s = QLabel::sizeHint();
    if (laidOutOwn()) s.rheight() += extraHeight(s.width() - contentsMargins().left() - contentsMargins().right() - 2 * margin());
    return s;
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QRect cr = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!wordWrap() || textFormat() != Qt::PlainText || indent() > 0 || !pixmap().isNull() || cr.width() <= 0) {
      QLabel::paintEvent(e);
      return;
    }
    QPainter painter(this);
    const int flags = wrapFlags();
    const QString shown = this->shown();
    // Found again only when what it depends on changed: a page repaints its labels often.
    if (shown != even_.text || cr.width() != even_.full || flags != even_.flags || font() != even_.font)
      even_ = {shown, cr.width(), flags, font(), evenWidth(painter, shown, cr.width(), flags)};
    const int width = even_.width;
    if (width == cr.width() && shown == text()) {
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
    style()->drawItemText(&painter, r, flags, opt.palette, isEnabled(), shown, foregroundRole());
  }

 private:
  int wrapFlags() const {
    return QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextWordWrap |
           (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
  }
  // The text as drawn: French keeps its marks with their words.
  QString shown() const { return I18n::showsEnglish() ? text() : frenchSpaces(text()); }
  // Whether this label wraps its plain text itself rather than as a plain label does.
  bool laidOutOwn() const { return wordWrap() && textFormat() == Qt::PlainText && indent() <= 0 && pixmap().isNull(); }
  // How much taller the text as drawn wraps at `inner` than the plain text would.
  int extraHeight(int inner) const {
    const QString shown = this->shown();
    if (inner <= 0 || shown == text()) return 0;
    const QFontMetrics fm(font());
    const QRect box(0, 0, inner, 1 << 20);
    return std::max(0, fm.boundingRect(box, wrapFlags(), shown).height() - fm.boundingRect(box, wrapFlags(), text()).height());
  }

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
  int evenWidth(QPainter& painter, const QString& t, int full, int flags) const {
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

QString frenchSpaces(const QString& text) {
  static const QString marks = QStringLiteral(":;!?»%");
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out.at(i) != u' ') continue;
    const bool before = i + 1 < out.size() && marks.contains(out.at(i + 1));
    const bool after = i > 0 && out.at(i - 1) == u'«';
    if (before || after) out[i] = QChar(0x00A0);
  }
  return out;
}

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
