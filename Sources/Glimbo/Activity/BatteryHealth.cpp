/*
 * Builds the battery record from one of two sources and turns it into a percentage and a sentence.
 * read() picks the source: where the ioreg tool is executable its property list goes through
 * parse(), otherwise the platform's facts go through fromFacts(). Both refuse a battery whose
 * design capacity is not positive, which gives health() its divisor. advice() then rests on
 * health(), the failure flag and the cycle counts.
 */
#include "Activity/BatteryHealth.h"

#include <plist/plist.h>

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Plist.h"
#include "Core/Shell.h"

namespace {
// A value the property-list reader gives as a number, taken as an integer; anything else is absent.
std::optional<qint64> number(plist_t dict, const char* key) {
  // A null dictionary is accepted, so parse() can look into an absent BatteryData without testing
  // for it first.
  if (!dict || plist_get_node_type(dict) != PLIST_DICT) return std::nullopt;
  plist_t node = plist_dict_get_item(dict, key);
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return qint64(v);  // the reader keeps negative integers in two's complement
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      // Infinities, NaN and magnitudes beyond 9.0e18 are refused before the cast, since converting
      // a double outside the range of qint64 is undefined. What passes is truncated toward zero.
      if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::nullopt;
      return qint64(d);
    }
    default:
      return std::nullopt;
  }
}

int clampInt(qint64 v) {
  return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Clamped as a double first: a ratio of huge registry values does not fit an integer.
int roundedPercent(double value) {
  return int(std::clamp(std::round(value), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}
}  // namespace

std::optional<BatteryHealth> BatteryHealth::parse(const QByteArray& output) {
  const Plist::Owned owner = Plist::parse(output, 64 * 1024 * 1024);
  plist_t root = owner.get();
  if (!root) return std::nullopt;
  if (plist_get_node_type(root) != PLIST_ARRAY || plist_array_get_size(root) == 0) return std::nullopt;
  // Every element must be a dictionary; the first one is the battery.
  for (uint32_t i = 0; i < plist_array_get_size(root); ++i)
    if (plist_get_node_type(plist_array_get_item(root, i)) != PLIST_DICT) return std::nullopt;
  plist_t e = plist_array_get_item(root, 0);
  // The comparison is with an optional: only an explicit false rejects the entry, a missing key
  // lets it through.
  if (Plist::boolean(e, "BatteryInstalled") == false) return std::nullopt;
  plist_t d = plist_dict_get_item(e, "BatteryData");
  if (d && plist_get_node_type(d) != PLIST_DICT) d = nullptr;

  BatteryHealth b;
  b.cycles = clampInt(number(e, "CycleCount").value_or(number(d, "CycleCount").value_or(0)));
  b.designCycles = clampInt(number(e, "DesignCycleCount9C").value_or(1000));
  b.designCapacity = clampInt(number(e, "DesignCapacity").value_or(number(d, "DesignCapacity").value_or(0)));
  // BatteryData is asked first here, the reverse of the cycles and the design capacity above.
  b.maxCapacity = clampInt(number(d, "NominalChargeCapacity")
                               .value_or(number(e, "NominalChargeCapacity").value_or(number(e, "AppleRawMaxCapacity").value_or(0))));
  const auto current = number(e, "CurrentCapacity");
  const auto max = number(e, "MaxCapacity");
  // A maximum of 100 means the current figure is already a percentage; otherwise the ratio is
  // computed, so 2500 of 5000 gives 50. A maximum below 1 leaves the charge unset and is never
  // divided by.
  if (current && max && *max >= 1)
    b.charge = *max == 100 ? clampInt(*current) : roundedPercent(double(*current) / double(*max) * 100.0);
  b.charging = Plist::boolean(e, "IsCharging").value_or(false);
  // Hundredths of a degree: 3012 becomes 30.12. Zero or less counts as no reading.
  if (const auto t = number(e, "Temperature"); t && *t >= 1) b.temperature = double(*t) / 100.0;
  if (const auto f = number(e, "PermanentFailureStatus")) b.failure = *f != 0;
  else if (const auto fb = Plist::boolean(e, "PermanentFailureStatus")) b.failure = *fb;
  if (const auto o = Plist::boolean(e, "OptimizedBatteryChargingEngaged")) b.optimized = *o;
  else if (const auto on = number(e, "OptimizedBatteryChargingEngaged")) b.optimized = *on != 0;
  if (b.designCapacity <= 0) return std::nullopt;
  return b;
}

std::optional<BatteryHealth> BatteryHealth::fromFacts(const Platform::BatteryFacts& f) {
  if (!f.designCapacity || *f.designCapacity <= 0) return std::nullopt;
  BatteryHealth b;
  b.cycles = f.cycles.value_or(0);
  b.designCycles = 1000;  // the kernel does not tell what the maker designed for
  b.designCapacity = clampInt(*f.designCapacity);
  b.maxCapacity = clampInt(f.fullCapacity.value_or(0));
  b.charge = f.charge;
  b.charging = f.charging;
  // The same floor as in parse(), where the smallest accepted raw value, 1, gives 0.01.
  if (f.temperature && *f.temperature >= 0.01) b.temperature = f.temperature;
  b.failure = f.failure;
  return b;
}

std::optional<BatteryHealth> BatteryHealth::read() {
  const QString tool = QStringLiteral("/usr/sbin/ioreg");
  // Where the tool exists its answer is final: output that does not parse gives none, without
  // trying Platform::battery().
  if (QFileInfo(tool).isExecutable())
    return parse(Shell::run(tool, {QStringLiteral("-rn"), QStringLiteral("AppleSmartBattery"), QStringLiteral("-a")}).toUtf8());
  const auto facts = Platform::battery();
  return facts ? fromFacts(*facts) : std::nullopt;
}

int BatteryHealth::health() const {
  if (designCapacity <= 0) return 0;
  return roundedPercent(double(maxCapacity) / double(designCapacity) * 100.0);
}

QString BatteryHealth::advice() const {
  const int h = health();
  if (failure) return L("macOS signale un défaut de la batterie. Fais-la vérifier par Apple ou un réparateur agréé.");
  if (h >= 80 && cycles < designCycles)
    return L("Capacité de %@ % par rapport au neuf, %@ cycles sur les %@ prévus. Rien à faire pour l'instant.", h,
             Fmt::count(cycles), Fmt::count(designCycles));
  // Reached once the cycles equal or pass the design count: with 1000 planned, 999 gets the
  // sentence above and 1000 this one.
  if (h >= 80)
    return L("Ta batterie a dépassé les %@ cycles prévus par Apple : elle va s'user plus vite à partir de maintenant.",
             Fmt::count(designCycles));
  return L("Ta batterie ne tient plus que %@ % de sa charge d'origine. Apple conseille de la remplacer sous 80 %.", h);
}
