#pragma once
// A borderless button that is only its text, with a pointing hand.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <functional>

// How a text button looks beyond its font and colour.
struct TextButtonOptions {
  bool underline = false;  // a link
  int inset = 1;           // points above and below the text
};

// The text is drawn whole where the room allows and shortened at its end where it does not;
// it dims while pressed.
class TextButton : public QAbstractButton {
  Q_OBJECT
 public:
  TextButton(const QString& text, const QFont& font, const QColor& color, TextButtonOptions options = {},
             std::function<void()> action = {}, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
  int inset_;
};
