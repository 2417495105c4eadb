#include "Kit/KitKeys.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "Core/I18n.h"
#include "Kit/Checkbox.h"
#include "Kit/FocusRing.h"
#include "Kit/PillPicker.h"
#include "Kit/PillToggle.h"
#include "Kit/TextLine.h"

namespace {

const char* const kScope = "keyScope";
const char* const kOwnRing = "keyOwnRing";
const char* const kRow = "keyRow";
const char* const kRowKey = "keyRowKey";
const char* const kRole = "keyRole";        // "checkBox" or "pageTab": the role of a drawn control
const char* const kRoleOn = "keyRoleOn";    // ticked, or the tab on view
const char* const kGauge = "keyGauge";
const char* const kGaugeValue = "keyGaugeValue";
const char* const kGaugeMin = "keyGaugeMin";
const char* const kGaugeMax = "keyGaugeMax";
const char* const kGaugeText = "keyGaugeText";

bool focusable(const QWidget* w) {
  if (!w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
  // A scroll view is gone through by its page's controls, never stopped on itself.
  return !qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollBar*>(w);
}

// The controls of a row that Tab may reach, in the order they were made.
QList<QWidget*> rowControls(const QWidget* row) {
  QList<QWidget*> out;
  for (QWidget* w : row->findChildren<QWidget*>())
    if (!w->isHidden() && focusable(w)) out << w;
  return out;
}

// The child widgets of `w` that show, in reading order of their places.
QList<QWidget*> childrenInReadingOrder(const QWidget* w) {
  QList<QWidget*> kids;
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (c && !c->isWindow() && !c->isHidden()) kids << c;
  }
  std::stable_sort(kids.begin(), kids.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  // Lines: a part joins the line above while it starts before that line's bottom.
  QList<QWidget*> out;
  qsizetype start = 0;
  while (start < kids.size()) {
    int bottom = kids.at(start)->geometry().bottom();
    qsizetype end = start + 1;
    while (end < kids.size() && kids.at(end)->y() < bottom - 2) {
      bottom = std::max(bottom, kids.at(end)->geometry().bottom());
      ++end;
    }
    QList<QWidget*> line = kids.mid(start, end - start);
    std::stable_sort(line.begin(), line.end(), [](QWidget* a, QWidget* b) {
      return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
    });
    out << line;
    start = end;
  }
  return out;
}

void collect(QWidget* w, QWidget* root, QList<QWidget*>& out) {
  if (w != root && (w->isWindow() || w->isHidden() || w->property(kScope).toBool())) return;
  if (w != root && focusable(w)) out << w;
  for (QWidget* c : childrenInReadingOrder(w)) collect(c, root, out);
}

// Text as a screen reader should hear it: help texts written as markup read as their words.
QString plain(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
}

// The texts on the same line as `w`, leftmost first: what a switch or a check box stands for when
// it carries no text of its own, its subject first and its amount or state last.
QStringList lineTexts(const QWidget* w) {
  const QWidget* area = w->parentWidget();
  for (int level = 0; area && level < 3; ++level, area = area->parentWidget()) {
    const int mid = w->mapTo(area, w->rect().center()).y();
    QList<std::pair<int, QString>> found;
    const auto consider = [&](const QWidget* l, const QString& text) {
      if (text.trimmed().isEmpty() || l->isHidden()) return;
      const QRect r(l->mapTo(area, QPoint(0, 0)), l->size());
      if (mid < r.top() || mid > r.bottom()) return;
      found << std::pair{r.left(), plain(text)};
    };
    for (const QLabel* l : area->findChildren<QLabel*>()) consider(l, l->text());
    for (const TextLine* l : area->findChildren<TextLine*>()) consider(l, l->text());
    if (found.isEmpty()) continue;
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& f : found) out << f.second;
    return out;
  }
  return {};
}

// A check box or a switch without text: the subject on its line, then its amount or state when
// the line shows one ("Fichiers temporaires des apps, 26,2 Mo").
QString lineLabel(const QWidget* w) {
  const QStringList texts = lineTexts(w);
  if (texts.isEmpty()) return {};
  if (texts.size() == 1 || texts.first() == texts.last()) return texts.first();
  return L("%@, %@", texts.first(), texts.last());
}

QString nameOf(const QWidget* w) {
  if (!w->accessibleName().isEmpty()) return plain(w->accessibleName());
  if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) return b->text();
  if (!w->toolTip().isEmpty()) return plain(w->toolTip());
  return lineLabel(w);
}

