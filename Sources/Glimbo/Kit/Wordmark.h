#pragma once
// The product's name as a wordmark: its first part in the text colour, the rest in pink.
#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

class Wordmark : public QWidget {
  Q_OBJECT
 public:
  Wordmark(qreal size, const QColor& first = Qt::white, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The two parts the name splits into.
  static QString head();
  static QString tail();
  static QFont font(qreal size);
  static QSizeF size(qreal size);
  // Draws the wordmark centred on `centre`.
  static void paint(QPainter& p, const QPointF& centre, qreal size, const QColor& first);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qreal size_;
  QColor first_;
};
