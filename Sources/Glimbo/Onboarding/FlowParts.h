#pragma once
// Small pieces the welcome flow and the settings window share.
#include <QColor>
#include <QFont>
#include <QWidget>

#include "Kit/Symbols.h"

class QLabel;

namespace FlowParts {
// A symbol followed by a text, on one line.
QWidget* symbolLabel(const Symbol& symbol, const QString& text, qreal size, QFont::Weight weight, const QColor& color,
                     QWidget* parent);
// A wrapping label limited to `maxWidth` points.
QLabel* wrapped(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent,
                Qt::Alignment align = Qt::AlignLeft, int maxWidth = QWIDGETSIZE_MAX);
}  // namespace FlowParts

// A rounded panel filled with one colour (help boxes, setting rows).
class FilledBox : public QWidget {
  Q_OBJECT
 public:
  FilledBox(const QColor& fill, qreal radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor fill_;
  qreal radius_;
};
