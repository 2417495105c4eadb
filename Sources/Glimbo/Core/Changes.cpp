#include "Core/Changes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {
const QObject* working = nullptr;  // main thread only

bool onMainThread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}
}  // namespace

Changes& Changes::shared() {
  static Changes* c = [] {
    auto* made = new Changes;
    if (auto* app = QCoreApplication::instance(); app && !onMainThread()) made->moveToThread(app->thread());
    return made;
  }();
  return *c;
}

void Changes::announce(Kinds kinds, const QObject* source, const QStringList& paths) {
  if (!kinds) return;
  Changes& c = shared();
  // Queued even from the main thread: the announcer finishes publishing before anyone reloads.
  const QPointer<const QObject> from(source);
  const bool hadSource = source != nullptr;
  QMetaObject::invokeMethod(
      &c,
      [&c, kinds, from, hadSource, paths] {
        // A source gone meanwhile is nobody's: every model takes the change.
        Q_EMIT c.changed(kinds, hadSource ? from.data() : nullptr, paths);
      },
      Qt::QueuedConnection);
}

const QObject* Changes::current() { return onMainThread() ? working : nullptr; }

Changes::Source::Source(const QObject* source) : previous_(working) {
  if (onMainThread()) working = source;
}

Changes::Source::~Source() {
  if (onMainThread()) working = previous_;
}
