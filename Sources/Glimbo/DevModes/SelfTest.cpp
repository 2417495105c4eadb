/*
 * Drives the self-test from one sample folder with its own journal: run() makes the folder, hands
 * a shared Run to four groups of checks, then cleans up and prints the totals. The groups go in a
 * fixed order on the same files, so a later one finds what an earlier one left. Facts about the
 * user's own state (journal content, missing Trash folders, language) are taken before the first
 * group and compared or put back after the last.
 */
#include "DevModes/SelfTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "Core/Disk.h"
#include "Platform/Platform.h"

namespace SelfTest {

void Report::check(const QString& label, bool ok) {
  if (ok) {
    ++passed_;
    out_ << "OK   " << label << '\n';
  } else {
    ++failed_;
    out_ << QStringLiteral("ÉCHEC ") << label << '\n';
  }
  // Flushed line by line, so that the results so far are already out if a later check hangs or
  // crashes.
  out_.flush();
}

void Report::skip(const QString& label, const QString& reason) {
  skipped_ << label;
  out_ << QStringLiteral("IGNORÉ ") << label << QStringLiteral(" (") << reason << QStringLiteral(")") << '\n';
  out_.flush();
}

void Report::summary() {
  out_ << '\n' << passed_ << QStringLiteral(" réussis, ") << failed_ << QStringLiteral(" échoués");
  if (!skipped_.isEmpty()) out_ << QStringLiteral(", ") << skipped_.size() << QStringLiteral(" ignorés");
  out_ << '\n';
  out_.flush();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::optional<QByteArray> readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

bool removeFolder(const QString& path) {
  Disk::remove(path);
  return !Platform::existsNoFollow(path);
}

namespace {
// The Trash folders of the home: moving the sample files there creates them when they were not
// there yet; those the run created are taken away again when they are empty.
QStringList trashFolders() {
  const QList<Platform::TrashFolder> all = Platform::trashFolders();
  if (all.isEmpty() || all.first().files.isEmpty()) return {};
  const Platform::TrashFolder& t = all.first();
  // The parent folder goes last: run() removes in this order, and a parent is empty only once its
  // subfolders are gone.
  QStringList out{t.files};
  if (!t.info.isEmpty()) out << t.info;
  out << QFileInfo(t.files).path();
  return out;
}
}  // namespace

int run(QTextStream& out, const QString& home, const QString& realJournal) {
  Report report(out);
  const QString dir = home + QStringLiteral("/Glimbo-autotest-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toUpper();
  QDir().mkpath(dir);
  // A journal that does not exist reads as nullopt, and nullopt equals nullopt, so a user without
  // one passes if the run creates none.
  const std::optional<QByteArray> before = readFile(realJournal);
  QStringList absentTrash;
  for (const QString& f : trashFolders())
    if (!Platform::existsNoFollow(f)) absentTrash << f;

  const bool english = I18n::english;
  {
    Run r(report, dir);
    // journalChecks() moves this file to the Trash under this exact name and size.
    writeFile(r.path(QStringLiteral("temoin.txt")), QByteArray(50'000, char(7)));
    journalChecks(r);
    measureChecks(r);
    toolChecks(r);
    quitChecks(r);
  }
  // Whatever a check did, the user's language is the one chosen.
  I18n::english = english;

  // The block above has ended, so the Run and its journal are gone before their folder is.
  removeFolder(dir);
  report.check(QStringLiteral("ménage fait"), !Platform::existsNoFollow(dir));
  report.check(QStringLiteral("vrai journal intact"), readFile(realJournal) == before);
  for (const QString& f : absentTrash) Platform::removeEmptyFolder(f);

  report.summary();
  return report.failed();
}

int run() {
  QTextStream out(stdout);
  return run(out, Disk::home(), Platform::dataFolder() + QStringLiteral("/journal.json"));
}

}  // namespace SelfTest
