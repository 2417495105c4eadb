/*
 * Exercises the interface kit's widgets by sending them pointer events and reading back the pixels
 * they draw. Widgets are rendered off screen on black at two pixels per point, so a translucent
 * white shows as a grey whose level gives its opacity, and positions are given in points. Events
 * go directly to the widget and are handled before the call returns, so most checks need no event
 * loop; the toggle's animation and the scrolling pages do, and run it themselves. Callbacks and
 * signals are recorded in local variables, which tells a real action from a mere change of look.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Support.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/ZibouNiveau.h"
#include "Core/Demo.h"

namespace {

// The widget drawn on black, as it shows in the window.
QImage shot(QWidget& w) {
  // A child is drawn by rendering its whole window and cutting out its rectangle. The call nests
  // once at most, because a window is its own window().
  if (QWidget* window = w.window(); window != &w) {
    // Drawn as part of its window, where effects such as shadows apply.
    const QImage whole = shot(*window);
    // Points become pixels here: a button placed 40 points down starts at pixel row 80.
    const QRect r(w.mapTo(window, QPoint(0, 0)) * 2, w.size() * 2);
    QImage part = whole.copy(r);
    part.setDevicePixelRatio(2);
    return part;
  }
  w.ensurePolished();
  // Has to be set before show(): the widget then goes through showing and layout without appearing
  // on the desktop.
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.show();
  // A widget nobody has sized takes its size hint; one resized by its test, such as a 200 by 60
  // card, keeps that size.
  if (w.size() != w.sizeHint() && w.sizeHint().isValid() && !w.testAttribute(Qt::WA_Resized)) w.resize(w.sizeHint());
  QImage img(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Qt::black);
  QPainter p(&img);
  // Leaving out the window background flag keeps the black fill wherever the widget paints
  // nothing, which the colour checks rely on.
  w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// Takes points and reads pixels: (9, 16) reads pixel (18, 32), and y = 59.5 reads row 119, the
// last one of a 60 point widget.
QColor at(const QImage& img, qreal x, qreal y) { return QColor::fromRgb(img.pixel(qRound(x * 2), qRound(y * 2))); }

// Red must be strong and well above green, so a grey fails however bright it is.
bool pinkish(const QColor& c) { return c.red() > 150 && c.red() - c.green() > 60; }

// Tells the widget that the pointer came in without moving the real one; hover then lasts until
// leave() or until the widget drops it itself.
void enter(QWidget& w) {
  QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&w, &e);
}

void leave(QWidget& w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(&w, &e);
}

// A full click is a press followed by a release at the same place. The release reports no button
// still held, as a real one would.
void clickAt(QWidget& w, QPointF pos) {
  QMouseEvent press(QEvent::MouseButtonPress, pos, w.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, pos, w.mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&w, &release);
}

void click(QWidget& w) { clickAt(w, QRectF(w.rect()).center()); }

TEST(Card, InsetsTopAndBottomByPaddingCappedAt16) {
  // The inset is the smaller of the padding and 16: 40 gives 16, while 12 stays 12. The sides stay
  // at 0.
  const std::pair<qreal, int> cases[] = {{40, 16}, {16, 16}, {12, 12}, {0, 0}};
  for (const auto& [padding, inset] : cases) {
    Card card(new QLabel(QStringLiteral("x")), padding);
    card.resize(300, 100);
    const QMargins m = card.body()->contentsMargins();
    EXPECT_EQ(m, QMargins(0, inset, 0, inset)) << padding;
  }
  // The hairline runs along the bottom edge, and nothing else is painted.
  Card card(new QWidget, 12);
  card.resize(200, 60);
  const QImage img = shot(card);
  // White at 0.08 over black gives 255 * 0.08 = 20.4, rounded to 20; a difference of 2 is allowed
  // for blending.
  EXPECT_NEAR(at(img, 100, 59.5).red(), qRound(255 * 0.08), 2);
  EXPECT_EQ(at(img, 100, 30), QColor(Qt::black));
}

TEST(PrimaryButton, DisabledIsFlatIgnoresThePointerAndPresses) {
  int presses = 0;
  // Inside a window, as on screen: the filled form's shadow is an effect, which needs a parent.
  QWidget window;
  PrimaryButton on(QStringLiteral("Nettoyer"), {}, [&] { ++presses; }, &window);
  PrimaryButton off(QStringLiteral("Nettoyer"), {.disabled = true}, [&] { ++presses; }, &window);
  // The buttons are 32 high, so 40 points down keeps the second clear of the first, and a cut-out
  // of one does not show the other's face.
  off.move(0, 40);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  EXPECT_EQ(on.sizeHint().height(), 32);
  EXPECT_EQ(on.sizeHint(), off.sizeHint()) << "icon and state never change the size";

  // Enabled: the pink gradient, lighter while the pointer is over it.
  const QColor rest = at(shot(on), 9, 16);
  EXPECT_TRUE(pinkish(rest)) << rest.name().toStdString();
  enter(on);
  EXPECT_TRUE(on.hover());
  const QColor hovered = at(shot(on), 9, 16);
  // Green is compared because in this pink it is at least 60 below red, which leaves it room to
  // rise as the colour gets lighter.
  EXPECT_GT(hovered.green(), rest.green());
  leave(on);
  EXPECT_FALSE(on.hover());
  click(on);
  EXPECT_EQ(presses, 1);

  // Disabled: a flat white veil at 0.10, no hover, no action.
  const QColor flat = at(shot(off), 9, 16);
  EXPECT_FALSE(pinkish(flat));
  // 255 * 0.10 rounds to 26. Equal red and blue on the next line show that no pink is left in it.
  EXPECT_NEAR(flat.red(), qRound(255 * 0.10), 2);
  EXPECT_EQ(flat.red(), flat.blue());
  enter(off);
  EXPECT_FALSE(off.hover());
  click(off);
  // The action is tried by pointer and by a direct click() call; the count must stay at the 1 left
  // by the enabled button.
  off.click();
  EXPECT_EQ(presses, 1);

  // Hover dropped while hidden, and when the button is disabled under the pointer.
  enter(on);
  // No leave event is sent here or before hide(), so the button has to clear its hover by itself.
  // Otherwise it would come back still lit with no pointer over it.
  on.setEnabled(false);
  EXPECT_FALSE(on.hover());
  on.setEnabled(true);
  enter(on);
  ASSERT_TRUE(on.hover());
  on.hide();
  EXPECT_FALSE(on.hover());
}

TEST(SecondaryButton, ShowsTitleOrSymbolAndHonoursDisabled) {
  struct Case {
    QString title;
    std::optional<Symbol> icon;
    Symbol shown;
    QSize size;
  };
  // With neither title nor icon the button shows an ellipsis, and with both the title wins and no
  // symbol is shown. A width of 0 marks a size that depends on the text and is not checked.
  const Case cases[] = {
      {QString(), std::nullopt, "ellipsis"_sym, {30, 30}},
      {QString(), "folder"_sym, "folder"_sym, {30, 30}},
      {QStringLiteral("Voir"), "folder"_sym, Symbol(), {0, 30}},
  };
  for (const auto& c : cases) {
    SecondaryButton b(c.title, c.icon);
    EXPECT_EQ(b.shownSymbol(), c.shown) << c.title.toStdString();
    EXPECT_EQ(b.sizeHint().height(), c.size.height());
    if (c.size.width()) {
      EXPECT_EQ(b.sizeHint().width(), c.size.width());
    }
  }

  int presses = 0;
  SecondaryButton text(QStringLiteral("Voir"), std::nullopt, {}, [&] { ++presses; });
  // Four points from the left edge at mid-height, where the veil is expected rather than the
  // letters.
  const QColor rest = at(shot(text), 4, 15);
  enter(text);
  ASSERT_TRUE(text.hover());
  EXPECT_GT(at(shot(text), 4, 15).red(), rest.red()) << "the veil brightens under the pointer";
  click(text);
  EXPECT_EQ(presses, 1);

  SecondaryButton off(QStringLiteral("Voir"), std::nullopt, {.disabled = true}, [&] { ++presses; });
  enter(off);
  EXPECT_FALSE(off.hover());
  click(off);
  EXPECT_EQ(presses, 1);
  // Drawn at 0.4 opacity: the veil is darker than the enabled one.
  EXPECT_LT(at(shot(off), 4, 15).red(), rest.red());

  // The icon button turns white under the pointer.
  SecondaryButton icon(QString(), "folder"_sym);
  // Looks for the highest red value in the whole picture, so the symbol's strokes need not be
  // located. Red is enough for a symbol that goes from grey to white.
  auto brightest = [](const QImage& img) {
    int best = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) best = qMax(best, qRed(img.pixel(x, y)));
    return best;
  };
  const int dim = brightest(shot(icon));
  enter(icon);
  EXPECT_GT(brightest(shot(icon)), dim);
}

TEST(SectionHeader, TitleOnlyForScreensAloneInTheirGroup) {
  // The flag says whether the screen's own title is expected in its header; where it is false, the
  // label must not exist at all.
  const std::pair<Section, bool> cases[] = {{Section::dashboard, true}, {Section::privacy, true},
                                            {Section::cleanup, false},  {Section::journal, false},
                                            {Section::apps, false}};
  for (const auto& [section, shows] : cases) {
    auto* trailing = new QLabel(QStringLiteral("→"));
    SectionHeader header(section, trailing);
    header.resize(600, 40);
    header.show();
    EXPECT_EQ(header.titleLabel() != nullptr, shows) << Sections::raw(section).toStdString();
    if (shows) {
      EXPECT_EQ(header.titleLabel()->text(), Sections::title(section));
    }
    // QRect::right() is left + width - 1, so the last column of a 600 point header is 599.
    EXPECT_EQ(trailing->geometry().right(), 599) << "the trailing view sits at the right edge";
  }
}

TEST(EmptyState, ButtonOnlyWhenAskedAndSafeWithoutAction) {
  EmptyState none(QStringLiteral("Rien"), QStringLiteral("Tout est propre."));
  EXPECT_EQ(none.button(), nullptr);
  // The button must be absent, not merely hidden, when no button title is given.
  EXPECT_TRUE(none.findChildren<SecondaryButton*>().isEmpty());
  EmptyState silent(QStringLiteral("Rien"), QStringLiteral("Tout est propre."), QStringLiteral("Analyser"));
  ASSERT_NE(silent.button(), nullptr);
  silent.button()->click();  // no action given: nothing happens, nothing breaks
  int presses = 0;
  EmptyState acting(QStringLiteral("Rien"), QStringLiteral("…"), QStringLiteral("Analyser"), [&] { ++presses; });
  acting.button()->click();
  EXPECT_EQ(presses, 1);
}

// Names can come from files and contain tags or ampersands. Plain text format on each label shows
// them literally and keeps an image tag from being acted on.
TEST(Labels, OutsideTextIsNeverMarkup) {
  const QString name = QStringLiteral("<b>Photos</b> & <img src=x>");
  HelpNote note(name, Palette::textSoft);
  EXPECT_EQ(note.textFormat(), Qt::PlainText);
  EmptyState empty(name, name);
  for (QLabel* l : empty.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
  ScanningView scanning(name);
  for (QLabel* l : scanning.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST(HelpNote, WrapsToAsManyLinesAsNeeded) {
  HelpNote note(QString(QStringLiteral("mot ")).repeated(60), Palette::textSoft);
  ASSERT_TRUE(note.hasHeightForWidth());
  // Sixty short words fit on far fewer lines at 2000 points than at 200. If the wide height were
  // 16, the narrow one would have to exceed 3 * 16 - 4 = 44.
  EXPECT_GT(note.heightForWidth(200), 3 * note.heightForWidth(2000) - 4);
}

TEST(Checkbox, PressFlipsTheOwnersFlagAndItsAccessibleValue) {
  bool flag = true;
  Checkbox box(flag, Palette::framboise);
  // The box works from its own copy of the state and announces each press; storing the value is
  // left to the owner, here through this connection.
  QObject::connect(&box, &Checkbox::toggled, [&](bool on) { flag = on; });
  EXPECT_EQ(box.accessibilityValue(), L("Coché"));
  box.click();
  EXPECT_FALSE(flag);
  EXPECT_EQ(box.accessibilityValue(), L("Décoché"));
  box.click();
  EXPECT_TRUE(flag);
  EXPECT_EQ(box.accessibleDescription(), L("Coché"));
  // The owner changes the flag: the box shows it without echoing it back, and the next press
  // stores its opposite.
  flag = false;
  // The box must take on the new state, or the press that follows would announce false again
  // instead of true.
  box.setOn(flag);
  EXPECT_FALSE(flag);
  EXPECT_EQ(box.accessibilityValue(), L("Décoché"));
  box.click();
  EXPECT_TRUE(flag);

  // Drawn filled with the tint when on, an empty frame when off.
  Checkbox plain(false, Palette::framboise);
  // The same point is read in both states: black when off, since just the frame is drawn, and
  // exactly the tint when on.
  EXPECT_EQ(at(shot(plain), 9, 15), QColor(Qt::black));
  plain.setOn(true);
  EXPECT_EQ(at(shot(plain), 9, 15), Palette::framboise);
}

TEST(PillPicker, SelectionFollowsValuesNotPositions) {
  // The selection, 30, matches neither value, so no pill is lit; the picker does not fall back to
  // the first.
  PillPicker none({{1, QStringLiteral("Jour")}, {7, QStringLiteral("Semaine")}}, 30);
  EXPECT_FALSE(none.isSelected(0));
  EXPECT_FALSE(none.isSelected(1));

  PillPicker empty({}, 1);
  // Without pills the height drops from the usual 30 to 4.
  EXPECT_EQ(empty.sizeHint().height(), 4);

  // Selection is compared by value, so two pills that both hold 7 are lit together.
  PillPicker twins({{7, QStringLiteral("A")}, {7, QStringLiteral("B")}, {30, QStringLiteral("C")}}, 7);
  EXPECT_TRUE(twins.isSelected(0));
  EXPECT_TRUE(twins.isSelected(1));
  EXPECT_FALSE(twins.isSelected(2));
  EXPECT_EQ(twins.sizeHint().height(), 30);

  PillPicker picker({{1, QStringLiteral("Jour")}, {7, QStringLiteral("Semaine")}, {30, QStringLiteral("Mois")}}, 7);
  picker.resize(picker.sizeHint());
  // The two signals differ: picked reports each press on a pill, selectionChanged just a new
  // value. Two presses on the third pill give 30, 30 for the first and a single 30 for the second.
  QList<QVariant> picked, changed;
  QObject::connect(&picker, &PillPicker::picked, [&](const QVariant& v) { picked << v; });
  QObject::connect(&picker, &PillPicker::selectionChanged, [&](const QVariant& v) { changed << v; });
  clickAt(picker, picker.pillRect(2).center());
  EXPECT_EQ(picker.selection(), QVariant(30));
  clickAt(picker, picker.pillRect(2).center());  // the selected pill again: same value, no change
  clickAt(picker, QPointF(1, 1));                // the padding around the pills is no pill
  EXPECT_EQ(picked, (QList<QVariant>{30, 30}));
  EXPECT_EQ(changed, (QList<QVariant>{30}));
}

TEST(PillToggle, PressAsksTheOwnerWhoSetsTheState) {
  int presses = 0;
  // The callback given here counts presses and leaves the state alone, so the toggle must still be
  // off after a click until setOn() is called.
  PillToggle toggle(false, Palette::matcha, [&] { ++presses; });
  EXPECT_EQ(toggle.accessibilityValue(), L("Désactivé"));
  toggle.click();
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(toggle.isOn()) << "the toggle never flips itself";
  toggle.setOn(true);
  EXPECT_EQ(toggle.accessibilityValue(), L("Activé"));
  // The knob slides with the spring and comes to rest at the trailing end.
  QElapsedTimer clock;
  // The animation moves in real time and needs events processed, so the loop runs for the spring's
  // settling time plus 300 ms before the knob is read.
  clock.start();
  while (clock.elapsed() < Spring::settlingMs(Spring::toggle) + 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_NEAR(toggle.knob(), 1.0, 1e-3);
  // The knob rests at the far end when on, which leaves the track's tint visible at 4 points from
  // the left.
  EXPECT_EQ(at(shot(toggle), 4, 15), Palette::matcha);
}

TEST(MaybeScroll, ScrollsNormallyAndClipsFromTheTopInScreenshots) {
  // Builds a page of 40 rows of 50 points, at least 2000 in all, far taller than the 300 point
  // frame it is put in.
  auto tallPage = [] {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 40; ++i) {
      auto* row = new QWidget;
      row->setFixedHeight(50);
      col->addWidget(row);
    }
    return page;
  };
  {
    MaybeScroll page(tallPage());
    ASSERT_NE(page.scrollArea(), nullptr);
    page.resize(400, 300);
    page.show();
    QApplication::processEvents();
    // A maximum above 0 means the page is taller than the view, so there is something to scroll.
    EXPECT_GT(page.scrollArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(page.content()->autoFillBackground()) << "the window's background shows through the page";
  }
  {
    // Must be in place before the page is made, because the scroll area is already expected to be
    // missing right after construction. It lasts to the end of this block.
    testsupport::SnapshotMode shots;
    MaybeScroll page(tallPage());
    EXPECT_EQ(page.scrollArea(), nullptr);
    page.resize(400, 300);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.content()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(page.content()->width(), 400);
    EXPECT_GE(page.content()->height(), 2000) << "laid out whole, cut by the frame";
    // Rows that arrive later (a scan ending) lengthen the page too.
    for (int i = 0; i < 10; ++i) {
      auto* row = new QWidget;
      row->setFixedHeight(50);
      page.content()->layout()->addWidget(row);
    }
    // Layout changes arrive as posted events, and handling one can post another, so several rounds
    // are run. Ten more rows of 50 bring the least height from 2000 to 2500.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_GE(page.content()->height(), 2500);
  }
}

}  // namespace

// The level mascot rendered into a picture at twice its points, as the screenshots and a high
// density screen take it: drawn at the picture's own pixels, so no two-by-two block of its edges
// is one flat colour as a small drawing scaled up would be.
TEST(ZibouNiveau, IsDrawnAtTheDevicesPixelsAtEverySize) {
  for (const int side : {48, 96, 150}) {
    SCOPED_TRACE(side);
    QWidget frame;
    frame.resize(side, side);
    // Owned by the frame, which deletes it at the end of each pass.
    auto* level = new ZibouNiveau(0.6125, side, &frame);
    level->setGeometry(0, 0, side, side);
    QImage image(QSize(side, side) * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    {
      QPainter p(&image);
      frame.render(&p);
    }
    int painted = 0, fine = 0;
    // Steps of two line the blocks up with whole points, so each block covers the four pixels of
    // one point. A drawing merely doubled in size would have four equal pixels in each of them.
    for (int y = 0; y + 1 < image.height(); y += 2)
      for (int x = 0; x + 1 < image.width(); x += 2) {
        const QRgb a = image.pixel(x, y);
        // Blocks whose first pixel is pure black are left out of both counts, so bare background
        // does not dilute the share.
        if (a == qRgb(0, 0, 0)) continue;
        ++painted;
        if (a != image.pixel(x + 1, y) || a != image.pixel(x, y + 1) || a != image.pixel(x + 1, y + 1)) ++fine;
      }
    ASSERT_GT(painted, 0);
    // More than one counted block in twenty must hold mixed colours: out of 1000, at least 51.
    // Flat areas inside the drawing are uniform even at full detail, so the share asked for is
    // small.
    EXPECT_GT(fine, painted / 20) << fine << " of " << painted << " blocks hold more than one colour";
  }
}
