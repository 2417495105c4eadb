// The mascot: path text, moods, the proud moment and the menu-bar outline.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include "Kit/ZibouView.h"

namespace {
struct El {
  QPainterPath::ElementType type;
  double x, y;
};

std::vector<El> elements(const QPainterPath& p) {
  std::vector<El> out;
  for (int i = 0; i < p.elementCount(); ++i) {
    const auto e = p.elementAt(i);
    out.push_back({e.type, e.x, e.y});
  }
  return out;
}

void expectElements(const QPainterPath& p, const std::vector<El>& want, const char* text) {
  const auto got = elements(p);
  ASSERT_EQ(got.size(), want.size()) << text;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << text << " element " << i;
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << text << " element " << i;
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << text << " element " << i;
  }
}

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

constexpr auto M = QPainterPath::MoveToElement;
constexpr auto Ln = QPainterPath::LineToElement;
}  // namespace

TEST(DecorZibouPath, StraightSegmentsFromPathText) {
  struct Case {
    const char* text;
    std::vector<El> want;
  };
  const std::vector<Case> cases = {
      // Pairs after a move draw lines; the close returns to the start.
      {"M0 0 10 0 10 10 Z", {{M, 0, 0}, {Ln, 10, 0}, {Ln, 10, 10}, {Ln, 0, 0}}},
      // A minus sign right after a digit starts a new number; commas separate too.
      {"M10-5L-3-4,7.5-0.5", {{M, 10, -5}, {Ln, -3, -4}, {Ln, 7.5, -0.5}}},
      // Lower-case commands and their numbers are skipped, the next command still counts.
      {"M0 0 l 5 5 L 7 8", {{M, 0, 0}, {Ln, 7, 8}}},
      {"M1 1 q 2 2 3 3 h 4 L2 2", {{M, 1, 1}, {Ln, 2, 2}}},
      // A number that does not parse reads as 0.
      {"M1.2.3 4", {{M, 0, 4}}},
      // A close followed by a move starts a second sub-path (the move is not swallowed).
      {"M0 0 L4 0 L4 4 Z M10 10 L12 10",
       {{M, 0, 0}, {Ln, 4, 0}, {Ln, 4, 4}, {Ln, 0, 0}, {M, 10, 10}, {Ln, 12, 10}}},
      // Missing numbers read as 0 rather than running past the end.
      {"M5", {{M, 5, 0}}},
      {"", {}},
  };
  for (const auto& c : cases) expectElements(ZibouDrawing::path(QString::fromUtf8(c.text)), c.want, c.text);
}

TEST(DecorZibouPath, CurvesAndArcs) {
  const QPainterPath outline = ZibouDrawing::path(QString::fromLatin1(ZibouDrawing::outline));
  const QRectF box = outline.boundingRect();
  EXPECT_NEAR(box.left(), 16, 0.5);
  EXPECT_NEAR(box.right(), 184, 0.5);
  EXPECT_NEAR(box.top(), 42, 0.5);
  EXPECT_NEAR(box.bottom(), 175, 0.5);
  EXPECT_TRUE(outline.contains(QPointF(100, 100)));
  EXPECT_FALSE(outline.contains(QPointF(20, 50)));

  struct Case {
    const char* text;
    QPointF middle;  // the point halfway along the arc
    QPointF end;
  };
  const std::vector<Case> cases = {
      // Sweep set: clockwise on screen, through the top; unset: through the bottom.
      {"M0 0 A10 10 0 0 1 20 0", {10, -10}, {20, 0}},
      {"M0 0 A10 10 0 0 0 20 0", {10, 10}, {20, 0}},
      // A radius too small for the ends is scaled up to a half circle.
      {"M0 0 A1 1 0 0 1 20 0", {10, -10}, {20, 0}},
      // A large arc on a wider circle goes the long way round.
      {"M0 0 A20 20 0 1 1 20 0", {10, -(20 + std::sqrt(300.0))}, {20, 0}},
      // A zero radius is a straight line.
      {"M0 0 A0 0 0 0 1 20 0", {10, 0}, {20, 0}},
  };
  for (const auto& c : cases) {
    const QPainterPath p = ZibouDrawing::path(QString::fromLatin1(c.text));
    const QPointF mid = p.pointAtPercent(0.5);
    EXPECT_NEAR(mid.x(), c.middle.x(), 0.3) << c.text;
    EXPECT_NEAR(mid.y(), c.middle.y(), 0.3) << c.text;
    EXPECT_NEAR(p.currentPosition().x(), c.end.x(), 0.01) << c.text;
    EXPECT_NEAR(p.currentPosition().y(), c.end.y(), 0.01) << c.text;
  }
}

