/*
 * Lays items out left to right and wraps them onto new lines, and builds a row of icon-and-name
 * chips on top of that. Both the height asked for a width and the final placing go through arrange
 * with the same sizes and gap, so the reserved height fits the lines drawn.
 */
#include "Privacy/FlowLayout.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

#include "Kit/Icons.h"
#include "Kit/TextLine.h"
#include "Kit/Theme.h"

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), gap_(spacing) { setContentsMargins(0, 0, 0, 0); }

// The layout owns its items but not their widgets, which are left to their parent.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

FlowLayout::Arrangement FlowLayout::arrange(const QList<QSize>& sizes, int width, int spacing) {
  Arrangement a;
  int x = 0, y = 0, line = 0;
  // With width 120, spacing 6 and items 60, 50 and 40 wide, all 20 high, the first two start at 0
  // and 66. The third would end at 162, so it goes to x 0, y 26, and the height is 46.
  for (const QSize& s : sizes) {
    // A line's first item goes without a test, so an item wider than the line sits alone on it.
    if (x > 0 && x + s.width() > width) {
      y += line + spacing;
      x = 0;
      line = 0;
    }
    a.places << QRect(QPoint(x, y), s);
    x += s.width() + spacing;
    line = std::max(line, s.height());
  }
  a.height = sizes.isEmpty() ? 0 : y + line;
  return a;
}

void FlowLayout::addItem(QLayoutItem* item) { items_ << item; }
int FlowLayout::count() const { return int(items_.size()); }
// Qt walks a layout until it gets null, so an index past the end must give that.
QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index, nullptr); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QList<QSize> FlowLayout::sizes() const {
  QList<QSize> out;
  out.reserve(items_.size());
  // A chip's ideal size, asked of the chip itself: a row not shown yet is measured all the same.
  for (QLayoutItem* item : items_) out << (item->widget() ? item->widget()->sizeHint() : item->sizeHint());
  return out;
}

int FlowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return arrange(sizes(), std::max(0, width - m.left() - m.right()), gap_).height + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  // The margins are added before the call because heightForWidth takes them off again.
  return {defaultWidth + m.left() + m.right(), heightForWidth(defaultWidth + m.left() + m.right())};
}

QSize FlowLayout::minimumSize() const {
  // Any width will do (an item wider than the row runs past its edge); the height follows it.
  const QMargins m = contentsMargins();
  return {m.left() + m.right(), 0};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect r = rect.marginsRemoved(contentsMargins());
  const QList<QSize> s = sizes();
  // Places match items by index, so both must come from the same list, unchanged in between.
  const Arrangement a = arrange(s, r.width(), gap_);
  for (qsizetype i = 0; i < items_.size(); ++i) items_[i]->setGeometry(a.places[i].translated(r.topLeft()));
}

namespace {
class Chip : public QWidget {
 public:
  Chip(const FlowItem& item, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(5);
    if (item.path) {
      auto* pic = new QLabel(this);
      pic->setFixedSize(16, 16);
      pic->setScaledContents(true);
      pic->setPixmap(Icons::forFile(*item.path, 32));
      row->addWidget(pic, 0, Qt::AlignVCenter);
    }
    name_ = new TextLine(item.name, Theme::font(13), Palette::textSoft, Qt::ElideRight, this);
    name_->setObjectName(QStringLiteral("chipName"));
    row->addWidget(name_, 0, Qt::AlignVCenter);
    icon_ = item.path.has_value();
  }
  // Its ideal size: the icon, 5 apart, the whole name, 8 after it.
  QSize sizeHint() const override {
    const QSize text = name_->sizeHint();
    // With an icon, text 70 wide and 17 high gives 99 by 17; without one, 78 by 17.
    return {(icon_ ? 16 + 5 : 0) + text.width() + 8, std::max(icon_ ? 16 : 0, text.height())};
  }

 private:
  TextLine* name_;
  bool icon_ = false;
};
}  // namespace

FlowRow::FlowRow(const QList<FlowItem>& items, QWidget* parent) : QWidget(parent), items_(items) {
  setObjectName(QStringLiteral("flowRow"));
  auto* layout = new FlowLayout(spacing, this);
  for (const FlowItem& item : items_) layout->addWidget(new Chip(item, this));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Tells the enclosing layout to ask for the height at the actual width; otherwise it would rely
  // on the hint for the default width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}
