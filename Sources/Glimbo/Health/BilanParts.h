#pragma once
// Painted parts of the optimisation screens: rounded panels, a one-line figure that shrinks
// before it is cut, a family picture that grows in and a summary card.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>
#include <utility>

// A rounded panel behind its children: a fill and an inner border.
class Panneau : public QWidget {
  Q_OBJECT
 public:
  Panneau(qreal radius, const QColor& fill, const QColor& border, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qreal radius_;
  QColor fill_, border_;
};

// One line of computed or outside text (never markup): when it does not fit, its font shrinks
// down to `minScale` of its size, and only then is the text cut at its end.
class TexteAjuste : public QWidget {
  Q_OBJECT
 public:
  TexteAjuste(const QString& text, const QFont& font, const QColor& color, qreal minScale, QWidget* parent = nullptr);
  void setText(const QString& text);
  void setColor(const QColor& color);
  const QString& text() const { return text_; }
  // The font and the text drawn at a width.
  static std::pair<QFont, QString> fit(const QString& text, const QFont& font, qreal minScale, int width);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  QFont font_;
  QColor color_;
  qreal minScale_;
};

// An object picture that comes in with a fade and a scale from 0.8 about its centre.
class ImageEntrante : public QWidget {
  Q_OBJECT
 public:
  ImageEntrante(const QString& nom, qreal taille, QWidget* parent = nullptr);
  const QString& nom() const { return nom_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString nom_;
  qreal taille_;
  qreal entree_ = 1;  // 0 → 1 while it comes in
};

// One summary card: the family's title, its picture overhanging the corner, the figure and the
// caption. An openable card is a button with a chevron, lightened on hover and when pressed.
class CarteFamille : public QAbstractButton {
  Q_OBJECT
 public:
  CarteFamille(const QString& titre, const QString& image, QWidget* parent = nullptr);
  void set(const QString& chiffre, const QString& legende, bool ouvrable);
  bool ouvrable() const { return ouvrable_; }
  const QString& chiffre() const { return chiffre_; }
  const QString& legende() const { return legende_; }
  bool survol() const { return survol_; }
  // The veil's opacity over the card.
  static qreal voile(bool enfoncee, bool survol);
  QSize sizeHint() const override { return {240, hauteur}; }
  static constexpr int hauteur = 176;
  // The figure as a card of this width draws it: a long one ("157 mises à jour") shrinks a little
  // before it is cut, so that it reads whole on the narrowest window.
  static std::pair<QFont, QString> chiffreAffiche(const QString& chiffre, int largeurCarte);

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QString titre_, image_, chiffre_, legende_;
  bool ouvrable_ = false;
  bool survol_ = false;
};
