#include "Kit/MaybeScroll.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include "Kit/Motion.h"
#include "Kit/Theme.h"

MaybeScroll::MaybeScroll(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  if (Kit::picture()) {
    // A picture cannot scroll: lay the page out whole from the top and let the frame cut it.
    content_->setParent(this);
    content_->installEventFilter(this);
    content_->show();
    return;
  }
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  // The page's controls take the keyboard, never the view around them (nameless to a screen
  // reader); the keys that scroll the page reach it from any control.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area's own bar never takes width from the page (the page would jump sideways when it
  // appears): it stays hidden and still holds the position, and a bar laid over the page's right
  // margin shows it.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setWidget(content_);
  // The scroll view paints its page opaque by default; the window's background shows through instead.
  content_->setAutoFillBackground(false);
  box->addWidget(scroll_);

  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QStringLiteral("pageScrollBar"));
  bar_->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
      "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
  QScrollBar* inner = scroll_->verticalScrollBar();
  const auto syncRange = [this, inner] {
    bar_->setRange(inner->minimum(), inner->maximum());
    bar_->setPageStep(inner->pageStep());
    bar_->setSingleStep(inner->singleStep());
    bar_->setVisible(inner->maximum() > 0);
    edge_->setVisible(inner->value() > 0);
  };
  edge_ = new QWidget(this);
  edge_->setObjectName(QStringLiteral("pageTopEdge"));
  edge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  edge_->setAutoFillBackground(true);
  QPalette edgePalette = edge_->palette();
  edgePalette.setColor(QPalette::Window, Palette::filet);
  edge_->setPalette(edgePalette);
  edge_->hide();
  connect(inner, &QScrollBar::rangeChanged, this, syncRange);
  connect(inner, &QScrollBar::valueChanged, bar_, &QScrollBar::setValue);
  connect(bar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
    // A page scrolled under the strip above it is cut along a hairline, not through a row.
    edge_->setVisible(value > 0);
    // The rows moved under a still pointer: the one now under it takes the hover.
    if (!hoverPending_) {
      hoverPending_ = true;
      QMetaObject::invokeMethod(this, [this] { refreshHover(); }, Qt::QueuedConnection);
    }
  });
  syncRange();
}

void MaybeScroll::refreshHover() {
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
  bar_->raise();
  edge_->raise();
}

bool MaybeScroll::eventFilter(QObject* watched, QEvent* e) {
  // The page's own layout changed (rows added after a scan): lay it out whole again.
  if (watched == content_ && e->type() == QEvent::LayoutRequest) layOutWhole();
  return QWidget::eventFilter(watched, e);
}

void MaybeScroll::layOutWhole() {
  const int w = width();
  int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
  if (content_->layout() && content_->layout()->hasHeightForWidth()) h = content_->layout()->totalHeightForWidth(w);
  content_->setGeometry(0, 0, w, qMax(h, height()));
}

QVBoxLayout* Kit::scrollPage(QWidget* screen, int spacing) {
  auto* content = new QWidget;
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(24, 24, 24, 24);
  page->setSpacing(spacing);
  auto* outer = new QVBoxLayout(screen);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new MaybeScroll(content, screen));
  return page;
}
