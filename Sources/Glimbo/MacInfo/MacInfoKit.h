#pragma once
// The building blocks every card of the information screen is drawn from, so that all of them
// share one title line, one label-and-value row and one spacing.
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

#include "Kit/Symbols.h"
#include "MacInfo/MacInfo.h"

class Card;
class QLabel;
class SecondaryButton;
class TextLine;

namespace MacInfoKit {
// A card: the title line, then one row per element.
Card* card(const Symbol& symbol, const QString& title, const QList<MacInfo::Row>& rows, QWidget* parent = nullptr);
// A card with only its title line; callers add their own content below it.
Card* emptyCard(const Symbol& symbol, const QString& title, int spacing = 10, QWidget* parent = nullptr);
QWidget* cardTitle(const Symbol& symbol, const QString& title, QWidget* parent = nullptr);
// One label-and-value line: the label whole, the value cut in the middle, "-" for an empty value,
// and a warning symbol before the value when `good` is false.
QWidget* row(const MacInfo::Row& row, QWidget* parent = nullptr);
// The same line, without a warning symbol, for a value read as words (a system's name, a version):
// where it is too long it goes on to more lines, broken between words, and is never cut.
QWidget* wholeRow(const MacInfo::Row& row, QWidget* parent = nullptr);
// Two views side by side at the height of the taller.
QWidget* pair(QWidget* left, QWidget* right, QWidget* parent = nullptr);
// Selectable monospaced text ("-" when empty).
QLabel* mono(const QString& text, QWidget* parent = nullptr);
// A bare 30-point square button showing the symbol, with its tooltip.
SecondaryButton* iconButton(const Symbol& symbol, const QString& help, std::function<void()> action,
                            QWidget* parent = nullptr);
// The 13-point monospaced font of identifiers.
QFont monoFont();
// The value a row shows.
QString shownValue(const QString& value);
}  // namespace MacInfoKit

// The machine: the given picture fitted into the widget with its proportions kept, or, without
// one, a drawing of a laptop or of a desktop screen on its stand, sharp at any size.
class MachinePicture : public QWidget {
  Q_OBJECT
 public:
  MachinePicture(bool laptop, const QPixmap& image = {}, QWidget* parent = nullptr);
  bool laptop() const { return laptop_; }
  // The picture shown, null when the drawing stands in for it.
  const QPixmap& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool laptop_;
  QPixmap image_;
};

// The startup disk's fill: a track and the used share from the leading edge.
class FillBar : public QWidget {
  Q_OBJECT
 public:
  explicit FillBar(double share, QWidget* parent = nullptr);
  void setShare(double share);
  double share() const { return share_; }
  // The colour of a used share: bad above 0.85, warn above 0.65, soft white otherwise.
  static QColor colorFor(double share);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void nameForReaders();
  double share_;
};

// The battery's remaining capacity as a ring, with the figure and "santé" in the middle.
class CapacityRing : public QWidget {
  Q_OBJECT
 public:
  explicit CapacityRing(int capacity, QWidget* parent = nullptr);
  // Bad below 80, warn from 80 to 84, soft white from 85.
  static QColor colorFor(int capacity);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int capacity_;
};
