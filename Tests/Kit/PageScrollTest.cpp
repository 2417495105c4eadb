// The page container's scrolling: the page keeps its width when the bar appears, a hairline
// cuts a scrolled page, hover follows the pointer after a wheel turn; and fades by picture
// leave the buttons' shadows alone (no painter warnings).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "Kit/Kit.h"
#include "Support.h"

namespace {
using testsupport::wait;

QStringList* captured = nullptr;
void capture(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (captured && type != QtDebugMsg && type != QtInfoMsg) captured->append(text);
}

// Collects the warnings Qt prints while it lives.
struct Warnings {
  QStringList list;
  QtMessageHandler previous;
  Warnings() {
    captured = &list;
    previous = qInstallMessageHandler(capture);
  }
  ~Warnings() {
    qInstallMessageHandler(previous);
    captured = nullptr;
  }
};

// A page of `rows` buttons 50 points apart.
QWidget* pageOf(int rows, QList<SecondaryButton*>* buttons = nullptr) {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(20);
  for (int i = 0; i < rows; ++i) {
    auto* b = new SecondaryButton(QStringLiteral("Ligne %1").arg(i));
    col->addWidget(b);
    if (buttons) buttons->append(b);
  }
  col->addStretch(1);
  return page;
}
}  // namespace

TEST(PageScroll, PageKeepsItsWidthWhenItBecomesScrollable) {
  auto* content = pageOf(2);
  MaybeScroll page(content);
  page.resize(400, 300);
  page.show();
  QApplication::processEvents();
  const int before = content->width();
  EXPECT_EQ(before, 400);
  EXPECT_FALSE(page.overlayBar()->isVisible());

  for (int i = 0; i < 30; ++i) content->layout()->addWidget(new SecondaryButton(QStringLiteral("Plus %1").arg(i)));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_GT(page.scrollArea()->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(content->width(), before) << "the bar lies over the margin, it takes no width";
  EXPECT_TRUE(page.overlayBar()->isVisible());
  EXPECT_EQ(page.overlayBar()->geometry().right(), page.width() - 1);

  // The laid-over bar and the hidden one are one position; a scrolled page is cut on a hairline.
  EXPECT_FALSE(page.topEdge()->isVisible());
  page.overlayBar()->setValue(120);
  EXPECT_EQ(page.scrollArea()->verticalScrollBar()->value(), 120);
  EXPECT_TRUE(page.topEdge()->isVisible());
  page.scrollArea()->verticalScrollBar()->setValue(0);
  EXPECT_EQ(page.overlayBar()->value(), 0);
  EXPECT_FALSE(page.topEdge()->isVisible());
}

TEST(PageScroll, HoverFollowsThePointerAfterAWheelTurn) {
  QList<SecondaryButton*> rows;
  QWidget window;
  auto* lay = new QVBoxLayout(&window);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* page = new MaybeScroll(pageOf(40, &rows));
  lay->addWidget(page);
  window.resize(400, 300);
  window.show();
  QApplication::processEvents();

  SecondaryButton* first = rows.at(0);
  const QPoint over = first->mapToGlobal(first->rect().center());
  QCursor::setPos(over);
  // The pointer arrives on the first row.
  QMouseEvent move(QEvent::MouseMove, window.windowHandle()->mapFromGlobal(over), over, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window.windowHandle(), &move);
  QApplication::processEvents();
  ASSERT_TRUE(first->hover());

  // The wheel moves the rows; the pointer does not move.
  page->scrollArea()->verticalScrollBar()->setValue(200);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(first->hover()) << "the row left the pointer";
  int hovered = 0;
  for (SecondaryButton* b : rows)
    if (b->hover()) {
      ++hovered;
      EXPECT_TRUE(b->rect().contains(b->mapFromGlobal(over)));
    }
  EXPECT_EQ(hovered, 1) << "the row now under the pointer takes the hover";
}

TEST(PageScroll, FadingByPictureKeepsButtonsAndPrintsNothing) {
  for (bool in : {true, false}) {
    SCOPED_TRACE(in ? "in" : "out");
    QWidget window;
    window.resize(500, 400);
    auto* over = new QWidget(&window);
    over->setGeometry(window.rect());
    auto* col = new QVBoxLayout(over);
    auto* button = new PrimaryButton(QStringLiteral("Commencer"));
    col->addWidget(button, 0, Qt::AlignCenter);
    window.show();
    QApplication::processEvents();
    Warnings warnings;
    bool finished = false;
    Kit::fadeByPicture(over, in, 120, [&] { finished = true; });
    auto* picture = window.findChild<QWidget*>(QStringLiteral("fadePicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(over->isVisible(), in) << "a widget fading in takes clicks at once; one fading out is a picture";
    EXPECT_EQ(over->graphicsEffect(), nullptr);
    wait(250);
    EXPECT_TRUE(finished);
    EXPECT_EQ(over->isVisible(), in);
    EXPECT_TRUE(button->graphicsEffect() != nullptr) << "the shadow stays the button's";
    EXPECT_TRUE(warnings.list.isEmpty()) << warnings.list.join(u'\n').toStdString();
  }
}
