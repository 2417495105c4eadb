#pragma once
// What a screen shows when it has nothing to list.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class SecondaryButton;

// The empty state: the sleeping mascot, a title, a text and an optional button.
class EmptyState : public QWidget {
  Q_OBJECT
 public:
  EmptyState(const QString& title, const QString& text, const std::optional<QString>& bouton = std::nullopt,
             std::function<void()> action = {}, QWidget* parent = nullptr);
  // The button, or null when none was asked for.
  SecondaryButton* button() const { return button_; }

 private:
  SecondaryButton* button_ = nullptr;
};
