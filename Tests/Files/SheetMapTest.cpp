// The duplicates sheet inside the kit's sheet, and the disk map's cells while a folder is read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "Core/Demo.h"
#include "Files/CarteVue.h"
#include "Files/DuplicatesSheet.h"
#include "Files/FilesView.h"
#include "FilesSupport.h"
#include "Kit/Kit.h"
#include "Support.h"

namespace {
using testsupport::flush;
using testsupport::press;

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Saves a picture at twice the size when a render folder is given.
void render(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (dir.isEmpty()) return;
  QImage img(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Palette::bg);
  QPainter p(&img);
  w->render(&p);
  p.end();
  img.save(dir + u'/' + name + QStringLiteral(".png"));
}

// The right edge the running cell moves aim at (0 when nothing moves).
int aimedRight(const CarteVue& v) {
  int right = 0;
  for (BlocVue* c : v.cells())
    for (QPropertyAnimation* a : c->findChildren<QPropertyAnimation*>())
      if (a->state() == QAbstractAnimation::Running) right = std::max(right, a->endValue().toRect().right() + 1);
  return right;
}

// A home with one file copied twice, its duplicates found.
struct Copies : fx::Scanned {
  FilesModel& m;
  Copies() : m(prepare()) {}
  FilesModel& prepare() {
    for (const char* p : {"Desktop/a.mov", "Movies/a.mov", "Downloads/a.mov"}) fx::copy(*this / p, 'a');
    return scan();
  }
};
}  // namespace

TEST(DuplicatesInKitSheet, OpensOverTheWholeWindowAndClosesForGood) {
  Copies h;
  auto v = std::make_unique<FilesView>(h.m);
  v->resize(1040 - 232, 700);
  v->show();
  h.m.openDuplicates();
  ASSERT_TRUE(v->sheet());
  Sheet* sheet = Sheet::openIn(v.get());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->content(), v->sheet());
  // The panel is the sheet's 640 points, its own margin included; the main action has the keyboard.
  EXPECT_EQ(sheet->panelRect().width(), 640);
  EXPECT_EQ(sheet->defaultButton(), v->sheet()->trashButton());
  render(v.get(), QStringLiteral("duplicates-sheet"));

  // Escape closes it as "Annuler" does: the model hears it, the ticks stay.
  const QSet<QString> ticked = h.m.dupSelection();
  press(sheet, Qt::Key_Escape);
  flush();
  EXPECT_FALSE(h.m.showDuplicates());
  EXPECT_FALSE(Sheet::openIn(v.get()));
  EXPECT_FALSE(v->sheet());
  EXPECT_EQ(h.m.dupSelection(), ticked);

  // "Annuler" inside closes it too.
  h.m.openDuplicates();
  ASSERT_TRUE(v->sheet());
  v->sheet()->cancelButton()->click();
  flush();
  EXPECT_FALSE(Sheet::openIn(v.get()));

  // The screen leaving the window with its sheet open: coming back shows the screen alone.
  h.m.openDuplicates();
  ASSERT_TRUE(Sheet::openIn(v.get()));
  v.reset();
  flush();
  EXPECT_FALSE(h.m.showDuplicates());
  FilesView again(h.m);
  again.resize(1040 - 232, 700);
  again.show();
  flush();
  EXPECT_FALSE(again.sheet());
  EXPECT_FALSE(Sheet::openIn(&again));
}