bool rowOpen(const QWidget* row);

// A card's title: its first text, when that text is a heading (semibold or bolder) coming before
// any control. A card opening on a sentence or on a list has none.
QString cardTitle(const QWidget* card) {
  bool over = false;
  QString title;
  const std::function<void(const QWidget*)> walk = [&](const QWidget* w) {
    for (const QWidget* c : childrenInReadingOrder(w)) {
      if (over) return;
      if (focusable(c) || KeyRows::isRow(c)) {
        over = true;
        return;
      }
      QString text;
      if (const auto* l = qobject_cast<const QLabel*>(c)) text = l->text();
      else if (const auto* l = qobject_cast<const TextLine*>(c)) text = l->text();
      if (!text.trimmed().isEmpty()) {
        over = true;
        if (c->font().weight() >= QFont::DemiBold) title = text;
        return;
      }
      walk(c);
    }
  };
  walk(card);
  return title;
}

// Whether `w` lies under the sheet or the welcome pages holding the keyboard in its window: what
// the keyboard cannot reach there is not shown to assistive technologies either.
bool covered(const QWidget* w) {
  const QWidget* top = KeyFocus::scope(w);
  if (top == w->window()) return false;
  return w != top && !top->isAncestorOf(w) && !w->isAncestorOf(top);
}

// A widget as assistive technologies see it, hidden with what it holds while it lies covered.
class CoverAccess : public QAccessibleWidget {
 public:
  CoverAccess(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

  // A sheet or the welcome pages (whenever it became one): a dialog named by its title, its first
  // heading unless it was given a name.
  QAccessible::Role role() const override {
    return widget()->property(kScope).toBool() ? QAccessible::Dialog : QAccessibleWidget::role();
  }
  QString text(QAccessible::Text t) const override {
    const QWidget* w = widget();
    if (t == QAccessible::Name && w->property(kScope).toBool())
      return plain(w->accessibleName().isEmpty() ? cardTitle(w) : w->accessibleName());
    // A help text written as markup (the tooltip Qt gives as description) reads as its words.
    const QString text = QAccessibleWidget::text(t);
    return t == QAccessible::Description ? plain(text) : text;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (covered(widget())) {
      s.invisible = true;
      s.focusable = false;
      s.focused = false;
    }
    return s;
  }
  int childCount() const override { return covered(widget()) ? 0 : QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    return covered(widget()) ? nullptr : QAccessibleWidget::child(index);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return covered(widget()) ? nullptr : QAccessibleWidget::childAt(x, y);
  }
};

// A painted kit control as assistive technologies see it.
class KitAccess : public CoverAccess {
 public:
  KitAccess(QWidget* w, QAccessible::Role role) : CoverAccess(w, role) {}

