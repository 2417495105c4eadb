/*
 * Turns the argument list into a single mode by fixed precedence: missing translations, then the
 * self-test, the demo snapshot and the plain snapshot. The mode is parsed on the first request and
 * kept in one slot. Setting a mode for tests fills that same slot, so the arguments are then not
 * read.
 */
#include "Core/LaunchMode.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

namespace {
const QString kSnapshot = QStringLiteral("--snapshot");
const QString kSnapshotDemo = QStringLiteral("--snapshot-demo");

std::optional<QString> folderAfter(const QStringList& args, const QString& flag) {
  const qsizetype i = args.indexOf(flag);
  if (i < 0 || i + 1 >= args.size()) return std::nullopt;
  const QString next = args.at(i + 1);
  // Another option is not taken for a folder: `--snapshot --lang en` gives nothing here, and parse
  // leaves the mode Normal.
  if (next.startsWith(u'-')) return std::nullopt;
  return QDir::cleanPath(QDir::current().absoluteFilePath(next));
}

std::optional<LaunchMode>& currentSlot() {
  static std::optional<LaunchMode> m;
  return m;
}
}  // namespace

LaunchMode LaunchMode::parse(const QStringList& args) {
  LaunchMode m;
  if (args.contains(QStringLiteral("--missing-translations"))) {
    m.kind = MissingTranslations;
  } else if (args.contains(QStringLiteral("--selftest"))) {
    m.kind = Selftest;
  } else if (auto demo = folderAfter(args, kSnapshotDemo)) {
    m.kind = SnapshotDemo;
    m.folder = *demo;
    const qsizetype l = args.indexOf(QStringLiteral("--lang"));
    // The bound check covers a trailing `--lang`; any value but exactly `en` leaves this false.
    m.english = l >= 0 && l + 1 < args.size() && args.at(l + 1) == QLatin1String("en");
  } else if (auto snap = folderAfter(args, kSnapshot)) {
    m.kind = Snapshot;
    m.folder = *snap;
  }
  return m;
}

bool LaunchMode::asksForSnapshot(const QStringList& args) {
  return args.contains(kSnapshot) || args.contains(kSnapshotDemo);
}

const LaunchMode& LaunchMode::current() {
  auto& slot = currentSlot();
  if (!slot) slot = parse(QCoreApplication::arguments());
  return *slot;
}

void LaunchMode::setCurrentForTesting(const LaunchMode& m) { currentSlot() = m; }
