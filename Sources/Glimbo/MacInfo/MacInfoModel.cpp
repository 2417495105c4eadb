/*
 * Holds the description of the machine shown on screen and emits changed() after each step that
 * alters what can be seen. Slow work, the reading and the firewall switch, goes through
 * Background::run on copies of the source functions, and its result is stored by a second function
 * that may touch the members. The flags loading_ and firewallBusy_ keep a second run of the same
 * kind from starting. The system is reached through Sources, whose default set is chosen by
 * whether the reporter program is present. The plain-text report is built from the stored
 * description alone.
 */
#include "MacInfo/MacInfoModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "Core/Background.h"
#include "Core/Clock.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Shell.h"
#include "MacInfo/MacInfoReader.h"
#include "Platform/Platform.h"

namespace {
const QString kSocketFilter = QStringLiteral("/usr/libexec/ApplicationFirewall/socketfilterfw");
}

// The reporter's presence settles which firewall functions are used, the same test by which read()
// picks its reader, so the switch and the security row speak of the same firewall.
MacInfoModel::Sources MacInfoModel::Sources::system() {
  Sources s;
  s.read = &MacInfoModel::read;
  s.screens = &MacInfoModel::screens;
  s.now = [] { return Clock::nowUtc(); };
  if (MacInfoRead::hasReporter()) {
    s.firewallSwitchable = [] { return true; };
    s.switchFirewallOn = [] {
      const auto r = Shell::appleScript(QStringLiteral("do shell script \"") + kSocketFilter +
                                        QStringLiteral(" --setglobalstate on\" with administrator privileges"));
      // Past this line the switch did not go through, and the settings page is opened whether the
      // prompt was cancelled or the command failed.
      if (!r.error) return Platform::AdminOutcome::done;
      Platform::openUrl(QStringLiteral("x-apple.systempreferences:com.apple.Network-Settings.extension?Firewall"));
      // The script's error number for a prompt the user cancelled.
      return r.error->contains(QLatin1String("-128")) ? Platform::AdminOutcome::cancelled : Platform::AdminOutcome::failed;
    };
    s.firewallOn = []() -> std::optional<bool> {
      // The answer here is always true or false, never empty: output without the word "enabled"
      // counts as off.
      const auto r = Platform::run(kSocketFilter, {QStringLiteral("--getglobalstate")}, MacInfoRead::programTimeoutMs);
      return QString::fromUtf8(r.out).contains(QLatin1String("enabled"));
    };
  } else {
    s.firewallSwitchable = [] { return Platform::canEnableFirewall(); };
    s.switchFirewallOn = [] { return Platform::switchFirewallOn(); };
    s.firewallOn = []() -> std::optional<bool> {
      const Platform::FirewallFacts f = Platform::firewall();
      // With no firewall tool there is no state to report; the empty value makes enableFirewall
      // leave the security rows alone and judge by the outcome only.
      if (f.tool == Platform::FirewallFacts::Tool::none) return std::nullopt;
      return f.active;
    };
  }
  s.copy = [](const QString& text) {
    if (QClipboard* c = QGuiApplication::clipboard()) {
      c->clear();
      c->setText(text);
    }
  };
  return s;
}

MacInfoModel::MacInfoModel() : MacInfoModel(Sources::system()) {}
MacInfoModel::MacInfoModel(Sources sources) : src_(std::move(sources)) {}

bool MacInfoModel::canEnableFirewall() const { return src_.firewallSwitchable && src_.firewallSwitchable(); }

void MacInfoModel::setShowSerial(bool on) {
  if (showSerial_ == on) return;
  showSerial_ = on;
  Q_EMIT changed();
}

// Clearing the read time is what marks the description as placed from outside: load() returns
// early for a description without one.
void MacInfoModel::setInfo(const std::optional<MacInfo>& info) {
  info_ = info;
  loadedAt_.reset();
  loading_ = false;
  Q_EMIT changed();
}

