#include "Kit/Sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Kit/FocusRing.h"
#include "Kit/KitKeys.h"
#include "Kit/Label.h"
#include "Kit/Motion.h"
#include "Kit/PrimaryButton.h"
#include "Kit/SecondaryButton.h"
#include "Kit/Spring.h"
#include "Kit/Symbols.h"
#include "Kit/Theme.h"

namespace {
constexpr int veilMs = 150;
constexpr int confirmWidth = 400;

}  // namespace

Sheet::Sheet(QWidget* host, QWidget* content) : QWidget(host->window()), host_(host), content_(content) {
  setObjectName(QStringLiteral("sheet"));
  Theme::applyDark(this);
  setFocusPolicy(Qt::StrongFocus);
  KeyFocus::install();
  KeyFocus::setScope(this);
  // The sheet holds the keyboard itself until Tab reaches one of its controls: being no control,
  // it shows no ring (the shared one would go round the whole window).
  KeyFocus::paintsOwnRing(this);
  setAttribute(Qt::WA_DeleteOnClose);
  // The veil takes every click and wheel turn meant for the window below.
  setAttribute(Qt::WA_NoMousePropagation);
  content_->setParent(this);
  content_->installEventFilter(this);
  window()->installEventFilter(this);
  connect(host, &QObject::destroyed, this, [this] { drop(); });
  // A screen taken out of its window (rebuilt for another language) takes its sheet along.
  host->installEventFilter(this);
  previousFocus_ = window()->focusWidget();
  previousByKeyboard_ = previousFocus_ && KeyFocus::shown(previousFocus_);
  if (previousFocus_ && host->isAncestorOf(previousFocus_)) previousSpot_ = KeyFocus::Spot::of(previousFocus_, host);
  setGeometry(window()->rect());
  shown_ = Kit::still() ? 1.0 : 0.0;
  if (!Kit::still())
    Spring::easeOut(this, "veil", 0.0, 1.0, veilMs, [this](const QVariant& v) {
      shown_ = v.toReal();
      update();
    });
  place();
  content_->show();
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void Sheet::setDefaultButton(QAbstractButton* button) {
  default_ = button;
  if (!button) return;
  if (button->isEnabled()) {
    button->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A default not ready yet (waiting for a search) takes no focus: the keyboard starts on the
  // sheet's first control instead, with its ring, rather than on the sheet where nothing shows.
  if (const QList<QWidget*> controls = KeyFocus::chain(this); !controls.isEmpty()) KeyFocus::give(controls.first(), true);
}

Sheet* Sheet::of(const QWidget* w) {
  for (QObject* o = const_cast<QWidget*>(w); o; o = o->parent())
    if (auto* s = qobject_cast<Sheet*>(o)) return s;
  return nullptr;
}

Sheet* Sheet::openIn(const QWidget* w) {
  if (!w) return nullptr;
  Sheet* top = nullptr;
  // Children come in stacking order, the last on top.
  for (QObject* o : w->window()->children())
    if (auto* s = qobject_cast<Sheet*>(o); s && !s->closing_ && s->isVisible()) top = s;
  return top;
}

void Sheet::done(int result) {
  if (closing_) return;
  closing_ = true;
  window()->removeEventFilter(this);
  hide();
  // The focus goes back as it was: after a click, without a ring.
  if (previousFocus_ && previousFocus_->isVisible()) KeyFocus::give(previousFocus_, previousByKeyboard_);
  // The screen below built its page anew while the sheet showed: the keyboard goes back to the
  // control made in the place of the one that opened the sheet, or else stays on that screen.
  else if (previousSpot_ && host_) KeyFocus::restoreLater(host_, *previousSpot_);
  Q_EMIT finished(result);
  deleteLater();
}

QRect Sheet::panelRect() const { return content_->geometry().adjusted(-margin, -margin, margin, margin); }

void Sheet::place() {
  const QRect room = rect().adjusted(edge + margin, edge + margin, -edge - margin, -edge - margin);
  if (room.width() <= 0 || room.height() <= 0) return;
  // A content without a layout gives no hint: its own size stands for it.
  QSize hint = content_->sizeHint();
  if (!hint.isValid()) hint = content_->size();
  hint = hint.expandedTo(content_->minimumSize());
  const int least = std::min(std::max(content_->minimumSizeHint().width(), content_->minimumWidth()), room.width());
  const int w = std::clamp(hint.width(), std::max(0, least), room.width());
  int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : hint.height();
  if (h <= 0) h = hint.height();
  h = std::min(h, room.height());
  QRect r(0, 0, w, h);
  r.moveCenter(rect().center());
  content_->setGeometry(r);
  update();
}

void Sheet::drop() {
  if (closing_) return;
  closing_ = true;
  hide();
  deleteLater();
}

bool Sheet::eventFilter(QObject* watched, QEvent* e) {
  if (watched == host_ && e->type() == QEvent::ParentChange && host_->window() != window()) drop();
  else if (watched == window() && e->type() == QEvent::Resize) setGeometry(window()->rect());
  else if (watched == window() && e->type() == QEvent::ChildAdded && !closing_) {
    // Whatever the window adds later (a fading picture, a new screen) stays below the sheet.
    QMetaObject::invokeMethod(this, [this] { if (!closing_) raise(); }, Qt::QueuedConnection);
  } else if (watched == content_ && e->type() == QEvent::LayoutRequest) {
    place();
  }
  return QWidget::eventFilter(watched, e);
}

void Sheet::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place();
}

void Sheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Theme::black(veil * shown_));
  const QRectF panel = QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(panel, radius, radius);
  // A soft shadow lifts the panel off the dimmed window.
  for (int i = 1; i <= 6; ++i) {
    QPainterPath halo;
    halo.addRoundedRect(panel.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    p.fillPath(halo, Theme::black(0.05 * shown_));
  }
  p.fillPath(shape, Palette::surface);
  p.setPen(QPen(Palette::cardStroke, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

void Sheet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    const std::function<void()> escape = onEscape_;
    done(rejected);
    if (escape) escape();
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && default_ && default_->isEnabled()) {
    default_->click();
    return;
  }
  e->accept();  // nothing reaches the window below
}

void Sheet::mousePressEvent(QMouseEvent* e) { e->accept(); }

bool Sheet::focusNextPrevChild(bool next) {
  // Tab goes round the sheet's own controls and never into the window below.
  KeyFocus::move(this, next);
  return true;
}

// ---------------------------------------------------------------------------------------------

Sheet* Kit::confirm(QWidget* host, const QString& title, const QString& text, const QList<SheetButton>& buttons,
                    bool warning) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("confirmation"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  if (warning) {
    auto* sign = new SymbolView("exclamationmark.triangle.fill"_sym, 28, Palette::warn, box);
    sign->setObjectName(QStringLiteral("confirmationWarning"));
    sign->setBox({36, 36});
    row->addWidget(sign, 0, Qt::AlignTop);
  }
  auto* col = new QVBoxLayout;
  col->setSpacing(8);
  row->addLayout(col, 1);
  if (!title.isEmpty()) {
    QLabel* t = Kit::label(title, 15, Theme::semibold, Qt::white, true, box);
    t->setObjectName(QStringLiteral("confirmationTitle"));
    col->addWidget(t);
  }
  if (!text.isEmpty()) {
    QLabel* t = Kit::label(text, 13, Theme::regular, Palette::textSoft, true, box);
    t->setObjectName(QStringLiteral("confirmationText"));
    col->addWidget(t);
  }
  col->addSpacing(12);
  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  line->addStretch(1);
  col->addLayout(line);
  box->setFixedWidth(confirmWidth);

  auto* sheet = new Sheet(host, box);
  QAbstractButton* first = nullptr;
  QAbstractButton* cancel = nullptr;
  bool irreversible = false;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    const SheetButton& b = buttons.at(i);
    QAbstractButton* button = nullptr;
    if (b.role == SheetButton::cancel) button = new SecondaryButton(b.title, std::nullopt, {}, {}, box);
    else button = new PrimaryButton(b.title, {}, {}, box);
    button->setObjectName(QStringLiteral("confirmationButton%1").arg(i));
    line->addWidget(button, 0, Qt::AlignVCenter);
    // Shown now, not when the layout gets round to it: only a shown button keeps the keyboard
    // given to it while its window is behind another.
    button->show();
    const int index = int(i);
    QObject::connect(button, &QAbstractButton::clicked, sheet, [sheet, index, action = b.action] {
      if (sheet->isClosing()) return;
      sheet->done(index);
      if (action) action();
    });
    if (b.role == SheetButton::cancel && b.action) sheet->setOnEscape(b.action);
    if (b.role != SheetButton::cancel && !first) first = button;
    if (b.role == SheetButton::cancel && !cancel) cancel = button;
    if (b.role == SheetButton::destructive) irreversible = true;
  }
  if (!first && !buttons.isEmpty()) first = qobject_cast<QAbstractButton*>(line->itemAt(line->count() - 1)->widget());
  // What cannot be undone is never one Return away: the keyboard starts on the way out.
  sheet->setDefaultButton(irreversible && cancel ? cancel : first);
  return sheet;
}
