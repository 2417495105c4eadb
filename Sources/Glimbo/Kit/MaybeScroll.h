#pragma once
// The page every screen scrolls.
#include <QScrollArea>
#include <QWidget>

class QScrollBar;
class QVBoxLayout;

// The page container: a vertical scroll view; while screenshots are rendered, the page is laid out
// at its full height from the top and clipped at the bottom instead.
class MaybeScroll : public QWidget {
  Q_OBJECT
 public:
  explicit MaybeScroll(QWidget* content, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }
  // The scroll view, or null while screenshots are rendered.
  QScrollArea* scrollArea() const { return scroll_; }
  // The bar laid over the page's right margin (the scroll view's own stays hidden), and the
  // hairline along the top while the page is scrolled; null while screenshots are rendered.
  QScrollBar* overlayBar() const { return bar_; }
  QWidget* topEdge() const { return edge_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void layOutWhole();
  void refreshHover();
  QWidget* content_;
  QScrollArea* scroll_ = nullptr;
  QScrollBar* bar_ = nullptr;
  QWidget* edge_ = nullptr;
  bool hoverPending_ = false;
};

namespace Kit {
// Gives a screen its scrolling page: a see-through page inset by 24 points on every side inside a
// `MaybeScroll` that fills the screen. Returns the page's layout, which the screen fills.
QVBoxLayout* scrollPage(QWidget* screen, int spacing = 0);
}  // namespace Kit