void MacInfoModel::load() {
  if (loading_) return;
  if (info_) {
    if (!loadedAt_) return;
    // With a read at 12:00:00, a call at 12:01:00 gives 60 and keeps the description; one at
    // 12:01:01 gives 61 and reads again. The old description stays visible until the new one
    // replaces it.
    if (loadedAt_->secsTo(src_.now()) <= freshSeconds) return;
  }
  loading_ = true;
  Q_EMIT changed();
  // Copied so that the background work holds its own function and does not reach into the model
  // from another thread.
  auto read = src_.read;
  Background::run(this, [read] { return read ? read() : MacInfo(); }, [this](MacInfo info) {
    // Screens are asked for here because they must be read on the main thread. They replace the
    // display rows the reader made, before the description is stored, so one signal shows both.
    if (src_.screens) info.displays = src_.screens();
    info_ = std::move(info);
    loadedAt_ = src_.now();
    loading_ = false;
    Q_EMIT changed();
  });
}

void MacInfoModel::reload() {
  if (!info_ || loading_) return;
  // Without this, load() would keep a description that is still fresh or was placed from outside.
  info_.reset();
  Q_EMIT changed();
  load();
}

void MacInfoModel::copyReport() {
  if (!info_) return;
  if (src_.copy) src_.copy(report(*info_));
  copied_ = true;
  Q_EMIT changed();
  // Each copy clears the flag two seconds after itself, also when another copy followed.
  QTimer::singleShot(copiedMs, this, [this] {
    copied_ = false;
    Q_EMIT changed();
  });
}

// Works on the stored serial whether or not showSerial_ is set.
void MacInfoModel::copySerial() {
  if (!info_ || !src_.copy) return;
  src_.copy(info_->serial);
}

void MacInfoModel::enableFirewall() {
  // The prompt waits on the user: one switch at a time, off the main thread.
  if (firewallBusy_ || !canEnableFirewall()) return;
  firewallBusy_ = true;
  firewallMiss_.reset();
  Q_EMIT changed();
  auto on = src_.switchFirewallOn;
  auto state = src_.firewallOn;
  Background::run(this, [on, state] {
    const Platform::AdminOutcome outcome = on ? on() : Platform::AdminOutcome::failed;
    // The state is read after the prompt has ended, in the same background run, whatever the
    // outcome was.
    return std::pair{outcome, state ? state() : std::optional<bool>()};
  }, [this](const std::pair<Platform::AdminOutcome, std::optional<bool>>& result) {
    const auto& [outcome, now] = result;
    // The state read again decides: a switch that said it worked but left the firewall off failed,
    // and one that did not go through is no miss when the firewall is on all the same.
    if (now == true) firewallMiss_.reset();
    else if (outcome != Platform::AdminOutcome::done) firewallMiss_ = outcome;
    else if (now == false) firewallMiss_ = Platform::AdminOutcome::failed;
    // The row is found by its translated label, so this text must stay the same as the one the
    // readers use. When no row carries it, nothing is added.
    if (info_ && now) {
      const QString label = L("Pare-feu");
      for (MacInfo::Row& row : info_->security) {
        if (row.label != label) continue;
        row = MacInfo::Row(label, *now ? L("Activé") : L("Désactivé"), *now);
        break;
      }
    }
    firewallBusy_ = false;
    Q_EMIT changed();
  });
}

MacInfo MacInfoModel::read() {
  return MacInfoRead::hasReporter() ? MacInfoRead::fromReporter() : MacInfoRead::fromKernel(MacInfoRead::KernelSources::system());
}

