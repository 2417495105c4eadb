// The kernel's text files: memory and processor counters, a process's arguments, a battery's entry.
#include "FuzzSupport.hh"
#include "Platform/Platform.h"

// Lays out fake process and power-supply folders from six pieces of the input, then runs the
// readers on them in place of the real system files. A reader may return nothing, but memory
// figures that do come back must not be negative.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 6);
  const QString proc = fuzz::folder(QStringLiteral("proc"));
  fuzz::write(proc + QStringLiteral("/meminfo"), p[0]);
  fuzz::write(proc + QStringLiteral("/stat"), p[1]);
  fuzz::write(proc + QStringLiteral("/42/cmdline"), p[2]);
  if (const auto m = Platform::memory(proc); m && (m->used < 0 || m->swapUsed < 0)) std::abort();
  (void)Platform::processorTicks(proc);
  (void)Platform::processArguments(42, proc);
  const QString sys = fuzz::folder(QStringLiteral("sys"));
  const QString bat = sys + QStringLiteral("/class/power_supply/BAT0/");
  fuzz::write(bat + QStringLiteral("type"), "Battery\n");
  fuzz::write(bat + QStringLiteral("charge_full_design"), p[3]);
  fuzz::write(bat + QStringLiteral("charge_now"), p[4]);
  fuzz::write(bat + QStringLiteral("charge_full"), p[5]);
  // The temperature reuses the bytes of the current charge, so six pieces fill seven files.
  fuzz::write(bat + QStringLiteral("temp"), p[4]);
  (void)Platform::battery(sys);
  return 0;
}
