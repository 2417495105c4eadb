#pragma once
// A borderless button that is only its text (optionally underlined), with a pointing hand.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <functional>

class TextButton : public QAbstractButton {
  Q_OBJECT
 public:
  TextButton(const QString& text, const QFont& font, const QColor& color, bool underline = false,
             std::function<void()> action = {}, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
};
