// What a process tells of its sandbox: its control group, its root's ".flatpak-info" and its
// environment ("/proc/<pid>/environ", NUL-separated).
#include "FuzzSupport.hh"
#include "Platform/Applications.h"
#include "Platform/Platform.h"
#include "Platform/Processes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 3);
  const QString proc = fuzz::folder(QStringLiteral("proc"));
  fuzz::write(proc + QStringLiteral("/42/cgroup"), p[0]);
  fuzz::write(proc + QStringLiteral("/42/root/.flatpak-info"), p[1]);
  fuzz::write(proc + QStringLiteral("/42/environ"), p[2]);
  // The id names a folder of the installation: never a path of its own.
  if (const auto id = Platform::flatpakApplication(42, proc); id && (id->isEmpty() || id->contains(u'/'))) std::abort();
  (void)Platform::processApp(42, proc);
  (void)Platform::parseFlatpakInfo(QString::fromUtf8(p[1]));
  return 0;
}