  QString text(QAccessible::Text t) const override {
    const QWidget* w = widget();
    if (w->property(kGauge).toBool() && (t == QAccessible::Name || t == QAccessible::Value))
      return t == QAccessible::Name ? w->accessibleName() : w->property(kGaugeText).toString();
    switch (t) {
      case QAccessible::Name:
        if (role() == QAccessible::Graphic) return w->accessibleName();
        if (role() == QAccessible::Grouping) return w->accessibleName().isEmpty() ? cardTitle(w) : w->accessibleName();
        if (const auto* picker = qobject_cast<const PillPicker*>(w); picker && nameOf(w).isEmpty()) {
          // A picker alone on its line is named by its choices.
          QStringList labels;
          for (const PillPicker::Option& option : picker->options()) labels << option.second;
          return labels.join(QStringLiteral(", "));
        }
        return nameOf(w);
      case QAccessible::Value:
        if (qobject_cast<const PillPicker*>(w) || w->inherits("TabRow")) return w->accessibleDescription();
        if (const auto* t = qobject_cast<const PillToggle*>(w)) return t->accessibilityValue();
        if (const auto* c = qobject_cast<const Checkbox*>(w)) return c->accessibilityValue();
        if (role() == QAccessible::CheckBox) return w->property(kRoleOn).toBool() ? L("Coché") : L("Décoché");
        return {};
      default:
        return CoverAccess::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = CoverAccess::state();
    const QWidget* w = widget();
    if (const auto* t = qobject_cast<const PillToggle*>(w)) {
      s.checkable = true;
      s.checked = t->isOn();
    } else if (const auto* c = qobject_cast<const Checkbox*>(w)) {
      s.checkable = true;
      s.checked = c->isOn();
    } else if (role() == QAccessible::CheckBox) {
      s.checkable = true;
      s.checked = w->property(kRoleOn).toBool();
    } else if (role() == QAccessible::PageTab) {
      s.selectable = true;
      s.selected = w->property(kRoleOn).toBool();
    } else if (KeyRows::isRow(w)) {
      s.expandable = true;
      s.expanded = rowOpen(w);
      s.collapsed = !s.expanded;
    }
    return s;
  }
};

// A gauge or a score: a value on a scale, with the words the screen gives it.
class GaugeAccess : public KitAccess, public QAccessibleValueInterface {
 public:
  explicit GaugeAccess(QWidget* w) : KitAccess(w, QAccessible::ProgressBar) {}
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return KitAccess::interface_cast(t);
  }
  QVariant currentValue() const override { return widget()->property(kGaugeValue); }
  void setCurrentValue(const QVariant&) override {}  // read only
  QVariant maximumValue() const override { return widget()->property(kGaugeMax); }
  QVariant minimumValue() const override { return widget()->property(kGaugeMin); }
  QVariant minimumStepSize() const override { return 0; }
};

QAccessibleInterface* factory(const QString& className, QObject* o) {
  auto* w = qobject_cast<QWidget*>(o);
  if (!w) return nullptr;
  if (w->property(kGauge).toBool()) return new GaugeAccess(w);
  if (const QVariant drawn = w->property(kRole); drawn.isValid())
    return new KitAccess(w, drawn.toString() == QLatin1String("pageTab") ? QAccessible::PageTab : QAccessible::CheckBox);
  if (className == QLatin1String("Card")) return new KitAccess(w, QAccessible::Grouping);
  if (className == QLatin1String("PillToggle") || className == QLatin1String("Checkbox"))
    return new KitAccess(w, QAccessible::CheckBox);
  if (className == QLatin1String("PillPicker") || className == QLatin1String("TabRow"))
    return new KitAccess(w, QAccessible::PageTabList);
  if (className == QLatin1String("ZibouView")) return new KitAccess(w, QAccessible::Graphic);
  if (KeyRows::isRow(w)) return new KitAccess(w, QAccessible::ListItem);
  // Every other plain widget as Qt would give it, hidden while covered. A widget made without a
  // parent is a window when it is first asked for: it may become a sheet or the welcome pages.
  if (className == QLatin1String("QWidget")) return new CoverAccess(w, QAccessible::Client);
  return nullptr;
}

// The accent ring laid over the control that has the keyboard, for controls that do not paint
// their own: it rides on the control, so it moves and scrolls with it.
class Ring : public QWidget {
 public:
  Ring() {
    setObjectName(QStringLiteral("keyFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QWidget* target = parentWidget();
    if (!target) return;
    QPainter p(this);
    const QVariant radius = target->property("keyRingRadius");
    const QVariant fill = target->property(KeyFocus::ringFillProperty);
    KeyFocus::paintRing(p, target, QRectF(rect()), radius.isValid() ? radius.toReal() : 8,
                        fill.isValid() ? fill.value<QColor>() : QColor(Qt::black));
  }
};

class Keys : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusIn:
        if (o->isWidgetType()) focusIn(static_cast<QWidget*>(o), static_cast<QFocusEvent*>(e));
        break;
      case QEvent::FocusOut:
        if (ring_ && ring_->parentWidget() == o) ring_->hide();
        if (o->isWidgetType()) KeyFocus::lost(static_cast<QWidget*>(o));
        break;
      case QEvent::MouseButtonPress:
        // The ring shows where the keyboard is, and the mouse has taken over.
        if (QWidget* f = QApplication::focusWidget(); f && KeyFocus::byKeyboard(f)) {
          KeyFocus::clicked(f);
          if (ring_ && ring_->parentWidget() == f) ring_->hide();
        }
        break;
      case QEvent::Resize:
        if (ring_ && ring_->parentWidget() == o) ring_->setGeometry(static_cast<QWidget*>(o)->rect());
        break;
      case QEvent::KeyPress:
        if (o->isWidgetType() && tab(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e))) return true;
        if (o->isWidgetType() && press(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e))) return true;
        if (o->isWidgetType() && scroll(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e))) return true;
        break;
      case QEvent::ToolTipChange:
        // A button showing only a symbol is named by its help text.
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->text().isEmpty()) b->setAccessibleName(b->toolTip());
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void focusIn(QWidget* w, QFocusEvent* e) {
    if (w->property(kOwnRing).toBool()) return;
    KeyFocus::note(w, e);
    if (!KeyFocus::shown(w) || w->isWindow()) {
      if (ring_) ring_->hide();
      return;
    }
    if (!ring_) ring_ = new Ring;
    ring_->setParent(w);
    ring_->setGeometry(w->rect());
    ring_->raise();
    ring_->show();
  }

  // Return and Enter press the focused button as Space does, whatever kind of button it is;
  // check boxes and switches leave them to the sheet's default button.
  static bool press(QWidget* w, QKeyEvent* e) {
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || (e->modifiers() & ~Qt::KeypadModifier)) return false;
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b || b != QApplication::focusWidget() || !b->isEnabled() || b->isCheckable()) return false;
    if (qobject_cast<Checkbox*>(b) || qobject_cast<PillToggle*>(b) || KeyRows::isRow(b)) return false;
    if (!e->isAutoRepeat()) b->click();
    return true;
  }

  // Page Up, Page Down, Home and End scroll the page on view from wherever the keyboard is, so
  // what lies below a page's last control (figures, texts) can be read without a mouse.
  static bool scroll(QWidget* w, QKeyEvent* e) {
    const int key = e->key();
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown && key != Qt::Key_Home && key != Qt::Key_End) return false;
    if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || w != focus) return false;
    // Fields and lists use these keys themselves.
    if (qobject_cast<QAbstractScrollArea*>(focus) || qobject_cast<QLineEdit*>(focus) || focus->inherits("QAbstractSpinBox") ||
        qobject_cast<QComboBox*>(focus))
      return false;
    QScrollArea* area = nullptr;
    for (QWidget* p = focus->parentWidget(); p && !area; p = p->parentWidget())
      if (auto* a = qobject_cast<QScrollArea*>(p); a && a->verticalScrollBar()->maximum() > 0) area = a;
    // From the sidebar or the tab strip: the largest page that scrolls beside them.
    if (!area) {
      qint64 best = 0;
      for (QScrollArea* a : KeyFocus::scope(focus)->findChildren<QScrollArea*>()) {
        if (!a->isVisible() || a->verticalScrollBar()->maximum() <= 0) continue;
        if (const qint64 size = qint64(a->width()) * a->height(); size > best) {
          best = size;
          area = a;
        }
      }
    }
    if (!area) return false;
    QScrollBar* bar = area->verticalScrollBar();
    switch (key) {
      case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
      case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
      case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
      default: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    }
    return true;
  }

  static bool tab(QWidget* w, QKeyEvent* e) {
    const bool forward = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
    const bool back = e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
    if ((!forward && !back) || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    // Once per press: the widget with the keyboard, or the window while nothing has it.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? w != focus : !w->isWindow()) return false;
    if (w->window()->windowType() == Qt::Popup) return false;
    // Fields that type a tab keep it.
    if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->tabChangesFocus()) return false;
    if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && !t->tabChangesFocus()) return false;
    return KeyFocus::move(w, forward);
  }

  QPointer<Ring> ring_;
};

