#pragma once
// The built-in self-test (`glimbo --selftest`): real operations of every part, fed sample files in
// a temporary folder under the home, one printed line per check and a summary.
#include <QFutureWatcher>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtConcurrent>
#include <functional>
#include <optional>

#include "Core/I18n.h"
#include "Core/Journal.h"

namespace SelfTest {

// The counts and lines of one run. `check` is the only writer of both.
class Report {
 public:
  explicit Report(QTextStream& out) : out_(out) {}
  // "OK   " or "ÉCHEC " followed by the label; a failure never stops the run.
  void check(const QString& label, bool ok);
  // A check whose subject this machine does not have (no sensor, no source tree): "IGNORÉ " with
  // the label and why, counted apart, so that it never fails and is never taken for a pass.
  void skip(const QString& label, const QString& reason);
  // An empty line, then "<passed> réussis, <failed> échoués", and ", <skipped> ignorés" when a
  // check was skipped.
  void summary();
  int passed() const { return passed_; }
  int failed() const { return failed_; }
  const QStringList& skipped() const { return skipped_; }

 private:
  QTextStream& out_;
  int passed_ = 0;
  int failed_ = 0;
  QStringList skipped_;
};

// What the checks of one run share: the report, the temporary folder and its own journal, which
// saves only to that folder (the user's journal is never written).
struct Run {
  Run(Report& out, const QString& folder) : report(out), dir(folder), journal(folder + QStringLiteral("/journal.json")) {}
  Report& report;
  QString dir;
  Journal journal;
  QString path(const QString& name) const { return dir + u'/' + name; }
};

// French texts for one scope, whatever language the user chose; the choice comes back after.
// Checks that compare French texts run inside one.
class FrenchTexts {
 public:
  FrenchTexts() : saved_(I18n::english.exchange(false)) {}
  ~FrenchTexts() { I18n::english = saved_; }
  FrenchTexts(const FrenchTexts&) = delete;
  FrenchTexts& operator=(const FrenchTexts&) = delete;

 private:
  bool saved_;
};

// Runs every check on standard output in the user's home; returns the number of failed checks.
int run();
// The same, printing to `out`, with the temporary folder made in `home` and `realJournal` the
// journal file that must come out of the run unchanged.
int run(QTextStream& out, const QString& home, const QString& realJournal);

// The groups, in the order they run.
void journalChecks(Run& run);   // journal, Trash and undo, duplicates
void measureChecks(Run& run);   // live measures, translations, mascot, update settings
void toolChecks(Run& run);      // tools' outputs, history, Trash emptying
void quitChecks(Run& run);      // quitting before uninstalling, AI tools, maintenance

// The chip temperature's line; skipped where this machine has no chip sensor at all.
void checkChip(Report& report, bool chipSensor, std::optional<double> chip);
// The translation audit's lines; those that need the sources are skipped where the program has no
// source tree beside it, the table's own form is checked in any case.
void checkAudit(Report& report, const I18n::AuditResult& audit);

// Writes a file whole (its folder made first); false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);
// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> readFile(const QString& path);
// Removes the temporary folder with everything in it, never through a symbolic link (the folder
// holds one on purpose); true when nothing is left at the path.
bool removeFolder(const QString& path);

// Runs `work` on the thread pool and turns the event loop until it is done, so that a check that
// waits (or blocks in a helper that sleeps) never blocks the main thread.
template <typename T>
T offMainThread(std::function<T()> work) {
  QFutureWatcher<T> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::run(std::move(work)));
  if (!watcher.isFinished()) loop.exec();
  return watcher.result();
}

}  // namespace SelfTest