TEST(DecorZibouMoodTable, MoodFromMeasures) {
  constexpr qint64 G = 1'000'000'000;
  struct Case {
    bool proud;
    int score;
    qint64 used, total;
    double disk;
    ZibouMood want;
  };
  const std::vector<Case> cases = {
      {false, 69, 5 * G, 10 * G, 0.5, ZibouMood::inquiet},
      {false, 70, 5 * G, 10 * G, 0.5, ZibouMood::content},    // exactly 70 is fine
      {false, 95, 91 * G, 100 * G, 0.5, ZibouMood::inquiet},  // memory above 90 %
      {false, 95, 90 * G, 100 * G, 0.5, ZibouMood::content},  // exactly 90 %
      {false, 95, 50 * G, 100 * G, 0.5, ZibouMood::content},
      {false, 95, 50 * G, 100 * G, 0.91, ZibouMood::inquiet},  // disk above 90 %
      {false, 95, 50 * G, 100 * G, 0.9, ZibouMood::content},
      {false, 95, 0, 0, 0.1, ZibouMood::content},  // no memory figures: divides by 1
      {false, 95, 2, 0, 0.1, ZibouMood::inquiet},  // 2 bytes over "1 byte" of memory
      {true, 10, 99 * G, 100 * G, 0.99, ZibouMood::fier},  // proud wins over everything
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZibouState::moodFor(c.proud, c.score, c.used, c.total, c.disk), c.want)
        << "proud " << c.proud << " score " << c.score << " mem " << c.used << "/" << c.total << " disk " << c.disk;
}

TEST(DecorZibouMoodTable, ProudMomentLastsUntilTheLastCelebration) {
  ZibouState z(400);
  QElapsedTimer clock;
  clock.start();
  qint64 offAt = -1;
  int changes = 0;
  QObject::connect(&z, &ZibouState::changed, [&] {
    ++changes;
    if (!z.proud()) offAt = clock.elapsed();
  });
  EXPECT_EQ(z.mood(95, 1, 10, 0.1), ZibouMood::content);
  z.celebrate();
  EXPECT_TRUE(z.proud());
  EXPECT_EQ(z.mood(95, 1, 10, 0.1), ZibouMood::fier);
  spin(250);
  const qint64 second = clock.elapsed();
  z.celebrate();  // extends the moment: the first end must not reset it
  while (z.proud() && clock.elapsed() < 5000) spin(10);
  EXPECT_FALSE(z.proud());
  EXPECT_GE(offAt - second, 400);  // never before the last celebration plus the duration
  EXPECT_EQ(changes, 2);           // on, then off once
  EXPECT_EQ(z.celebrations(), 2);
}

TEST(DecorZibouMenuBar, OutlineWithEyeHoles) {
  const QImage& img = ZibouView::menuBarImage();
  ASSERT_EQ(img.size(), QSize(36, 36));
  EXPECT_EQ(img.devicePixelRatio(), 2);
  const auto alphaAt = [&](double xOutline, double yOutline) {
    // Outline coordinates to image pixels: (100, 99) is the centre, 178 units span the width.
    const double s = 36.0 / 178.0;
    const int x = int(18 + (xOutline - 100) * s);
    const int y = int(18 + (yOutline - 99) * s);
    return qAlpha(img.pixel(x, y));
  };
  EXPECT_EQ(alphaAt(100, 140), 255);  // body, below the eyes
  EXPECT_EQ(qRed(img.pixel(18, 28)), 0);
  EXPECT_EQ(alphaAt(78, 114), 0);    // left eye cut out
  EXPECT_EQ(alphaAt(122, 114), 0);   // right eye cut out
  EXPECT_EQ(alphaAt(100, 114), 255);  // between the eyes
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // outside the body
  // Drawing without an active painter reports failure.
  QPainter idle;
  EXPECT_FALSE(ZibouView::drawMenuBar(&idle, QRectF(0, 0, 18, 18)));
  EXPECT_FALSE(ZibouView::drawMenuBar(nullptr, QRectF(0, 0, 18, 18)));
}