// Scrolls every scroll view holding `target` so that it shows.
void showInView(QWidget* target) {
  for (QWidget* p = target->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(target, 16, 16);
}

// What a row does with its keys.
class RowKeys : public QObject {
 public:
  RowKeys(QWidget* row, std::function<void()> toggle, std::function<bool()> isOpen)
      : QObject(row), row_(row), toggle_(std::move(toggle)), isOpen_(std::move(isOpen)) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != row_ || e->type() != QEvent::KeyPress) return false;
    // Keys come here from the row or, unused, from the buttons in its details.
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        if (QApplication::focusWidget() != row_) return false;
        if (!k->isAutoRepeat()) run();
        return true;
      case Qt::Key_Escape:
        if (!isOpen_ || !isOpen_()) return false;  // the key goes on (a sheet, the screen)
        run();
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down: {
        QList<QWidget*> rows;
        for (QWidget* w : KeyFocus::chain(KeyFocus::scope(row_)))
          if (KeyRows::isRow(w)) rows << w;
        if (QApplication::focusWidget() != row_ && !row_->isAncestorOf(QApplication::focusWidget())) return false;
        const qsizetype at = rows.indexOf(row_);
        const qsizetype to = at + (k->key() == Qt::Key_Down ? 1 : -1);
        if (at >= 0 && to >= 0 && to < rows.size()) {
          rows.at(to)->setFocus(Qt::OtherFocusReason);
          showInView(rows.at(to));
        }
        return true;
      }
      default:
        return false;
    }
  }

  bool open() const { return isOpen_ && isOpen_(); }

 private:
  void run() {
    const bool inside = row_->isAncestorOf(QApplication::focusWidget());
    toggle_();
    // Closed from a button in its details: the keyboard stays on the row, not on a hidden button.
    if (inside && !open()) row_->setFocus(Qt::OtherFocusReason);
  }
  QWidget* row_;
  std::function<void()> toggle_;
  std::function<bool()> isOpen_;
};

