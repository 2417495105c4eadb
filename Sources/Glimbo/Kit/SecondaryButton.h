#pragma once
// The outline button of the interface kit.
#include <functional>
#include <optional>

#include "Kit/PaintedButton.h"
#include "Kit/Symbols.h"

// A text button on a light veil, or, with an empty title, a bare symbol ("ellipsis" when no icon
// is given) in a 30-point square.
class SecondaryButton : public PaintedButton {
  Q_OBJECT
 public:
  SecondaryButton(const QString& title, std::optional<Symbol> icon = std::nullopt, ButtonOptions options = {},
                  std::function<void()> action = {}, QWidget* parent = nullptr);
  // The symbol an icon button draws (empty for a text button).
  Symbol shownSymbol() const;
  QSize sizeHint() const override;

 protected:
  void titleChanged() override { nameIcon(); }
  void paintEvent(QPaintEvent*) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void nameIcon();
  std::optional<Symbol> icon_;
};
