#pragma once
// A line of text for the kit: outside or computed text, never read as markup.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

// One line of text, shortened with an ellipsis where the room is short (Qt::ElideNone: always
// whole). `align` places it in its box.
class TextLine : public QWidget {
  Q_OBJECT

 public:
  TextLine(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide,
           QWidget* parent = nullptr, Qt::Alignment align = Qt::AlignLeft);
  const QString& text() const { return text_; }
  void setText(const QString& text);
  void setColor(const QColor& color);
  // Parts of the text (names inside a sentence) shortened in the middle, in this order, before
  // anything else is cut, so that the words around them always read whole.
  void setShortenable(const QStringList& parts);
  // What is drawn at the current width.
  QString shown() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  QFont font_;
  QColor color_;
  Qt::TextElideMode elide_;
  Qt::Alignment align_;
  QStringList shortenable_;
};