QList<MacInfo::Row> MacInfoModel::screens() {
  QList<MacInfo::Row> rows;
  // Qt gives the geometry in device-independent pixels; multiplied by the ratio it becomes real
  // ones: 1512 by 982 at ratio 2 is shown as 3024 × 1964.
  for (QScreen* s : QGuiApplication::screens()) {
    const qreal dpr = s->devicePixelRatio();
    const QString value = [&] {
      QString v = QString::number(qint64(s->geometry().width() * dpr)) + QStringLiteral(" \u00D7 ") +
                  QString::number(qint64(s->geometry().height() * dpr));
      // The fraction is cut, not rounded, so 59.94 shows as 59 Hz; a rate below 1 is left out.
      const qint64 hz = qint64(s->refreshRate());
      if (hz >= 1) v += QStringLiteral(" \u00B7 ") + QString::number(hz) + QStringLiteral(" Hz");
      return v;
    }();
    // A laptop's own panel is wired through one of these connectors.
    const QString connector = s->name();
    const bool builtIn = connector.startsWith(QLatin1String("eDP")) || connector.startsWith(QLatin1String("LVDS")) ||
                         connector.startsWith(QLatin1String("DSI"));
    QString label;
    if (builtIn) label = L("Écran intégré");
    else label = QStringList{s->manufacturer(), s->model()}.join(u' ').trimmed();
    // A connector's name ends with its number ("HDMI-A-1"); anything else ("screen" of a virtual
    // display) is no name to show.
    const bool namesConnector = !connector.isEmpty() && connector.back().isDigit();
    // Maker and model may both be empty, which leaves only the joining space, trimmed away above.
    // Then "HDMI-A-1" is shown as it is, while "screen" gives the general word.
    if (label.isEmpty()) label = namesConnector ? connector : L("Écran");
    rows << MacInfo::Row(label, value);
  }
  return rows;
}

std::optional<QString> MacInfoModel::localIP() { return Platform::localIPv4(); }

// Facts the reader could not find stay in their places as empty text, except where a case below
// drops them. The empty third entry sets the names apart from the facts.
QString MacInfoModel::report(const MacInfo& i) {
  QStringList lines;
  lines << i.marketingName << i.computerName << QString();
  // No serial, no line: as on the screen, which then shows no serial row.
  if (!i.serial.isEmpty()) lines << L("Numéro de série : %@", i.serial);
  lines << L("Référence : %@", i.modelNumber) << L("Identifiant : %@", i.modelIdentifier);
  // Read from the kernel, the description has no graphics cores nor drive self-test: the report
  // leaves their places out, as the screen does.
  if (i.fromKernel) lines << L("Puce : %@ · %@", i.chip, i.cpuCores);
  else lines << L("Puce : %@ · %@ · %@", i.chip, i.cpuCores, i.gpuCores);
  // With no memory type the pattern would end in a space, hence the trimming.
  if (i.fromKernel && i.memoryType.isEmpty()) lines << L("Mémoire : %@ %@", i.memory, i.memoryType).trimmed();
  else lines << L("Mémoire : %@ %@", i.memory, i.memoryType);
  if (i.fromKernel)
    lines << L("Stockage : %@ · %@ · %@ libres", i.ssdName, Fmt::bytes(i.ssdTotal), Fmt::bytes(i.ssdFree));
  else
    lines << L("Stockage : %@ · %@ · %@ libres · %@", i.ssdName, Fmt::bytes(i.ssdTotal), Fmt::bytes(i.ssdFree), i.ssdSmart);
  if (i.hasBattery)
    lines << L("Batterie : %@ % · %@ cycles · capacité %@ % · %@", i.batteryCharge, i.batteryCycles,
               i.batteryMaxCapacity, i.batteryCondition);
  lines << L("Système : %@ · firmware %@", i.kernel.isEmpty() ? i.macOS : L("%@ · noyau %@", i.macOS, i.kernel), i.firmware);
  for (const MacInfo::Row& r : i.displays) lines << r.label + QStringLiteral(" : ") + r.value;
  for (const MacInfo::Row& r : i.security) lines << r.label + QStringLiteral(" : ") + r.value;
  QString text;
  // The last line ends with a line break too.
  for (const QString& l : lines) text += l + u'\n';
  return text;
}
