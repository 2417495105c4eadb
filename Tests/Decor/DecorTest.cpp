// The pictures, the decoration kit and the analysis animations.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include "Support.h"
#include "Core/Demo.h"
#include "Kit/Decor.h"
#include "Kit/Niveau.h"
#include "Kit/ZibouGlouton.h"

namespace {
const QStringList kObjets = {"optimiser", "vitesse", "espace", "applications", "prive",
                             "activite", "acces", "corbeille", "doublons", "dossier"};

// Points the development fallback at a folder for one test.
struct DevFolder {
  QTemporaryDir dir;
  DevFolder() {
    QDir(dir.path()).mkpath(QStringLiteral("assets/objets"));
    QDir(dir.path()).mkpath(QStringLiteral("assets/niveau"));
    Niveau::setProjectFolder(dir.path());
  }
  ~DevFolder() { Niveau::setProjectFolder(QString()); }
  void put(const QString& sub, const QString& nom, const QImage& img) const {
    ASSERT_TRUE(img.save(dir.path() + "/assets/" + sub + "/" + nom + ".webp", "WEBP"));
  }
};

QImage tiny(QColor c) {
  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

QImage render(QWidget& w, QColor background = Qt::black) {
  QImage img(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(background);
  QPainter p(&img);
  w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  p.end();
  return img;
}
}  // namespace

TEST(DecorPictures, EveryPictureTheScreensNameLoads) {
  for (const QString& nom : kObjets) {
    const QImage img = Niveau::objet(nom);
    EXPECT_FALSE(img.isNull()) << nom.toStdString();
    EXPECT_EQ(img.width(), img.height()) << nom.toStdString();
    EXPECT_GE(img.width(), 340) << nom.toStdString() << " must stay crisp at 170 points, scale 2";
    EXPECT_TRUE(img.hasAlphaChannel()) << nom.toStdString();
  }
  const QImage& nuit = Niveau::nuit();
  ASSERT_FALSE(nuit.isNull());
  EXPECT_EQ(nuit.width(), nuit.height());
  EXPECT_EQ(&Niveau::nuit(), &nuit);  // read once
}

TEST(DecorPictures, ResourcesFirstThenDevelopmentTreeAndMissesStayEmpty) {
  DevFolder dev;
  // A copy in the development tree never replaces the program's own.
  dev.put("objets", "dossier", tiny(Qt::green));
  EXPECT_GT(Niveau::objet("dossier").width(), 4);
  // A picture only in the development tree is found there.
  dev.put("objets", "seulement-ici", tiny(Qt::green));
  EXPECT_EQ(Niveau::objet("seulement-ici").width(), 4);
  // A miss is remembered: adding the file later changes nothing until a restart.
  EXPECT_TRUE(Niveau::objet("absente").isNull());
  dev.put("objets", "absente", tiny(Qt::green));
  EXPECT_TRUE(Niveau::objet("absente").isNull());
  // Level pictures are read again at every call, from their own folder.
  EXPECT_TRUE(Niveau::image("lune").isNull());
  dev.put("niveau", "lune", tiny(Qt::blue));
  EXPECT_EQ(Niveau::image("lune").width(), 4);
  EXPECT_TRUE(Niveau::image("seulement-ici").isNull());  // an object picture is no level picture
  // A file that is no picture decodes to nothing.
  QFile bad(dev.dir.path() + "/assets/objets/abime.webp");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("RIFF0000WEBPnope");
  bad.close();
  EXPECT_TRUE(Niveau::objet("abime").isNull());
}

TEST(DecorPictures, ObjetVueKeepsItsSquareWhenThePictureIsMissing) {
  ObjetVue missing(QStringLiteral("introuvable"), 32);
  EXPECT_EQ(missing.sizeHint(), QSize(32, 32));
  EXPECT_EQ(missing.size(), QSize(32, 32));
  const QImage img = render(missing, Qt::transparent);
  EXPECT_EQ(qAlpha(img.pixel(32, 32)), 0);
  ObjetVue shown(QStringLiteral("corbeille"), 32);
  const QImage drawn = render(shown, Qt::transparent);
  int opaque = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) opaque += qAlpha(drawn.pixel(x, y)) > 200;
  EXPECT_GT(opaque, 64 * 64 / 5);
}

TEST(DecorLevelBand, BandGeometry) {
  struct Case {
    double y;
    double top, bottom, opacity;
  };
  const std::vector<Case> cases = {
      {0.27, 25.8, 63.25, 1},      // a full disk: from 25.8 % to 63.25 %
      {0.5, 48.8, 63.25, 1},       // the bottom never moves
      {0.6074, 59.54, 63.25, 1},
      {0.6075, 59.55, 63.25, 0},   // from here on nothing shows
      {0.6125, 60.05, 63.25, 0},
      {0.7, 68.8, 68.8, 0},        // past the bottom: no height at all
  };
  for (const auto& c : cases) {
    const ZibouNiveau::Band b = ZibouNiveau::band(c.y, 100);
    EXPECT_NEAR(b.top, c.top, 1e-9) << c.y;
    EXPECT_NEAR(b.top + b.height, c.bottom, 1e-9) << c.y;
    EXPECT_GE(b.height, 0) << c.y;
    EXPECT_EQ(b.opacity, c.opacity) << c.y;
  }
}

TEST(DecorLevelBand, PinkLevelShowsInsideTheMascotOnly) {
  ZibouNiveau full(0.27, 100);
  full.resize(100, 100);
  ZibouNiveau none(0.6125, 100);
  none.resize(100, 100);
  const QImage a = render(full);
  const QImage b = render(none);
  // Inside the body, within the band: pink (green drops) with a level, light without.
  // (The images are at scale 2: pixel 70 is 35 % of the height, inside the body.)
  const QColor withLevel = a.pixelColor(100, 70);
  const QColor without = b.pixelColor(100, 70);
  EXPECT_GT(without.green(), 200);
  EXPECT_LT(withLevel.green(), 170);
  EXPECT_GT(withLevel.red(), 220);
  // Below the band the two pictures are alike.
  EXPECT_EQ(a.pixelColor(100, 190), b.pixelColor(100, 190));
  // The picture lightens what lies behind: on white it is all white.
  const QImage onWhite = render(full, Qt::white);
  EXPECT_EQ(onWhite.pixelColor(30, 30), QColor(Qt::white));
}

TEST(DecorBigButton, ActiveInactivePressed) {
  QWidget box;
  box.resize(400, 60);
  auto* b = new GrosBouton(QStringLiteral("Optimiser la sélection"), &box);
  b->resize(b->sizeHint());
  box.show();
  const QSize enabledSize = b->sizeHint();
  EXPECT_EQ(enabledSize.height(), 32);
  EXPECT_TRUE(b->actif());
  // The button is drawn by its container (its shadow is an effect the parent paints).
  b->move(20, 14);
  const auto sample = [&] { return render(box).pixelColor(2 * (b->x() + 4), 2 * (b->y() + 16)); };
  const QColor fill = sample();
  EXPECT_GT(fill.red(), 200);  // raspberry
  EXPECT_LT(fill.green(), 120);

  int clicks = 0;
  QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
  box.setEnabled(false);  // disabled by its container
  EXPECT_FALSE(b->actif());
  EXPECT_EQ(b->sizeHint(), enabledSize);
  const QColor faint = sample();
  EXPECT_LT(faint.red(), 40);  // white at 0.1 over black
  EXPECT_NEAR(faint.red(), faint.green(), 2);
  b->click();
  EXPECT_EQ(clicks, 0);

  box.setEnabled(true);
  b->setDown(true);
  EXPECT_LT(sample().red(), fill.red());
  b->setDown(false);
  b->click();
  EXPECT_EQ(clicks, 1);
}

TEST(DecorAnimations, EatingStripLayout) {
  // A strip narrower than its height plus 20 still shows one file, at x = h.
  auto f = ZibouGlouton::frame(30, 28, 0, 0);
  ASSERT_EQ(f.files.size(), 1u);
  EXPECT_EQ(f.files[0].cx, 28);
  EXPECT_EQ(f.track, 2);
  f = ZibouGlouton::frame(20, 28, 0.5, 0);  // narrower than high: track 1
  EXPECT_EQ(f.track, 1);
  ASSERT_EQ(f.files.size(), 1u);

  struct Case {
    double p;
    double mouthX;
    size_t eaten;
  };
  // 320 x 28, as the analysis summary frames it: 14 files, track 292.
  const std::vector<Case> cases = {
      {-0.5, 0, 0}, {0, 0, 0}, {0.5, 146, 7}, {1, 292, 14}, {1.7, 292, 14},
  };
  for (const auto& c : cases) {
    f = ZibouGlouton::frame(320, 28, c.p, 0);
    ASSERT_EQ(f.files.size(), 14u);
    EXPECT_DOUBLE_EQ(f.mouthX, c.mouthX) << c.p;
    size_t eaten = 0;
    for (const auto& file : f.files) eaten += file.eaten;
    EXPECT_EQ(eaten, c.eaten) << c.p;
    // Eaten files are always the leftmost ones.
    for (size_t i = 0; i < f.files.size(); ++i) EXPECT_EQ(f.files[i].eaten, i < eaten) << c.p;
  }
  // The mouth opens between 6 and 40 degrees.
  EXPECT_DOUBLE_EQ(ZibouGlouton::frame(320, 28, 0, 0).ouverture, 6);
  EXPECT_NEAR(ZibouGlouton::frame(320, 28, 0, M_PI / 18).ouverture, 40, 1e-9);
  EXPECT_NEAR(ZibouGlouton::sweep(2.6 + 1.3), 0.5, 1e-9);
}

TEST(DecorAnimations, StandStillInScreenshots) {
  testsupport::SnapshotMode on;
  EXPECT_EQ(Roue::angle(12.34), 0);
  const Flotte::Pose rest = Flotte::pose(5.0);
  EXPECT_EQ(rest.dy, 0);
  EXPECT_EQ(rest.angle, 0);

  ZibouGlouton endless;
  endless.resize(320, 28);
  Roue roue;
  auto* picture = new ObjetVue(QStringLiteral("optimiser"), 112);
  Flotte flotte(picture);
  endless.show();
  roue.show();
  flotte.show();
  const QImage a1 = render(endless), r1 = render(roue), f1 = render(flotte);
  QThread::msleep(120);
  QCoreApplication::processEvents();
  EXPECT_EQ(render(endless), a1);
  EXPECT_EQ(render(roue), r1);
  EXPECT_EQ(render(flotte), f1);
  // Frozen at t = 0.6: the mouth sits at 0.6 / 2.6 of the track.
  const auto f = ZibouGlouton::frame(320, 28, ZibouGlouton::sweep(0.6), 0.6);
  EXPECT_NEAR(f.mouthX, 292 * 0.6 / 2.6, 1e-9);
  // A progression set in a screenshot run shows at once.
  endless.setProgression(1.0);
  const QImage done = render(endless);
  EXPECT_NE(done, a1);
  // The floating wrapper does draw its (hidden) content.
  EXPECT_EQ(flotte.sizeHint(), QSize(112, 112));
  EXPECT_GT(qAlpha(f1.pixel(112, 112)), 0);
  EXPECT_FALSE(picture->isVisible());
}

TEST(DecorAnimations, ProgressGlidesOutsideScreenshots) {
  ZibouGlouton strip(0.0);
  strip.resize(320, 28);
  strip.show();
  const QImage start = render(strip);
  strip.setProgression(1.0);
  // Right after the change the mouth has barely moved.
  const QImage early = render(strip);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 800) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  const QImage late = render(strip);
  const auto mouthLeft = [](const QImage& img) {
    // The mouth's body is the only near-white fill wider than a file icon: find its first column.
    for (int x = 0; x < img.width(); ++x) {
      int light = 0;
      for (int y = 0; y < img.height(); ++y) light += img.pixelColor(x, y).green() > 230;
      if (light > 20) return x;
    }
    return -1;
  };
  EXPECT_LT(mouthLeft(early), 60);
  EXPECT_GT(mouthLeft(late), 2 * 280);
  EXPECT_LT(mouthLeft(start), 20);
}