bool rowOpen(const QWidget* row) {
  for (QObject* c : row->children())
    if (auto* keys = dynamic_cast<RowKeys*>(c)) return keys->open();
  return false;
}

}  // namespace

namespace KeyFocus {

void install() {
  static bool done = false;
  if (done || !qApp) return;
  done = true;
  auto* keys = new Keys;
  keys->setParent(qApp);
  qApp->installEventFilter(keys);
  QAccessible::installFactory(factory);
}

void setScope(QWidget* w) { w->setProperty(kScope, true); }

QWidget* scope(const QWidget* w) {
  QWidget* window = w->window();
  QWidget* top = window;
  for (QWidget* c : window->findChildren<QWidget*>())
    if (c->property(kScope).toBool() && c->isVisible()) top = c;
  return top;
}

QList<QWidget*> chain(QWidget* root) {
  QList<QWidget*> out;
  if (root) collect(root, root, out);
  return out;
}

bool move(QWidget* from, bool next) {
  QWidget* root = scope(from);
  const QList<QWidget*> list = chain(root);
  // A sheet without controls still keeps the keyboard from the window below.
  if (list.isEmpty()) return !root->isWindow();
  const qsizetype n = list.size();
  qsizetype at = list.indexOf(QApplication::focusWidget());
  // The focus a window gives its first control on coming forward shows nothing: the first Tab
  // starts the round there rather than passing it unseen.
  if (at >= 0 && !noted(list.at(at))) at = -1;
  const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
  QWidget* target = list.at(to);
  // Focus given again to the control that has it tells nobody: it is taken off first.
  if (target->hasFocus()) target->clearFocus();
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  showInView(target);
  return true;
}

void paintsOwnRing(QWidget* w) { w->setProperty(kOwnRing, true); }

void markRow(QWidget* row, const QString& key) { row->setProperty(kRowKey, key); }

Spot Spot::of(QWidget* control, QWidget* within) {
  Spot spot;
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  spot.kind = control->metaObject();
  spot.objectName = control->objectName();
  spot.name = control->accessibleName();
  spot.text = button ? button->text() : QString();
  for (const QWidget* w : within->findChildren<QWidget*>()) {
    if (w == control) break;
    if (spot.like(w)) ++spot.at;
    if (spot.like(w, true)) ++spot.atNamed;
  }
  spot.keyboard = KeyFocus::byKeyboard(control);
  // The row it stands in, when the page names its rows: the keyboard stays with that row.
  for (QWidget* a = control->parentWidget(); a && a != within; a = a->parentWidget())
    if (const QString key = a->property(kRowKey).toString(); !key.isEmpty()) {
      spot.row = key;
      spot.rowAt = rowControls(a).indexOf(control);
      break;
    }
  return spot;
}

QWidget* Spot::in(QWidget* page, QWidget* old) const {
  // Within its row first: the same control, else the one now in its place (the next one when it
  // went with what it did), so another row's alike control never takes it.
  if (!row.isEmpty())
    for (QWidget* r : page->findChildren<QWidget*>()) {
      if ((old && old->isAncestorOf(r)) || r->property(kRowKey).toString() != row) continue;
      const QList<QWidget*> controls = rowControls(r);
      for (QWidget* w : controls)
        if (like(w)) return w;
      if (!controls.isEmpty()) return controls.at(std::clamp<qsizetype>(rowAt, 0, controls.size() - 1));
      if (focusable(r)) return r;
      break;
    }
  // The same control saying the same, else, for a named one, the control of that name whatever
  // it says now ("Copier les infos" become "Copié").
  for (const bool byObjectName : {false, true}) {
    if (byObjectName && objectName.isEmpty()) break;
    qsizetype seen = 0;
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if ((old && old->isAncestorOf(w)) || !like(w, byObjectName)) continue;
      if (seen++ == (byObjectName ? atNamed : at)) return w;
    }
  }
  return nullptr;
}

