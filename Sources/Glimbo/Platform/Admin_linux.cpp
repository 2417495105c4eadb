/*
 * Finds the administrator prompt, interprets how its command ended, and decides from ownership and
 * modes whether a helper may run as root. Two further probes read the system's state from folders
 * under a root the caller can replace. Nothing is cached, so each answer holds only for the moment
 * of the call.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/Admin.h"
#include "Platform/PathBytes.h"
#include "Platform/Programs.h"

#ifndef GLIMBO_HELPER_PATH
#error "GLIMBO_HELPER_PATH: the administrator helper's installed path, set by the build"
#endif

namespace Platform {
QString adminPromptProgram() {
  // A fixed place: the prompt is never looked up through a changeable search path.
  for (const char* p : {"/usr/bin/pkexec", "/bin/pkexec"})
    if (QFileInfo(QString::fromLatin1(p)).isExecutable()) return QString::fromLatin1(p);
  return {};
}

AdminOutcome adminOutcome(const RunResult& r) {
  constexpr int promptDismissed = 126;
  // Tested first, because the exit code means nothing unless the command ran to its end.
  if (!r.started || r.timedOut) return AdminOutcome::failed;
  if (r.exitCode == 0) return AdminOutcome::done;
  return r.exitCode == promptDismissed ? AdminOutcome::cancelled : AdminOutcome::failed;
}

QString maintenanceHelperPath() { return QStringLiteral(GLIMBO_HELPER_PATH); }

bool trustedHelper(const QString& path, const LstatFn& lstat) {
  // Comparing with the cleaned path refuses "..", doubled slashes and a trailing slash.
  if (!lstat || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || path == QLatin1String("/")) return false;
  const auto rootAlone = [](const struct stat& st) { return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; };
  const std::optional<struct stat> file = lstat(path);
  // Mode 0755 passes; 0775 fails on the group's write bit.
  if (!file || !S_ISREG(file->st_mode) || !rootAlone(*file) || file->st_gid != 0 || (file->st_mode & S_IXUSR) == 0)
    return false;
  // For /usr/lib/x this checks /usr/lib, /usr, then "/", whose test ends the loop.
  for (QString folder = QFileInfo(path).path();; folder = QFileInfo(folder).path()) {
    const std::optional<struct stat> st = lstat(folder);
    if (!st || !S_ISDIR(st->st_mode) || !rootAlone(*st)) return false;
    if (folder == QLatin1String("/")) return true;
  }
}

bool trustedHelper(const QString& path) {
  return trustedHelper(path, [](const QString& p) -> std::optional<struct stat> {
    struct stat st;
    // Unlike stat, lstat describes a link itself, so the type checks above refuse it.
    if (::lstat(encodePath(p).constData(), &st) != 0) return std::nullopt;
    return st;
  });
}

bool resolverServiceRuns(const QString& runRoot) {
  // The service makes its runtime folder when it starts and it goes when it stops.
  return QFileInfo(runRoot + QStringLiteral("/systemd/resolve")).isDir();
}

bool anyDiscardingDisk(const QString& sysRoot) {
  const QDir block(sysRoot + QStringLiteral("/block"));
  for (const QString& disk : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(block.filePath(disk) + QStringLiteral("/queue/discard_max_bytes"));
    // Text that is not a number converts to 0 and counts as no discard support.
    if (f.open(QIODevice::ReadOnly) && f.read(32).trimmed().toLongLong() > 0) return true;
  }
  return false;
}
}  // namespace Platform
