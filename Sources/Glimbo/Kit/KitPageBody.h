#pragma once
// The body of a screen's page, built anew when what it shows changes shape, and refreshed in place
// otherwise; the keyboard keeps its place across each new body.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>

#include "Kit/KitKeys.h"

class QBoxLayout;
class QVBoxLayout;

namespace Kit {
class PageBody {
 public:
  // The bodies go into `holder`: the screen's page (Kit::scrollPage), or the part of it that
  // changes; each where the last one was, the first at the end.
  explicit PageBody(QBoxLayout* holder = nullptr) : holder_(holder) {}
  void setHolder(QBoxLayout* holder) { holder_ = holder; }
  QWidget* widget() const { return body_; }

  // Whether a body shows that was built for `shape` (what decides the page's layout): the screen
  // then refreshes it in place instead of building it anew.
  bool shows(const QString& shape) const { return body_ && shape == shape_; }
  // Puts `fresh` in place of the shown body, built for `shape`. The old body is taken out and
  // deleted once control is back in the event loop (the button being clicked may belong to it).
  // When the keyboard was in it, the control of the same kind, name and place in `fresh` gets it
  // back once `fresh` shows; else, as the keyboard had it, the page's first control, and while
  // nothing on the page takes it, the body holds it rather than the window's next control.
  void replace(QWidget* fresh, const QString& shape = {});
  // Builds a body anew: the old one is retired first, then a transparent one with a column (no
  // margins, `spacing` between rows) is made, `fill` fills it (and closes it with a stretch if it
  // wants one) while it is widget(), and it goes into the holder.
  void rebuild(int spacing, const std::function<void(QVBoxLayout* column)>& fill);
  // Builds the body anew as rebuild() does, unless the one shown was built for `shape`: the screen
  // then refreshes it in place. Returns whether it built.
  bool rebuildFor(const QString& shape, int spacing, const std::function<void(QVBoxLayout* column)>& fill);
  // The same, decided by a typed value of all the page shows (a struct with its own ==): every
  // field shown is a field compared, so nothing shown can change without the page following.
  template <typename Shown>
  bool rebuildFor(const Shown& shown, int spacing, const std::function<void(QVBoxLayout* column)>& fill) {
    if (body_ && typed_.type() == typeid(Shown) && std::any_cast<const Shown&>(typed_) == shown) return false;
    rebuild(spacing, fill);
    typed_ = shown;
    return true;
  }
  // Called while the new body is filled: `control` (an outcome's undo) takes the keyboard when the
  // control it was on is not in the new body, rather than the page's first control.
  void landOn(QWidget* control) { landing_ = control; }

 private:
  void build(int spacing, const std::function<void(QVBoxLayout* column)>& fill, const QString& shape);
  void retire();
  void put(QWidget* fresh, const QString& shape);

  QBoxLayout* holder_ = nullptr;
  QWidget* body_ = nullptr;
  QString shape_;
  std::any typed_;  // what the typed form built the shown body for
  // Where the keyboard was while a body holds it for want of a control.
  KeyFocus::Spot held_;
  bool holding_ = false;  // the keyboard was in the body just retired
  QPointer<QWidget> retired_;
  int at_ = -1;  // its place in the holder
  QPointer<QWidget> landing_;
};
}  // namespace Kit
