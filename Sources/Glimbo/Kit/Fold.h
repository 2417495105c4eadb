#pragma once
// The details under a row's line, which unfold when the row opens and fold away when it closes.
// They grow from nothing (or shrink to nothing) over a short ease-out, their content keeping its
// full height, top-aligned, so that nothing is squeezed on the way; a row not shown, or a still
// picture, gets the end state at once.
#include <QWidget>

class Fold : public QWidget {
 public:
  // `gap`: the room above the details, which folds with them.
  explicit Fold(int gap, QWidget* parent = nullptr);
  // The details; the fold takes them.
  void setContent(QWidget* content);
  bool isOpen() const { return open_; }
  // Unfolds or folds. Returns whether it moves (else the end state shows at once).
  bool setOpen(bool open);

  // How long unfolding or folding takes.
  static constexpr int unfoldMs = 150;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int contentHeight(int width) const;
  void place();

  int gap_;
  bool open_ = false;
  QWidget* content_ = nullptr;
};
