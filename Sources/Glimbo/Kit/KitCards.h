#pragma once
// Blocks and states of the interface kit: sections, headers, notes, empty and in-progress states,
// and the page container.
#include <QColor>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

#include "Core/Sections.h"
#include "Kit/Symbols.h"

class QScrollBar;
class QVBoxLayout;
class SecondaryButton;

namespace Kit {
// A plain-text label (outside text is never read as markup) in the system font at the size,
// weight and colour given; `wrap` lets it take several lines.
QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color, bool wrap = false,
              QWidget* parent = nullptr);
// Sets a label's text colour.
void setColor(QLabel* label, const QColor& color);
}  // namespace Kit

// A full-width section block: content inset at top and bottom by min(padding, 16) with no side
// inset, a 1-point white hairline at 0.08 along its bottom, no fill. With `stretch` it takes the
// whole height available (content at the top).
class Card : public QWidget {
  Q_OBJECT
 public:
  explicit Card(qreal padding = 16, bool stretch = false, QWidget* parent = nullptr);
  Card(QWidget* content, qreal padding = 16, bool stretch = false, QWidget* parent = nullptr);
  // The layout the content goes into.
  QVBoxLayout* body() const { return body_; }
  void addWidget(QWidget* w);
  int inset() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QVBoxLayout* body_;
  qreal padding_;
};

// A screen's header: the screen title (only when its sidebar group holds it alone, since the tab
// strip names larger groups), a flexible space, then the optional trailing widget.
class SectionHeader : public QWidget {
  Q_OBJECT
 public:
  explicit SectionHeader(Section section, QWidget* trailing = nullptr, QWidget* parent = nullptr);
  // Whether the title shows for this screen.
  static bool showsTitle(Section section);
  // The title label, or null when the title does not show.
  QLabel* titleLabel() const { return title_; }

 private:
  QLabel* title_ = nullptr;
};

// An explanatory note in 13 points, wrapping onto as many lines as needed (icon accepted, not drawn).
class HelpNote : public QLabel {
  Q_OBJECT
 public:
  HelpNote(const QString& text, const std::optional<Symbol>& icon, const QColor& color, QWidget* parent = nullptr);
};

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

// The in-progress state: a text above the mascot's progress strip (tint accepted, not drawn).
class ScanningView : public QWidget {
  Q_OBJECT
 public:
  explicit ScanningView(const QString& text, const QColor& tint = {}, QWidget* parent = nullptr);
};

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
// Takes a screen's previous page body out of its page. The body is deleted only once control is
// back in the event loop, since the button being clicked may belong to it.
void retirePageBody(QVBoxLayout* page, QWidget* body);
}  // namespace Kit