TEST(CarteVueView, CellsFillTheMapWhileTheyArrive) {
  fx::Home h;
  CarteModel m(h.root);
  CarteVue v(m);
  v.resize(1040 - 232, 660);
  v.show();
  ASSERT_TRUE(fx::waitFor([&] { return !m.enCours(); }));
  // Cells come one by one, as a slow reading keeps them; each layout fills the whole map.
  QList<CarteModel::Bloc> kept;
  for (int i = 0; i < 8; ++i) {
    kept << CarteModel::Bloc{h / QStringLiteral("d%1").arg(i), (9 - i) * 1'000'000'000LL, true};
    m.setBlocs(kept);
    // Laid out, before any time passes: the cells move, and towards the map's whole width.
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(v.cells().isEmpty());
    QWidget* map = v.cells().first()->parentWidget();
    EXPECT_GT(map->width(), 600);
    if (i > 0) { EXPECT_NEAR(aimedRight(v), map->width() - 2, 2) << "moves after " << i + 1 << " arrivals"; }
    spin(i % 2 ? 40 : 320);  // some arrivals come while the cells still move
    spin(320);
    int right = 0, bottom = 0;
    for (BlocVue* c : v.cells()) {
      right = std::max(right, c->geometry().right() + 1);
      bottom = std::max(bottom, c->geometry().bottom() + 1);
      EXPECT_TRUE(map->rect().contains(c->geometry())) << i;
    }
    EXPECT_NEAR(right, map->width() - 2, 2) << "cells after " << i + 1 << " arrivals";
    EXPECT_NEAR(bottom, map->height() - 2, 2) << "cells after " << i + 1 << " arrivals";
  }
  render(&v, QStringLiteral("carte-reading"));

  // The window widened while cells move: the moves go on, towards the new width.
  kept << CarteModel::Bloc{h / QStringLiteral("late"), 500'000'000LL, true};
  m.setBlocs(kept);
  QCoreApplication::sendPostedEvents();
  v.resize(1200, 660);
  QCoreApplication::sendPostedEvents();
  QWidget* map = v.cells().first()->parentWidget();
  EXPECT_GT(map->width(), 1100);
  EXPECT_NEAR(aimedRight(v), map->width() - 2, 2);
  spin(320);
  int right = 0;
  for (BlocVue* c : v.cells()) right = std::max(right, c->geometry().right() + 1);
  EXPECT_NEAR(right, map->width() - 2, 2);
}

TEST(CarteVueView, LeavingTheMapWhileCellsMove) {
  // The screen goes (the user leaves the map) while cells still move towards a new layout.
  CarteModel m(QStringLiteral("/home/someone"));
  m.setBlocs({{QStringLiteral("/home/someone/a"), 3'000'000'000LL, true}});
  {
    QWidget window;
    auto* v = new CarteVue(m, &window);
    v->resize(1040 - 232, 660);
    window.show();
    flush();
    m.setBlocs({{QStringLiteral("/home/someone/a"), 3'000'000'000LL, true}, {QStringLiteral("/home/someone/b"), 2'000'000'000LL, true}});
    QCoreApplication::sendPostedEvents();
    ASSERT_GT(aimedRight(*v), 0) << "a cell is moving";
  }
  m.setBlocs({});
}

TEST(CarteVueView, EveryShownChildIsABlock) {
  // One folder far larger than the others (installed runtimes, say) beside small ones, such as
  // folders of many small files: each small one still shows as a block, not a sliver or nothing.
  CarteModel m(QStringLiteral("/home/someone"));
  QList<CarteModel::Bloc> blocs{{QStringLiteral("/home/someone/.local"), 60'000'000'000LL, true}};
  for (int i = 0; i < 12; ++i)
    blocs << CarteModel::Bloc{QStringLiteral("/home/someone/small%1").arg(i), (12 - i) * 2'000'000LL + 1'000'000, true};
  m.setBlocs(blocs);
  CarteVue v(m);
  v.resize(1040 - 232, 660);
  v.show();
  flush();
  spin(320);
  ASSERT_EQ(v.cells().size(), 13);
  QWidget* map = v.cells().first()->parentWidget();
  int area = 0;
  for (BlocVue* c : v.cells()) {
    const QRect g = c->geometry();
    EXPECT_GE(std::min(g.width(), g.height()), 12) << c->bloc().url.toStdString();
    EXPECT_GE(g.width() * g.height(), 20 * 20) << c->bloc().url.toStdString();
    EXPECT_TRUE(map->rect().contains(g));
    area += (g.width() + 4) * (g.height() + 4);
  }
  // The small ones take little: the largest keeps nearly all of the map.
  EXPECT_NEAR(area, map->width() * map->height(), map->width() * map->height() / 50);
  EXPECT_GT(v.cells().first()->width() * v.cells().first()->height(), map->width() * map->height() * 8 / 10);
}

TEST(CarteVueView, SizeLineOnlyWhereItFitsWhole) {
  const qreal line = QFontMetricsF(Theme::font(13)).height();
  struct Case {
    QSizeF size;
    bool name, sizeLine;
  };
  const Case cases[] = {
      {{200, 40}, false, false},
      {{200, 44}, true, false},  // a 44-point cell: its name, and no half-cut size line
      {{200, 41}, true, false},
      {{200, 20 + 2 * line + 2}, true, true},
      {{200, 20 + 2 * line + 1}, true, false},
      {{70, 200}, false, false},
      {{120, 120}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlocVue::montreTexte(c.size), c.name) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(BlocVue::montreTaille(c.size), c.sizeLine) << c.size.width() << "x" << c.size.height();
  }
  // Drawn: nothing of the size line reaches the cell's bottom padding.
  BlocVue cell({QStringLiteral("/h/Movies"), 5'000'000'000, true}, 0, 1, {});
  cell.resize(200, 44);
  QImage img(cell.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Qt::black);
  cell.render(&img);
  const QRgb fill = img.pixel(img.width() / 2, img.height() - 6);
  for (int y = img.height() - 20; y < img.height() - 4; ++y)
    for (int x = 30; x < img.width() - 30; ++x) ASSERT_EQ(img.pixel(x, y), fill) << "text at " << x << "," << y;
}
