#pragma once
// Small self-running animations that say "busy": the mascot eating a row of files, a spinner and
// a gentle float. Each frame is computed from the clock alone; screenshot runs freeze them.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace Decor {
class Ticker;
}

// The mascot's mouth eating a row of files, across the rectangle it is given.
// Without a progression it sweeps endlessly (one sweep every 2.6 seconds).
class ZibouGlouton : public QWidget {
  Q_OBJECT
 public:
  explicit ZibouGlouton(std::optional<double> progression = std::nullopt, QWidget* parent = nullptr);
  std::optional<double> progression() const { return progression_; }
  // A new progression glides there over 0.6 seconds (at once in screenshot runs).
  void setProgression(std::optional<double> p);
  QSize sizeHint() const override;

  struct Fichier {
    double cx = 0;  // centre, in points from the left
    bool eaten = false;
  };
  struct Frame {
    double track = 1;
    double mouthX = 0;     // left edge of the mouth's h x h square
    double ouverture = 0;  // half-angle of the open mouth, degrees
    std::vector<Fichier> files;
  };
  // The picture at position p (clamped to 0...1) and time t, in a strip w x h.
  static Frame frame(double w, double h, double p, double t);
  // Position of the endless sweep at time t.
  static double sweep(double t);

  // The parts, each in its own canvas.
  static void paintFichier(QPainter& p, const QRectF& r);
  static void paintBouche(QPainter& p, const QRectF& r, double ouverture);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<double> progression_;
  double shownFrom_ = 0;  // position the glide started from
  QVariantAnimation* glide_ = nullptr;
  Decor::Ticker* ticker_ = nullptr;
};

// A 14 x 14 spinner, one turn per second (still in screenshot runs).
class Roue : public QWidget {
  Q_OBJECT
 public:
  explicit Roue(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {14, 14}; }
  static double angle(double t);  // degrees; 0 in screenshot runs
  static void paint(QPainter& p, const QRectF& r, double angleDeg);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Makes its content bob (±5 points every 3.9 s) and sway (±2° every 7 s); at rest in
// screenshot runs. The content is drawn, not shown: it is decoration and takes no input.
class Flotte : public QWidget {
  Q_OBJECT
 public:
  explicit Flotte(QWidget* contenu, QWidget* parent = nullptr);
  QWidget* contenu() const { return contenu_; }
  QSize sizeHint() const override;
  struct Pose {
    double dy = 0;     // points down
    double angle = 0;  // degrees
  };
  static Pose pose(double t);  // at rest in screenshot runs

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QPointer<QWidget> contenu_;
};
