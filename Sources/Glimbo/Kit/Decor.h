#pragma once
// The decoration kit shared by the screens: the pink background, object pictures, the large
// rounded button, the waiting dots and the mascot's level picture.
#include <QAbstractButton>
#include <QObject>
#include <QWidget>

class QPainter;
class QTimer;

namespace Decor {
// Seconds since 2001-01-01 00:00 UTC: the clock every decoration animation is computed from.
double now();

// Repaints a widget at most every `intervalMs` while it is shown, optionally pausing while a
// screenshot run renders (so screenshots are repeatable).
class Ticker : public QObject {
 public:
  Ticker(QWidget* target, int intervalMs, bool pauseInSnapshots);
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool running() const;

 private:
  void sync();
  QWidget* target_;
  QTimer* timer_;
  bool pauseInSnapshots_;
};
}  // namespace Decor

// The main window's background: a dark plum turning to raspberry, with a pink glow at the top.
class FondRose : public QWidget {
  Q_OBJECT
 public:
  explicit FondRose(QWidget* parent = nullptr);
  static void paint(QPainter& p, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A square object picture, stretched to `taille` points; empty when the picture is missing.
class ObjetVue : public QWidget {
  Q_OBJECT
 public:
  ObjetVue(const QString& nom, qreal taille, QWidget* parent = nullptr);
  const QString& nom() const { return nom_; }
  qreal taille() const { return taille_; }
  QSize sizeHint() const override;
  static void paint(QPainter& p, const QRectF& rect, const QString& nom);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString nom_;
  qreal taille_;
};

// The large rounded button: 14-point semibold label, 18 points each side, 32 high; filled
// raspberry when enabled, faint when disabled (including by its container); dimmed while pressed.
class GrosBouton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit GrosBouton(const QString& titre, QWidget* parent = nullptr);
  bool actif() const { return isEnabled(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  static QFont labelFont();

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  bool hitButton(const QPoint& pos) const override;
};

// Three white dots pulsing in turn.
class Attente : public QWidget {
  Q_OBJECT
 public:
  explicit Attente(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // Opacity of dot i (0, 1, 2 from the left) at time t.
  static double opacite(int i, double t);
  static void paint(QPainter& p, const QRectF& rect, double t);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The mascot's night picture with a pink level band showing how full the disk is: `y` is the
// top of the level as a fraction of the height from the top (0.27 full; 0.6075 or more: none).
class ZibouNiveau : public QWidget {
  Q_OBJECT
 public:
  ZibouNiveau(double y, qreal side, QWidget* parent = nullptr);
  double y() const { return y_; }
  void setY(double y);
  qreal side() const { return side_; }
  void setSide(qreal side);
  QSize sizeHint() const override;

  struct Band {
    double top = 0;      // points from the square's top
    double height = 0;   // laid-out height, never negative
    double opacity = 0;  // 1 while a level shows, else 0
  };
  static Band band(double y, double h);
  // Draws the picture and its band into a square, lightening what lies behind.
  static void paint(QPainter& p, const QRectF& square, double y);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double y_;
  qreal side_;
};