bool Spot::like(const QWidget* w, bool byObjectName) const {
  if (w->metaObject() != kind || w->objectName() != objectName) return false;
  if (byObjectName) return true;
  const auto* b = qobject_cast<const QAbstractButton*>(w);
  return w->accessibleName() == name && (b ? b->text() : QString()) == text;
}

void restoreLater(QWidget* page, const Spot& spot, QWidget* old) {
  // The new body shows once the event loop has run (its layout shows it then): the focus follows.
  const auto restore = [page = QPointer<QWidget>(page), old = QPointer<QWidget>(old), spot](auto& self, int tries) -> void {
    if (!page) return;
    // A sheet that came up meanwhile keeps the keyboard.
    if (QWidget* top = KeyFocus::scope(page); top != page->window() && !top->isAncestorOf(page)) return;
    if (QWidget* found = spot.in(page, old)) {
      if (!found->isVisible() && tries > 0) {
        QTimer::singleShot(0, page, [self, tries] { self(self, tries - 1); });
        return;
      }
      if (found->isVisible() && focusable(found)) {
        give(found, spot.keyboard);
        showInView(found);
        return;
      }
    }
    // The control went with what it did (a put-back's button, a list emptied) or cannot take the
    // keyboard now (a button waiting for its task): the keyboard stays on the page, at its first
    // control, rather than falling back to the window's start.
    if (!spot.keyboard) return;
    // Unless a control of the page took it meanwhile (a body holding it is no control).
    if (QWidget* now = QApplication::focusWidget();
        now && focusable(now) && page->isAncestorOf(now) && !(old && old->isAncestorOf(now)))
      return;
    for (QWidget* w : chain(page)) {
      if ((old && old->isAncestorOf(w)) || !w->isVisible() || !focusable(w)) continue;
      give(w, true);
      showInView(w);
      return;
    }
    // Nothing shows yet: the new body is still on its way.
    if (tries > 0) QTimer::singleShot(0, page, [self, tries] { self(self, tries - 1); });
  };
  QTimer::singleShot(0, page, [restore] { restore(restore, 3); });
}

void keepAcross(QWidget* oldBody, QWidget* page) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !page || !oldBody->isAncestorOf(focus)) return;
  // Counted in the body: the new one makes its controls in the same order.
  restoreLater(page, Spot::of(focus, oldBody), oldBody);
}

}  // namespace KeyFocus

namespace KeyNames {

void gauge(QWidget* w, const QString& name, double value, double min, double max, const QString& text) {
  KeyFocus::install();
  const bool changed = w->property(kGauge).toBool() && w->property(kGaugeValue).toDouble() != value;
  w->setProperty(kGauge, true);
  w->setAccessibleName(name);
  w->setProperty(kGaugeValue, value);
  w->setProperty(kGaugeMin, min);
  w->setProperty(kGaugeMax, max);
  w->setProperty(kGaugeText, text);
  if (changed && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(w, value);
    QAccessible::updateAccessibility(&event);
  }
}

namespace {
void drawnRole(QWidget* w, const char* role, bool on) {
  KeyFocus::install();
  const bool changed = w->property(kRole).isValid() && w->property(kRoleOn).toBool() != on;
  w->setProperty(kRole, QString::fromLatin1(role));
  w->setProperty(kRoleOn, on);
  if (changed && QAccessible::isActive()) {
    QAccessible::State s;
    if (qstrcmp(role, "pageTab") == 0) s.selected = true;
    else s.checked = true;
    QAccessibleStateChangeEvent event(w, s);
    QAccessible::updateAccessibility(&event);
  }
}
}  // namespace

void checkBox(QWidget* w, bool on) { drawnRole(w, "checkBox", on); }

void pageTab(QWidget* w, bool shown) { drawnRole(w, "pageTab", shown); }

}  // namespace KeyNames

namespace KeyRows {

void make(QWidget* row, std::function<void()> toggle, std::function<bool()> isOpen, const QString& name) {
  KeyFocus::install();
  row->setProperty(kRow, true);
  row->setFocusPolicy(Qt::TabFocus);
  row->setAccessibleName(name);
  row->installEventFilter(new RowKeys(row, std::move(toggle), std::move(isOpen)));
}

bool isRow(const QWidget* w) { return w && w->property(kRow).toBool(); }

}  // namespace KeyRows
