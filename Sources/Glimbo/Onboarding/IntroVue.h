#pragma once
// The animated intro of the first-launch pages: the object pictures fly out around the mascot on a
// slowly turning ellipse, the mascot fills up, the wordmark appears; "Passer" or a tap leaves.
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>

class QTimer;
class SecondaryButton;
namespace Decor {
class Ticker;
}

class IntroVue : public QWidget {
  Q_OBJECT
 public:
  explicit IntroVue(std::function<void()> fini, QStringList objets = defaultObjets(), QWidget* parent = nullptr);

  static QStringList defaultObjets();
  // The ease-out with overshoot every element enters with: 0 up to p = 0, 1 from p = 1.
  static double ease(double p);
  // Seconds shown now: the time since the intro was created, or the fixed 3.2 of screenshots.
  double clock() const;
  static constexpr double snapshotTime = 3.2;
  // How long the intro waits before leaving by itself.
  static inline int autoAdvanceMs = 5000;

  // Where everything stands at time t in an area of the given size.
  struct Placed {
    QPointF centre;
    double scale = 0.01;
    double opacity = 0;
  };
  struct Frame {
    QList<Placed> objets;
    Placed mascot;
    double level = 0.6125;  // the mascot level view's `y`
    Placed wordmark;        // its scale is always 1
  };
  static Frame frame(double t, const QSizeF& area, int count);
  static constexpr double objetSize = 170;
  static constexpr double mascotSize = 250;
  static constexpr double wordmarkSize = 28;

  SecondaryButton* skipButton() const { return skip_; }
  bool waiting() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  void leave();
  std::function<void()> fini_;
  QStringList objets_;
  QElapsedTimer debut_;
  SecondaryButton* skip_;
  QTimer* wait_;
  Decor::Ticker* ticker_;
};
