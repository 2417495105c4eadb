/*
 * Builds the fixed blocks of a page and the container that scrolls them. The blocks lay themselves
 * out once, in their constructors. A screen calls `Kit::scrollPage` for its page layout, then may
 * call `Kit::rebuildPageBody` to swap the part of the page that changes. `MaybeScroll` picks its
 * mode at construction from `Snapshot::active`: a null `scroll_` means the page is laid out by
 * hand, otherwise a scroll area moves it under an overlaid bar and hairline, which are kept in
 * step through signals.
 */
#include "Kit/KitCards.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>
#include <QVBoxLayout>

#include "Kit/KitButtons.h"
#include "Kit/KitPageBody.h"
#include "Kit/Theme.h"
#include "Kit/Zibou.h"
#include "Core/Demo.h"
#include "Kit/ZibouGlouton.h"

namespace Kit {

QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color, bool wrap, QWidget* parent) {
  auto* l = new QLabel(parent);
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
  // A palette holds a separate colour for each group. Setting all three keeps the text from
  // changing colour when the window loses focus or the label is disabled.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::WindowText, color);
  label->setPalette(pal);
}

}  // namespace Kit

// ---------------------------------------------------------------------------------------------

Card::Card(qreal padding, bool stretch, QWidget* parent) : QWidget(parent), padding_(padding) {
  body_ = new QVBoxLayout(this);
  body_->setSpacing(0);
  // `inset()` reads `padding_`, which the initializer list has already set.
  const int in = inset();
  body_->setContentsMargins(0, in, 0, in);
  body_->setAlignment(Qt::AlignTop);
  // `Maximum` makes the size hint the upper limit, so spare page height goes elsewhere instead of
  // stretching the card.
  setSizePolicy(QSizePolicy::Expanding, stretch ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

// A null `content` gives an empty card, to be filled later through `addWidget` or `body()`.
Card::Card(QWidget* content, qreal padding, bool stretch, QWidget* parent) : Card(padding, stretch, parent) {
  if (content) addWidget(content);
}

// Clamps the padding to 0..16 before rounding: 24 gives 16, -4 gives 0 and 12.4 gives 12.
int Card::inset() const { return qRound(qMax<qreal>(0, qMin<qreal>(padding_, 16))); }

void Card::addWidget(QWidget* w) { body_->addWidget(w); }

void Card::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - 1, width(), 1), Theme::white(0.08));
}

// ---------------------------------------------------------------------------------------------

SectionHeader::SectionHeader(Section section, QWidget* trailing, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  if (showsTitle(section)) {
    title_ = Kit::label(Sections::title(section), 28, Theme::semibold, Qt::white);
    row->addWidget(title_, 0, Qt::AlignVCenter);
  }
  // Added even when there is no title, so the trailing widget stays at the right edge.
  row->addStretch(1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

// A screen that belongs to no group counts as alone and keeps its title; one in a group of two or
// more loses it.
bool SectionHeader::showsTitle(Section section) {
  const auto group = Rubriques::de(section);
  return !group || Rubriques::ecrans(*group).size() == 1;
}

// ---------------------------------------------------------------------------------------------

HelpNote::HelpNote(const QString& text, const std::optional<Symbol>&, const QColor& color, QWidget* parent)
    : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFont(Theme::font(13));
  // `setSizePolicy` replaces the whole policy, including the height-for-width flag that word wrap
  // relies on, so the flag is set on the new one. Without it, layouts would not ask how tall the
  // note is at its real width.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  Kit::setColor(this, color);
}

// ---------------------------------------------------------------------------------------------

EmptyState::EmptyState(const QString& title, const QString& text, const std::optional<QString>& bouton,
                       std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(40, 40, 40, 40);
  col->setSpacing(12);
  // Widgets made here without a parent are adopted by this one when the layout takes them.
  col->addWidget(new ZibouView(ZibouMood::endormi, 84), 0, Qt::AlignHCenter);
  auto* t = Kit::label(title, 17, Theme::semibold, Qt::white, true);
  // The label is added without a layout alignment, so it gets the full width to wrap in and
  // centres its own lines.
  t->setAlignment(Qt::AlignHCenter);
  col->addWidget(t);
  auto* body = Kit::label(text, 13, Theme::regular, Palette::textSoft, true);
  body->setAlignment(Qt::AlignHCenter);
  col->addWidget(body);
  if (bouton) {
    col->addSpacing(4);
    // Without an action the button does nothing.
    button_ = new SecondaryButton(*bouton, std::nullopt, false, std::move(action));
    col->addWidget(button_, 0, Qt::AlignHCenter);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// ---------------------------------------------------------------------------------------------

ScanningView::ScanningView(const QString& text, const QColor&, QWidget* parent) : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(48, 48, 48, 48);
  col->setSpacing(12);
  auto* t = Kit::label(text, 13, Theme::regular, Palette::textSoft, true);
  t->setAlignment(Qt::AlignHCenter);
  col->addWidget(t);
  auto* strip = new ZibouGlouton;
  strip->setFixedSize(240, 24);
  col->addWidget(strip, 0, Qt::AlignHCenter);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// ---------------------------------------------------------------------------------------------

MaybeScroll::MaybeScroll(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  if (Snapshot::active) {
    // A picture cannot scroll: lay the page out whole from the top and let the frame cut it.
    content_->setParent(this);
    // The page is deliberately left out of `box`, so no layout sizes it. This filter and
    // `resizeEvent` are what trigger `layOutWhole`.
    content_->installEventFilter(this);
    // `setParent` hides a widget, so it has to be shown again.
    content_->show();
    return;
  }
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area's own bar never takes width from the page (the page would jump sideways when it
  // appears): it stays hidden and still holds the position, and a bar laid over the page's right
  // margin shows it.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  // `setWidget` turns on the page's background fill, so the call that clears it must come after
  // this one.
  scroll_->setWidget(content_);
  // The scroll view paints its page opaque by default; the window's background shows through instead.
  content_->setAutoFillBackground(false);
  box->addWidget(scroll_);

  // A child outside `box`, placed by `resizeEvent`, so it takes no width from the page.
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QStringLiteral("pageScrollBar"));
  bar_->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
      "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
  QScrollBar* inner = scroll_->verticalScrollBar();
  // Copies the hidden bar's limits to the visible one. A page 1400 high in a 600-high view has a
  // maximum of 800, so the bar shows; a page that fits has 0 and the bar hides. It uses `edge_`,
  // so it must not run before that widget is made below.
  const auto syncRange = [this, inner] {
    bar_->setRange(inner->minimum(), inner->maximum());
    bar_->setPageStep(inner->pageStep());
    bar_->setSingleStep(inner->singleStep());
    bar_->setVisible(inner->maximum() > 0);
    edge_->setVisible(inner->value() > 0);
  };
  edge_ = new QWidget(this);
  edge_->setObjectName(QStringLiteral("pageTopEdge"));
  // Clicks and hover pass through to the row beneath the hairline.
  edge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  edge_->setAutoFillBackground(true);
  QPalette edgePalette = edge_->palette();
  edgePalette.setColor(QPalette::Window, Palette::filet);
  edge_->setPalette(edgePalette);
  edge_->hide();
  connect(inner, &QScrollBar::rangeChanged, this, syncRange);
  // The two bars drive each other without looping, because `setValue` emits nothing when the value
  // is unchanged.
  connect(inner, &QScrollBar::valueChanged, bar_, &QScrollBar::setValue);
  connect(bar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
    // A page scrolled under the strip above it is cut along a hairline, not through a row.
    edge_->setVisible(value > 0);
    // The rows moved under a still pointer: the one now under it takes the hover.
    if (!hoverPending_) {
      // Several scroll steps before the event loop runs again queue a single refresh.
      hoverPending_ = true;
      QMetaObject::invokeMethod(this, [this] { refreshHover(); }, Qt::QueuedConnection);
    }
  });
  syncRange();
}

void MaybeScroll::refreshHover() {
  // Cleared before any early return; otherwise one skipped refresh would block all later ones.
  hoverPending_ = false;
  QWidget* top = window();
  QWindow* handle = top ? top->windowHandle() : nullptr;
  // While a button is held (the bar being dragged) the pointer's widget keeps it anyway.
  if (!handle || !isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton) return;
  const QPoint global = QCursor::pos(screen());
  const QPoint local = handle->mapFromGlobal(global);
  if (!QRect(QPoint(), handle->size()).contains(local)) return;
  // A move to where the pointer already is: the window hands enter and leave to the widgets.
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, QGuiApplication::mouseButtons(),
                   QGuiApplication::keyboardModifiers());
  // Sent to the native window rather than to a widget, since that is where Qt works out which
  // widget the pointer enters or leaves. Delivery is immediate, so the event can live on the
  // stack.
  QCoreApplication::sendEvent(handle, &move);
}

