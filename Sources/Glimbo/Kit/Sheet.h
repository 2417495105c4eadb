#pragma once
// The one sheet of the interface: a dark rounded panel in the middle of its window, over a veil
// that dims and blocks the whole window (sidebar and tabs included) while it shows. Escape closes
// it, Return presses its main button; sheets of any content and confirmations share it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "Kit/KitKeys.h"

class QAbstractButton;

class Sheet : public QWidget {
  Q_OBJECT
 public:
  // The result of a sheet closed by Escape or by `reject`.
  static constexpr int rejected = -1;

  // Lays `content` over the window of `host` and shows it at once. The sheet closes by itself
  // when `host` goes (a screen rebuilt for another language takes its sheet with it).
  Sheet(QWidget* host, QWidget* content);

  QWidget* content() const { return content_; }
  // The button Return presses and that has the keyboard when the sheet opens.
  void setDefaultButton(QAbstractButton* button);
  QAbstractButton* defaultButton() const { return default_; }
  // What Escape does before the sheet closes (nothing by default).
  void setOnEscape(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }

  // Closes the sheet with a result (`finished` tells it), once.
  void done(int result);
  void reject() { done(rejected); }
  bool isClosing() const { return closing_; }

  // The sheet holding `w`, or null: content can close its own sheet without knowing it.
  static Sheet* of(const QWidget* w);
  // The topmost open sheet of `w`'s window, or null.
  static Sheet* openIn(const QWidget* w);

  // Where the panel lies in the sheet's (that is the window's) coordinates.
  QRect panelRect() const;
  // Opacity of the veil over the window.
  static constexpr qreal veil = 0.55;
  static constexpr int radius = 14;
  static constexpr int margin = 24;  // inside the panel
  static constexpr int edge = 32;    // least room between the panel and the window's edges

 Q_SIGNALS:
  void finished(int result);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();
  // Goes without a result: its screen went.
  void drop();
  QPointer<QWidget> host_;
  QWidget* content_;
  QPointer<QAbstractButton> default_;
  QPointer<QWidget> previousFocus_;
  bool previousByKeyboard_ = false;  // the keyboard, not a click, had put the focus there
  // Where that control stood on the screen below, for when the screen builds it anew meanwhile.
  std::optional<KeyFocus::Spot> previousSpot_;
  std::function<void()> onEscape_;
  qreal shown_ = 0;  // the veil's fade, 0 to 1
  bool closing_ = false;
};

namespace Kit {
// One button of a confirmation. `main` and `destructive` are filled buttons (the first of them
// is the default); `cancel` is the outline button Escape stands for, and the default where a
// `destructive` one is offered: what cannot be undone is pressed on purpose, never by Return.
struct SheetButton {
  enum Role { cancel, main, destructive };
  QString title;
  Role role = main;
  std::function<void()> action;
};

// A confirmation in the kit's sheet: a title, a text that wraps, and the buttons from left to
// right. `warning` adds the warning sign. Each button runs its action, then the sheet closes;
// Escape runs the cancel button's action. Title and text are shown as plain text.
Sheet* confirm(QWidget* host, const QString& title, const QString& text, const QList<SheetButton>& buttons,
               bool warning = false);
}  // namespace Kit
