#pragma once
// An object picture of the decoration kit.
#include <QString>
#include <QWidget>

class QPainter;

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
