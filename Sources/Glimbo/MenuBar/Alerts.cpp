/*
 * Turns system readings into at most four kinds of notification. A pass collects the measurements
 * and the user's switches into two plain structs, then tests the memory, disk, heat and restart
 * rules in turn. A rule that holds hands its key, its cool-down and a function building its text
 * to post(), which decides whether the notice goes out. Two things carry over from one pass to the
 * next: the count of passes in a row with memory nearly full, and the time of the last notice per
 * key. The clock and the delivery come from Env, so the rules run on whatever readings, time and
 * notifier they are given.
 */
#include "MenuBar/Alerts.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Activity/SystemMonitor.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Prefs.h"
#include "MenuBar/MenuBarLabel.h"
#include "Platform/Platform.h"

AlertReadings AlertReadings::from(const SystemMonitor& m) {
  AlertReadings r;
  r.memUsed = m.memUsed();
  r.memTotal = m.memTotal();
  // The heaviest the tray panel names too: one grouping of one process list.
  if (!m.heaviest().isEmpty()) r.topApp = std::pair{m.heaviest().constFirst().name, m.heaviest().constFirst().memory};
  r.diskFree = m.diskFree();
  r.diskTotal = m.diskTotal();
  r.thermal = m.thermal();
  r.chip = m.temps().chip;
  r.uptime = m.uptime();
  return r;
}

AlertSwitches AlertSwitches::fromPrefs() {
  const Prefs& p = Prefs::shared();
  return {p.alertMemory(), p.alertDisk(), p.alertHeat(), p.alertRestart()};
}

Alerts::Env Alerts::Env::system() {
  Env e;
  e.now = [] { return QDateTime::currentDateTimeUtc(); };
  e.notify = [](const QString& id, const QString& title, const QString& body) { Platform::notify(id, title, body); };
  return e;
}

Alerts& Alerts::shared() {
  // Created on the first call and never deleted, so its streak and cool-downs last as long as the
  // process.
  static Alerts* a = new Alerts(Env::system());
  return *a;
}

Alerts::Alerts(Env env, QObject* parent) : QObject(parent), env_(std::move(env)) {}

std::optional<QDateTime> Alerts::lastSent(const QString& key) const {
  const auto it = lastSent_.constFind(key);
  if (it == lastSent_.constEnd()) return std::nullopt;
  return *it;
}

void Alerts::check() { check(AlertReadings::from(SystemMonitor::shared()), AlertSwitches::fromPrefs()); }

void Alerts::check(const AlertReadings& r, const AlertSwitches& on) {
  // The streak counts whether or not the memory alert is on, so switching it on again finds it.
  if (MenuBarLabel::memoryRatio(r.memUsed, r.memTotal) > 0.9) ++memoryStreak_;
  else memoryStreak_ = 0;

  // Memory has to be above 90% for four checks in a row, so a short peak stays silent. With no
  // known application the notice waits, but the streak keeps growing and the next check that has a
  // name can post.
  if (on.memory && memoryStreak_ >= 4 && r.topApp) {
    post(QStringLiteral("mem"), memoryCooldown, [&] {
      return std::pair{L("Ta mémoire est presque pleine"),
                       L("%@ utilise %@. Ferme ce qui ne sert pas pour que ton Mac reste rapide.", r.topApp->first,
                         Fmt::bytes(r.topApp->second, true))};
    });
  }

  if (on.disk && double(r.diskFree) / double(std::max<qint64>(r.diskTotal, 1)) < 0.1) {
    post(QStringLiteral("disk"), diskCooldown, [&] {
      return std::pair{L("Ton disque est presque plein"),
                       L("Il reste %@. Ouvre Glimbo pour faire de la place.", Fmt::bytes(r.diskFree))};
    });
  }

  if (on.heat && (r.thermal == ThermalState::serious || r.thermal == ThermalState::critical)) {
    post(QStringLiteral("heat"), heatCooldown, [&] {
      const bool chip = r.chip && std::isfinite(*r.chip);
      return std::pair{
          L("Ton Mac chauffe"),
          chip ? L("La puce est à %@ °C et macOS la ralentit. Ferme les apps gourmandes ou pose le Mac sur une surface dure.",
                   MenuBarLabel::rounded(*r.chip))
               : L("macOS ralentit la puce pour la refroidir. Ferme les apps gourmandes ou pose le Mac sur une surface dure.")};
    });
  }

  if (std::isfinite(r.uptime)) {
    // Whole days elapsed, never rounded up: 6.9 days gives 6 and stays silent, 604,800 seconds
    // gives 7 and posts.
    const qint64 days = MenuBarLabel::rounded(std::trunc(r.uptime / 86'400.0));
    if (on.restart && days >= 7) {
      post(QStringLiteral("restart"), restartCooldown, [&] {
        return std::pair{L("Pense à redémarrer"),
                         L("Ton Mac tourne depuis %@ jours. Un redémarrage vide la mémoire et le rend plus rapide.", days)};
      });
    }
  }
}

void Alerts::post(const QString& key, qint64 cooldown, const std::function<std::pair<QString, QString>()>& content) {
  const QDateTime now = env_.now ? env_.now() : QDateTime::currentDateTimeUtc();
  // The cool-down is in seconds and msecsTo() in milliseconds. With 3,600, a notice sent 59
  // minutes ago blocks this one, and one sent exactly an hour ago does not.
  if (const auto it = lastSent_.constFind(key); it != lastSent_.constEnd() && it->msecsTo(now) < cooldown * 1000) return;
  // The cool-down starts even when the notice is not shown: a refused or failed delivery is not retried.
  lastSent_.insert(key, now);
  // The text is built only past the cool-down check, so a blocked notice costs no translation or
  // formatting.
  const auto [title, body] = content();
  if (env_.notify) env_.notify(QStringLiteral("glimbo.") + key, title, body);
}
