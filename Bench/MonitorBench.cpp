// The live monitor on this machine.
// - BM_MonitorSample: one forced sample (memory, processor, disk, temperatures, uptime and the
//   application listing over every process) beside `ps -eo pid,rss,comm`. Counters: "seen" (the
//   processes the monitor's listing saw), "ps_seen" (those ps saw, itself left out), "vs_ps" (time ratio,
//   below 1 is faster than ps).
// - BM_IdleMonitor: the monitor and the history recorder left running at the cadence of a hidden
//   window (a sample every 15 s) for 60 s ($GLIMBO_IDLE_SECONDS to change it); the counter
//   "core_percent" is the processor time spent, in percent of one core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "Activity/History.h"
#include "Activity/SystemMonitor.h"
#include "Platform/Platform.h"

namespace {
double processSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs ps once; gives the processes it saw besides itself, or -1 when it cannot run.
int psProcesses() {
  QProcess ps;
  ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid,rss,comm")});
  if (!ps.waitForFinished(10'000) || ps.exitCode() != 0) return -1;
  const QList<QByteArray> lines = ps.readAllStandardOutput().trimmed().split('\n');
  return int(lines.size()) - 2;  // its header line and its own line
}

void ensureApplication() {
  static int argc = 1;
  static char name[] = "glimbo_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

MonitorSources benchSources() {
  MonitorSources s = MonitorSources::system();
  s.icon = nullptr;  // pixmaps need a display; they are cached after the first listing anyway
  s.windowVisible = [] { return false; };
  return s;
}

void BM_MonitorSample(benchmark::State& state) {
  ensureApplication();
  SystemMonitor monitor(benchSources());
  monitor.refresh(true);  // warm the path and name caches, as every later sample finds them
  // The time of ps, for the ratio; a few runs, the mean.
  QElapsedTimer clock;
  int psSeen = -1;
  clock.start();
  constexpr int psRuns = 10;
  for (int i = 0; i < psRuns; ++i) psSeen = psProcesses();
  const double psMs = double(clock.nsecsElapsed()) / 1e6 / psRuns;

  qint64 ours = 0;
  int iterations = 0;
  for (auto _ : state) {
    clock.restart();
    monitor.refresh(true);
    ours += clock.nsecsElapsed();
    ++iterations;
  }
  const int seen = int(Platform::processes().size());
  state.counters["seen"] = seen;
  state.counters["ps_seen"] = psSeen;
  state.counters["vs_ps"] = psMs > 0 ? double(ours) / 1e6 / iterations / psMs : 0;
  state.counters["apps"] = double(monitor.topApps().size());
}
BENCHMARK(BM_MonitorSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleMonitor(benchmark::State& state) {
  ensureApplication();
  const int seconds = qEnvironmentVariableIntValue("GLIMBO_IDLE_SECONDS") > 0
                          ? qEnvironmentVariableIntValue("GLIMBO_IDLE_SECONDS")
                          : 60;
  for (auto _ : state) {
    SystemMonitor monitor(benchSources(), true);
    History history(QString(), [] { return QDateTime::currentDateTimeUtc(); },
                    [](const QDateTime&) { return std::optional<HistorySample>(); });
    const double before = processSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = processSeconds() - before;
    state.counters["core_percent"] = used / seconds * 100.0;
    state.counters["samples"] = monitor.tick();
  }
}
BENCHMARK(BM_IdleMonitor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace
