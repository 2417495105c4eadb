#pragma once
// The tab strip above a screen whose sidebar group holds two or more screens: the group's
// title, then one tab per screen of the group.
#include <QList>
#include <QRectF>
#include <QWidget>

#include "Core/Sections.h"

class QLabel;

// The row of tabs on its light rounded background; the white pill slides to the chosen tab.
class TabRow : public QWidget {
  Q_OBJECT
 public:
  TabRow(const QList<Section>& ecrans, Section selection, QWidget* parent = nullptr);
  const QList<Section>& ecrans() const { return ecrans_; }
  Section selection() const { return selection_; }
  void setSelection(Section section);
  // Where the tab of the screen at `index` lies, in this widget's coordinates.
  QRectF tabRect(int index) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  void tabClicked(Section section);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(class QMouseEvent*) override;
  void mouseReleaseEvent(class QMouseEvent*) override;
  // Left and Right ask for the neighbouring tab.
  void keyPressEvent(class QKeyEvent*) override;
  void focusInEvent(class QFocusEvent*) override;

 private:
  int tabAt(const QPointF& pos) const;
  QList<qreal> widths() const;
  QList<Section> ecrans_;
  Section selection_;
  QRectF pill_;  // where the white pill is drawn now (moves during the ease-out)
  int pressed_ = -1;
};

class Onglets : public QWidget {
  Q_OBJECT
 public:
  Onglets(const QList<Section>& ecrans, Section selection, QWidget* parent = nullptr);
  const QList<Section>& ecrans() const;
  Section selection() const;
  // The window's selection changed (within this group): the tab follows.
  void setSelection(Section section);
  QString title() const;
  TabRow* row() const { return row_; }

 Q_SIGNALS:
  // A tab asks for its screen.
  void selectionRequested(Section section);

 private:
  QLabel* title_;
  TabRow* row_;
};