void MaybeScroll::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!scroll_) {
    layOutWhole();
    return;
  }
  bar_->setGeometry(width() - 10, 0, 10, height());
  edge_->setGeometry(0, 0, width(), 1);
  // Both overlays are siblings of the scroll area and must be above it to show; the hairline is
  // raised last and so crosses the top of the bar.
  bar_->raise();
  edge_->raise();
}

bool MaybeScroll::eventFilter(QObject* watched, QEvent* e) {
  // The page's own layout changed (rows added after a scan): lay it out whole again.
  if (watched == content_ && e->type() == QEvent::LayoutRequest) layOutWhole();
  // The event is not consumed, so the page still receives it.
  return QWidget::eventFilter(watched, e);
}

void MaybeScroll::layOutWhole() {
  const int w = width();
  int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
  // The layout's answer, margins included, replaces the widget's when its height depends on its
  // width, as with wrapped notes.
  if (content_->layout() && content_->layout()->hasHeightForWidth()) h = content_->layout()->totalHeightForWidth(w);
  // Never shorter than the frame: in a frame 800 high, a page needing 300 gets 800, while one
  // needing 1400 keeps 1400 and its last 600 are cut off.
  content_->setGeometry(0, 0, w, qMax(h, height()));
}

QVBoxLayout* Kit::scrollPage(QWidget* screen, int spacing) {
  auto* content = new QWidget;
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(24, 24, 24, 24);
  page->setSpacing(spacing);
  // `screen` must not have a layout yet, as Qt refuses to install a second one.
  auto* outer = new QVBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new MaybeScroll(content, screen));
  return page;
}

void Kit::retirePageBody(QVBoxLayout* page, QWidget* body) {
  body->hide();
  page->removeWidget(body);
  // Takes the body out of the page's widget tree at once, so searches of the page no longer find
  // it while it waits for deletion. It was hidden first because a widget without a parent is a
  // window.
  body->setParent(nullptr);
  body->deleteLater();
}

// `body` is the caller's own pointer: it must be null or valid on entry, and refers to the new
// body from before `fill` runs.
void Kit::rebuildPageBody(QVBoxLayout* page, QWidget*& body, int spacing, const std::function<void(QVBoxLayout*)>& fill) {
  // The pressed button may belong to the old body: it goes once its click has finished.
  if (body) retirePageBody(page, body);
  body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  fill(column);
  // The body goes to the end of the page, so anything the screen had placed below the old one ends
  // up above the new one.
  page->addWidget(body);
}
