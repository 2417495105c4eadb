#pragma once
// A widget fading in or out without an opacity effect over its children.
#include <QPixmap>
#include <QWidget>
#include <functional>

// A still picture standing in for a widget while it fades (clicks pass through it or not).
class FadePicture : public QWidget {
  Q_OBJECT
 public:
  FadePicture(const QPixmap& picture, bool passClicks, QWidget* parent);
  void setOpacity(qreal o);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPixmap picture_;
  qreal opacity_ = 0;
};

namespace Kit {
// Fades `w` in or out by a picture, so no opacity effect is stacked on the effects of the widgets
// inside (the primary button's shadow). Fading in, `w` shows and takes clicks at once under a
// picture of what lay there before, which fades away; fading out, a picture of `w` stands in for
// it and fades while `w` stays hidden. `done` runs at the end.
void fadeByPicture(QWidget* w, bool in, int ms, std::function<void()> done = {});
}  // namespace Kit
