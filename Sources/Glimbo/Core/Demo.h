#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <optional>

// Demonstration mode: set only by the demonstration screenshot run, never cleared.
namespace Demo {
inline std::atomic<bool> active{false};
// Sample texts and file names in English instead of French.
inline std::atomic<bool> english{false};
inline std::atomic<qint64> freedTotal{23'400'000'000};
// The health score the demonstration shows, whatever the measures say.
inline std::atomic<int> score{58};

// The laptop's own name and battery, the same on every screen that shows them.
inline QString machineName() { return QStringLiteral("lison-XPS-13-9350"); }
inline constexpr int batteryCharge = 78;  // percent
inline constexpr bool batteryCharging = false;
// Its processor's cores: the activity's rows are shares of one of them, its load a share of all.
inline constexpr int cores = 8;

// One machine state shown by the live monitor instead of its measures.
struct Monitor {
  struct Temps {
    std::optional<double> chip, chipMax, battery, ssd;  // degrees C
  };
  struct App {
    QString name;
    double megabytes = 0;
    QStringList altNames;  // other bundle names it may be installed under
  };
  qint64 memUsed = 0;
  qint64 memTotal = 0;
  qint64 swapUsed = 0;
  double cpu = 0;  // fraction of all processors
  qint64 diskFree = 0;
  qint64 diskTotal = 0;
  double uptime = 0;  // seconds
  Temps temps;
  QList<App> apps;  // heaviest first
};

namespace detail {
// Memory sizes are given in fractional gibibytes, truncated to whole bytes.
inline qint64 gib(double g) { return qint64(g * 1'073'741'824.0); }
}  // namespace detail

// The busy laptop before the optimisation.
inline const Monitor& before() {
  static const Monitor m{detail::gib(13.7),
                         detail::gib(16),
                         detail::gib(6.2),
                         0.34,
                         96'000'000'000,
                         494'380'000'000,
                         191'820,
                         {52, 58, 31, 38},
                         {{QStringLiteral("Google Chrome"), 3174.4, {}},
                          {QStringLiteral("DaVinci Resolve"), 2457.6, {}},
                          {QStringLiteral("Slack"), 1228.8, {}},
                          {QStringLiteral("Spotify"), 890, {}},
                          {QStringLiteral("Zoom"), 760, {QStringLiteral("KivoMeet")}},
                          {QStringLiteral("Obsidian"), 640, {}},
                          {QStringLiteral("Dropbox"), 310, {}},
                          {QStringLiteral("Thunderbird"), 280, {}}}};
  return m;
}

// The same laptop after it: two heavy applications closed, no swap, more room, cooler.
inline const Monitor& after() {
  static const Monitor m{detail::gib(8.1),
                         detail::gib(16),
                         0,
                         0.12,
                         111'500'000'000,
                         494'380'000'000,
                         192'660,
                         {44, 49, 30, 35},
                         {{QStringLiteral("Google Chrome"), 1945.6, {}},
                          {QStringLiteral("Slack"), 820, {}},
                          {QStringLiteral("Spotify"), 610, {}},
                          {QStringLiteral("Obsidian"), 480, {}},
                          {QStringLiteral("Dropbox"), 290, {}},
                          {QStringLiteral("Thunderbird"), 260, {}}}};
  return m;
}
}  // namespace Demo

// Screenshot mode: true only while a screenshot run renders its screens.
namespace Snapshot {
inline std::atomic<bool> active{false};
}  // namespace Snapshot
