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
#include "Kit/FondRose.h"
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
