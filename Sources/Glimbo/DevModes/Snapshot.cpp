#include "DevModes/Snapshot.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>

#include "Activity/SystemMonitor.h"
#include "Health/Boost.h"
#include "Health/BoostView.h"
#include "Kit/Divider.h"
#include "Kit/FondRose.h"
#include "Kit/MaybeScroll.h"
#include "Kit/Theme.h"
#include "MacInfo/MacInfo.h"

namespace Snapshot {

Hooks& hooks() {
  static Hooks h;
  return h;
}

int screenHeight(Section section) {
  switch (section) {
    case Section::dashboard: return 1640;
    case Section::activity: return 1880;
    case Section::cleanup: return 900;
    case Section::apps: return 900;
    case Section::updates: return 1000;
    case Section::startup: return 1480;
    case Section::files: return 1100;
    case Section::privacy: return 1950;
    case Section::journal: return 900;
    case Section::about: return 1180;
    case Section::carte:
    case Section::activite: break;
  }
  return 900;
}

namespace {

// Lets the view lay itself out and take in what its first show posted (layouts, deferred
// builds), without waiting for anything slower.
void settle() {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (clock.elapsed() < 40);
}

// Whether the layout, or one nested in it, places the widget.
bool places(QLayout* layout, QWidget* w) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w || (item->layout() && places(item->layout(), w))) return true;
  }
  return false;
}

// The widgets a container lays out, shown, from the top down.
QList<QWidget*> stacked(QWidget* container) {
  QList<QWidget*> out;
  if (!container->layout()) return out;
  for (QWidget* c : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (c->isVisibleTo(container) && places(container->layout(), c)) out << c;
  std::stable_sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  return out;
}

// Leaves a widget out of the picture where it stands: its room stays, so nothing else moves
// (a page laid out again shorter would spread what is left over the room).
void leaveOut(QWidget* w) {
  QSizePolicy policy = w->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  w->setSizePolicy(policy);
  w->hide();
}

// Whether the widgets, from the top down, stand one under the other (a column of rows) rather
// than side by side (one row).
bool oneUnderAnother(const QList<QWidget*>& widgets) {
  for (qsizetype i = 1; i < widgets.size(); ++i)
    if (widgets[i]->y() < widgets[i - 1]->y() + widgets[i - 1]->height()) return false;
  return !widgets.isEmpty();
}

// Leaves out what a picture's bottom edge, `edge` points down `container`, would cut: a row
// below it or through it goes; a column of rows through it keeps the rows above the edge, and
// goes whole when nothing or only its heading would be left; no rule is left hanging under
// the last row.
void cutAtWholeRows(QWidget* container, int edge) {
  const QList<QWidget*> rows = stacked(container);
  for (QWidget* c : rows) {
    if (c->y() + c->height() <= edge) continue;
    const QList<QWidget*> inner = stacked(c);
    if (c->y() >= edge || !oneUnderAnother(inner)) {
      leaveOut(c);
      continue;
    }
    cutAtWholeRows(c, edge - c->y());
    const qsizetype kept = stacked(c).size();
    if (kept == 0 || (inner.size() >= 2 && kept == 1)) leaveOut(c);
  }
  const QList<QWidget*> left = stacked(container);
  if (left.size() < rows.size() && !left.isEmpty() && qobject_cast<Divider*>(left.last())) leaveOut(left.last());
}

// A picture is one screenful and never shows part of a row: each page cut by the picture's
// bottom edge ends on its last whole row.
void wholeRowsOnly(QWidget* view) {
  for (MaybeScroll* page : view->findChildren<MaybeScroll*>()) {
    if (!page->isVisibleTo(view) || page->scrollArea()) continue;
    QWidget* content = page->content();
    const int bottom = qMin(page->mapTo(view, QPoint(0, page->height())).y(), view->height());
    const int edge = bottom - content->mapTo(view, QPoint(0, 0)).y();
    if (content->height() > edge) cutAtWholeRows(content, edge);
  }
}

QWidget* emptyView() {
  auto* w = new QWidget;
  w->setAttribute(Qt::WA_DontShowOnScreen);
  return w;
}

}  // namespace

Output::Output(QString folder) : folder_(std::move(folder)) {}

bool Output::save(QWidget* view, const QString& name) {
  std::unique_ptr<QWidget> owned(view);
  if (watcher_ && !watcher_(name)) return true;
  const QString file = QDir(folder_).filePath(name + QStringLiteral(".png"));
  if (!view) {
    fail(name + QStringLiteral(": nothing to render"));
    return false;
  }
  // A view without a size of its own takes the size it asks for.
  view->setAttribute(Qt::WA_DontShowOnScreen);
  // Laid out before its window exists: the least size a layout sets on a window already made
  // goes to the platform as a size hint, which the offscreen platform refuses with a warning.
  if (view->layout()) view->layout()->activate();
  if (!view->testAttribute(Qt::WA_Resized)) view->adjustSize();
  view->show();
  settle();
  if (!view->testAttribute(Qt::WA_Resized)) view->adjustSize();
  wholeRowsOnly(view);
  settle();
  const QSize size = view->size();
  if (size.isEmpty()) {
    fail(name + QStringLiteral(": empty view"));
    return false;
  }
  // Opaque, on the program's own background, at twice the points in each direction.
  QImage image(size * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  image.fill(Palette::bg);
  {
    QPainter p(&image);
    view->render(&p);
  }
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", 80)) {
    fail(name + QStringLiteral(": the picture could not be encoded"));
    return false;
  }
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(png) != png.size() || !out.flush()) {
    fail(file + QStringLiteral(": ") + out.errorString());
    return false;
  }
  return true;
}

QWidget* Output::screen(Section section, std::optional<int> height) const {
  QWidget* w = hooks().content ? hooks().content(section) : emptyView();
  w->resize(1040, height.value_or(screenHeight(section)));
  return w;
}

void Output::fenetre(Section section, const QString& name) {
  QWidget* w = hooks().content ? hooks().content(section) : emptyView();
  w->resize(1200, 780);
  save(w, QStringLiteral("site-") + name);
}

void Output::boost(const QString& name) {
  const Models m = hooks().models ? hooks().models() : Models{};
  if (!m.boost) return;
  auto* w = new BoostView(*m.boost, SystemMonitor::shared(), BilanModeles{m.cleaner, m.files, m.startup, m.updates});
  Theme::applyDark(w);
  // On the window's own background, as the program shows it: the level's night picture melts
  // into it, and would stand as a dark square on any other.
  auto* frame = new FondRose;
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(w);
  frame->resize(1040, 700);
  save(frame, name);
}

MacInfo masked(const MacInfo& info) {
  // A hardware address identifies the machine as its serial does; the screen keeps the serial
  // hidden until asked, and a picture cannot be asked.
  static const QRegularExpression address(QStringLiteral("\\b([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\\b"));
  MacInfo out = info;
  for (QList<MacInfo::Row>* rows : {&out.displays, &out.bluetooth, &out.network, &out.security})
    for (MacInfo::Row& r : *rows)
      r.value.replace(address, QString(17, QChar(0x2022)));
  return out;
}

}  // namespace Snapshot
