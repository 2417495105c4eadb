#include "Kit/KitAsk.h"

#include <memory>
#include <utility>

Sheet* Kit::ask(QWidget* host, const QString& title, const QString& text, const QString& no, const QString& yes,
                SheetButton::Role yesRole, bool warning, std::function<void(bool)> answer) {
  auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
  auto once = [pending](bool answered) {
    if (const std::function<void(bool)> f = std::exchange(*pending, {})) f(answered);
  };
  Sheet* sheet = confirm(host, title, text, {{no, SheetButton::cancel, [once] { once(false); }}, {yes, yesRole, [once] { once(true); }}},
                         warning);
  // A sheet dropped with its screen still answers, so that its asker never waits for ever.
  QObject::connect(sheet, &QObject::destroyed, [once] { once(false); });
  return sheet;
}
