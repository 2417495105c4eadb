// After a run: undo, make permanent, restart.
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/Journal.h"
#include "Core/PutBack.h"
#include "Core/Stats.h"
#include "Health/Boost.h"

bool Boost::intact(const Range& r) {
  if (!Platform::isInTrash(r.moved.inTrash) || !r.copie) return false;
  const std::optional<Platform::FileFacts> now = Platform::facts(r.moved.inTrash, false);
  return now && now->identity == r.copie->identity && now->size == r.copie->size &&
         now->modified == r.copie->modified && Platform::birthTime(r.moved.inTrash) == r.nee;
}

bool Boost::annuler() {
  if (occupe_) return false;
  // Taken and cleared in one step: a second call finds nothing to put back.
  const QList<Range> copie = std::exchange(deplaces_, {});
  const QList<BackgroundAgent> agents = std::exchange(coupes_, {});
  // What the run removed for good stays gone: the outcome says so beside what came back.
  const qint64 definitif = libere_;
  occupe_ = true;
  annulable_ = false;
  Q_EMIT changed();
  QList<Moved> moves;
  for (const Range& r : copie) moves.append(r.moved);
  PutBack::Options checked;
  // Only a copy that is still the one the run made goes back (never a newer item that took its
  // name in the Trash); putting back never replaces what is at the former place.
  checked.allowed = [copie](const Moved& m) {
    const auto r = std::find_if(copie.begin(), copie.end(), [&m](const Range& x) { return x.moved == m; });
    return r != copie.end() && intact(*r);
  };
  Journal& journal = env_.journal ? *env_.journal : Journal::shared();
  PutBack::run(
      this, journal, moves,
      [this, agents, definitif](const PutBack::Outcome& o) {
        if (env_.startup)
          for (const BackgroundAgent& a : agents) {
            const QList<BackgroundAgent>& now = env_.startup->agents();
            const auto it = std::find_if(now.begin(), now.end(), [&a](const BackgroundAgent& b) { return b.id == a.id; });
            if (it != now.end() && !it->enabled) env_.startup->toggle(*it);
          }
        occupe_ = false;
        analyser();
        retour_ = Retour{int(o.back.size()), int(o.left.size()), definitif};
        Q_EMIT changed();
      },
      checked);
  return true;
}

namespace {
struct Purge {
  qint64 freed = 0;
  QList<int> kept;  // indexes of copies still in the Trash that could not be removed
  QList<qint64> keptSizes;
  QStringList removed;  // Trash copies removed for good
};
}  // namespace

bool Boost::viderCeQueJaiRange() {
  if (occupe_) return false;
  const QList<Range> copie = std::exchange(deplaces_, {});
  occupe_ = true;
  Q_EMIT changed();
  Background::run(
      this,
      [copie] {
        Purge p;
        for (int i = 0; i < copie.size(); ++i) {
          const Range& r = copie.at(i);
          if (!intact(r)) continue;  // gone, or another item now holds that name in the Trash
          const qint64 size = Disk::size(r.moved.inTrash);
          const QString record = Platform::trashInfoRecord(r.moved.inTrash);
          if (Platform::removeSeen(r.moved.inTrash, r.copie->identity)) {
            p.freed += size;
            p.removed << r.moved.inTrash;
            if (!record.isEmpty()) QFile::remove(record);
          } else if (intact(r)) {
            p.kept.append(i);
            p.keptSizes.append(size);
          }
        }
        return p;
      },
      [this, copie](const Purge& p) {
        // Only what was removed counts as freed; a copy that could not be removed stays undoable.
        Stats::addFreed(p.freed);
        qint64 left = 0;
        for (int i = 0; i < p.kept.size(); ++i) {
          deplaces_.append(copie.at(p.kept.at(i)));
          left += p.keptSizes.at(i);
        }
        enCorbeille_ = left;
        libere_ += p.freed;
        Q_EMIT changed();
        // The Trash lost those copies: the screens listing it (the cleaning screen's Trash) follow.
        if (!p.removed.isEmpty()) Changes::announce(Changes::trash, this, p.removed);
        env_.after(this, 500, [this] {
          if (env_.monitor) env_.monitor->wake();
          env_.after(this, 300, [this] {
            apres_ = mesure();
            annulable_ = !deplaces_.isEmpty() || !coupes_.isEmpty();
            occupe_ = false;
            Q_EMIT changed();
          });
        });
      });
  return true;
}

void Boost::redemarrer(QWidget* hote) {
  if (!env_.confirmRestart) return;
  QPointer<QWidget> where(hote);
  env_.confirmRestart(hote, [restart = env_.restart, where](bool yes) {
    if (yes && restart) restart(where);
  });
}
