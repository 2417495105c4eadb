#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/Admin.h"

namespace Platform {
QString adminPromptProgram() {
  // A fixed place: the prompt is never looked up through a changeable search path.
  for (const char* p : {"/usr/bin/pkexec", "/bin/pkexec"})
    if (QFileInfo(QString::fromLatin1(p)).isExecutable()) return QString::fromLatin1(p);
  return {};
}

bool resolverServiceRuns(const QString& runRoot) {
  // The service makes its runtime folder when it starts and it goes when it stops.
  return QFileInfo(runRoot + QStringLiteral("/systemd/resolve")).isDir();
}

bool anyDiscardingDisk(const QString& sysRoot) {
  const QDir block(sysRoot + QStringLiteral("/block"));
  for (const QString& disk : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f(block.filePath(disk) + QStringLiteral("/queue/discard_max_bytes"));
    if (f.open(QIODevice::ReadOnly) && f.read(32).trimmed().toLongLong() > 0) return true;
  }
  return false;
}
}  // namespace Platform
