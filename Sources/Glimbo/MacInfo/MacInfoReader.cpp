/*
 * Fills a MacInfo by one of two routes. fromReporter runs the system's reporter program, lets
 * applyReporter take its JSON apart, then completes or overrides that with the volume, the network
 * and the output of small command-line tools. fromKernel gathers the same fields from Platform
 * functions, which read below root folders given by the caller. Both share the helpers for core
 * counts and Wi-Fi rows, so the wording is the same on either route. A fact that cannot be read
 * turns into an empty text, a zero, a missing row or a setting shown as off, and the remaining
 * steps still run.
 */
#include "MacInfo/MacInfoReader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <cmath>

#include "Core/I18n.h"
#include "Core/MacNames.h"

namespace MacInfoRead {
namespace {

const QString kReporter = QStringLiteral("/usr/sbin/system_profiler");
const QString kSeparator = QStringLiteral(" \u00B7 ");

// A text under a key; a value of any other type counts as missing.
std::optional<QString> text(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}
// For callers to whom a missing text and an empty one mean the same; those that need a fallback
// for a missing key use text() instead.
QString textOr(const QJsonObject& o, const char* key) { return text(o, key).value_or(QString()); }

// A list of dictionaries; anything else (or a list holding something else) counts as missing.
std::optional<QList<QJsonObject>> objects(const QJsonValue& v) {
  if (!v.isArray()) return std::nullopt;
  QList<QJsonObject> out;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isObject()) return std::nullopt;
    out << e.toObject();
  }
  return out;
}

// The first dictionary of a data type's list, or an empty one.
QJsonObject entry(const QJsonObject& doc, const char* type) {
  // The empty dictionary lets callers look up keys without checking that the data type was there:
  // each lookup then finds nothing.
  const auto list = objects(doc.value(QLatin1String(type)));
  return list && !list->isEmpty() ? list->constFirst() : QJsonObject();
}

std::optional<qint64> integer(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // Converting a double outside the range of qint64 is undefined, and the range ends near 9.22e18,
  // so the bound stays below it. A fraction is dropped by the cast, and a number written as text
  // has already counted as missing.
  if (!std::isfinite(d) || std::abs(d) > 9.0e18) return std::nullopt;
  return qint64(d);
}

QString runOut(const QString& program, const QStringList& args, int timeoutMs = programTimeoutMs) {
  const Platform::RunResult r = Platform::run(program, args, timeoutMs);
  // A program that did not start reads as one that printed nothing. The exit code is not looked
  // at.
  return r.started ? QString::fromUtf8(r.out) : QString();
}

QString onOff(bool on) { return on ? L("Activé") : L("Désactivé"); }

}  // namespace

QString percent(qint64 value) {
  // 85 becomes "85%" in English and "85 %" otherwise.
  return QString::number(value) + (I18n::english ? QStringLiteral("%") : QStringLiteral(" %"));
}

// Halves go away from zero, so 2.5 gives 3. Infinity and NaN have no whole value and become 0.
qint64 rounded(double value) { return std::isfinite(value) ? qint64(std::llround(value)) : 0; }

// The first number is the total and the last two are the performance and efficiency cores: 10, 8,
// 2 gives "10 cœurs (8 performance, 2 efficacité)". With one or two numbers only the total is
// told, and an empty list gives an empty text.
QString coresSentence(const QList<int>& n) {
  if (n.isEmpty()) return {};
  if (n.size() < 3) return L("%@ cœurs", n.at(0));
  return L("%@ cœurs (%@ performance, %@ efficacité)", n.at(0), n.at(n.size() - 2), n.at(n.size() - 1));
}

// Turns "proc 10:8:2" into the numbers 10, 8 and 2 for the function above. A value that is not
// text gives an empty sentence.
QString coresSentence(const QJsonValue& value) {
  if (!value.isString()) return {};
  QString s = value.toString();
  s.remove(QStringLiteral("proc "));
  QList<int> counts;
  // Compiled once and kept between calls. The check is stricter than toInt, which would also take
  // a signed piece such as "-8"; toInt's own flag then drops numbers too large for an int.
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  for (const QString& piece : s.split(u':', Qt::SkipEmptyParts)) {
    if (!digits.match(piece).hasMatch()) continue;
    bool ok = false;
    const int n = piece.toInt(&ok);
    if (ok) counts << n;
  }
  return coresSentence(counts);
}

// Returns whether a battery was described. JSON that cannot be parsed is treated as an empty
// document, so the fields get their fallbacks and no error is raised. Displays and Bluetooth rows
// are appended, so `info` should come in fresh.
bool applyReporter(const QByteArray& json, MacInfo& info) {
  const QJsonDocument parsed = QJsonDocument::fromJson(json);
  const QJsonObject doc = parsed.isObject() ? parsed.object() : QJsonObject();

  const QJsonObject hw = entry(doc, "SPHardwareDataType");
  info.modelIdentifier = textOr(hw, "machine_model");
  info.modelNumber = textOr(hw, "model_number");
  info.serial = textOr(hw, "serial_number");
  // The second key is used only when the first is missing, not when it is empty.
  info.chip = text(hw, "chip_type").value_or(textOr(hw, "cpu_type"));
  info.memory = textOr(hw, "physical_memory");
  // "16 GB" becomes "16 Go" when the interface is not in English.
  if (!I18n::english) info.memory.replace(QStringLiteral("GB"), QStringLiteral("Go"));
  info.firmware = textOr(hw, "boot_rom_version");
  // The word "disabled" does not contain "enabled", so a plain search tells the two apart.
  info.activationLockOn = textOr(hw, "activation_lock_status").contains(QLatin1String("enabled"));
  info.activationLock = info.activationLockOn ? L("Activé") : L("Désactivé");
  info.cpuCores = coresSentence(hw.value(QLatin1String("number_processors")));
  // A name known for the model identifier comes first, then the reporter's own machine name, then
  // the bare word.
  if (const auto name = MacNames::name(info.modelIdentifier)) info.marketingName = MacNames::shown(*name);
  else if (const auto machine = text(hw, "machine_name")) info.marketingName = *machine;
  else info.marketingName = QStringLiteral("Mac");

  const QJsonObject mem = entry(doc, "SPMemoryDataType");
  QStringList memParts;
  // Only the parts present are joined, so the separator never stands beside a gap left by a
  // missing key.
  for (const char* key : {"dimm_type", "dimm_manufacturer"})
    if (const auto t = text(mem, key)) memParts << *t;
  info.memoryType = memParts.join(kSeparator);

  const QJsonObject sw = entry(doc, "SPSoftwareDataType");
  info.macOS = text(sw, "os_version").value_or(QSysInfo::prettyProductName());

  if (const auto volumes = objects(doc.value(QLatin1String("SPStorageDataType"))); volumes && !volumes->isEmpty()) {
    // The first volume is only the fallback; the one mounted at the root replaces it when the list
    // has it.
    QJsonObject volume = volumes->constFirst();
    for (const QJsonObject& v : *volumes)
      if (textOr(v, "mount_point") == QLatin1String("/")) {
        volume = v;
        break;
      }
    info.ssdTotal = integer(volume, "size_in_bytes").value_or(0);
    info.ssdFree = integer(volume, "free_space_in_bytes").value_or(0);
    const QJsonValue d = volume.value(QLatin1String("physical_drive"));
    const QJsonObject drive = d.isObject() ? d.toObject() : QJsonObject();
    info.ssdName = textOr(drive, "device_name");
    const auto status = text(drive, "smart_status");
    // A missing status compares unequal to any text, so it cannot count as verified. Below, a
    // missing status reads as unknown, and one other than "Verified" is shown in the reporter's
    // own words.
    info.ssdVerified = status == QStringLiteral("Verified");
    info.ssdSmart = !status ? L("Inconnu") : info.ssdVerified ? L("Vérifié, aucun problème") : *status;
  }

  bool battery = false;
  if (const auto power = objects(doc.value(QLatin1String("SPPowerDataType")))) {
    for (const QJsonObject& e : *power) {
      // The power list also holds entries that do not describe the battery. The first one with
      // this name is used, and the loop ends with it.
      if (textOr(e, "_name") != QLatin1String("spbattery_information")) continue;
      battery = true;
      info.hasBattery = true;
      const QJsonValue c = e.value(QLatin1String("sppower_battery_charge_info"));
      const QJsonValue h = e.value(QLatin1String("sppower_battery_health_info"));
      const QJsonObject charge = c.isObject() ? c.toObject() : QJsonObject();
      const QJsonObject health = h.isObject() ? h.toObject() : QJsonObject();
      info.batteryCharge = int(integer(charge, "sppower_battery_state_of_charge").value_or(0));
      info.charging = textOr(charge, "sppower_battery_is_charging") == QLatin1String("TRUE");
      info.batteryCycles = int(integer(health, "sppower_battery_cycle_count").value_or(0));
      QString digits = textOr(health, "sppower_battery_health_maximum_capacity");
      digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
      // "89%" was reduced to "89" above. Nine digits at most keep the number within an int, and a
      // text without digits gives 0.
      info.batteryMaxCapacity = digits.left(9).toInt();
      const QString condition = textOr(health, "sppower_battery_health");
      info.batteryCondition = condition == QLatin1String("Good") ? L("Bon état")
                              : condition.isEmpty()              ? L("Inconnu")
                                                                 : L("À surveiller (%@)", condition);
      break;
    }
  }

  const QJsonObject gfx = entry(doc, "SPDisplaysDataType");
  // The reporter gives the core count as text, and it is placed in the sentence unparsed; without
  // it gpuCores is not touched.
  if (const auto cores = text(gfx, "sppci_cores")) info.gpuCores = L("%@ cœurs graphiques", *cores);
  for (const QJsonObject& d : objects(gfx.value(QLatin1String("spdisplays_ndrvs"))).value_or(QList<QJsonObject>())) {
    QString label;
    if (textOr(d, "spdisplays_connection_type") == QLatin1String("spdisplays_internal")) label = L("Écran intégré");
    else label = text(d, "_name").value_or(L("Écran"));
    QStringList parts;
    parts << textOr(d, "_spdisplays_pixels");
    QString resolution = textOr(d, "_spdisplays_resolution");
    // "120.00Hz" becomes "120 Hz", while a rate with a real fraction, such as "59.94Hz", is left
    // as written.
    resolution.replace(QStringLiteral(".00Hz"), QStringLiteral(" Hz"));
    if (!resolution.isEmpty()) parts << L("affiché en %@", resolution);
    // A missing pixel size was added as an empty text; removing it keeps the row from starting
    // with a separator.
    parts.removeAll(QString());
    info.displays << MacInfo::Row(label, parts.join(kSeparator));
  }

  const QJsonObject bt = entry(doc, "SPBluetoothDataType");
  for (const QJsonObject& group : objects(bt.value(QLatin1String("device_connected"))).value_or(QList<QJsonObject>())) {
    // Each dictionary has the device's name as its key and the properties as its value, so the
    // keys become the labels.
    for (auto it = group.begin(); it != group.end(); ++it) {
      const QJsonObject props = it.value().isObject() ? it.value().toObject() : QJsonObject();
      // The main battery level wins; the case's level is used only when there is no main one.
      const auto level = text(props, "device_batteryLevelMain") ? text(props, "device_batteryLevelMain")
                                                                  : text(props, "device_batteryLevelCase");
      info.bluetooth << MacInfo::Row(it.key(), level ? L("connecté · batterie %@", *level) : L("connecté"));
    }
  }
  return battery;
}

// Finds the device name by the two lines that stand together in the listing: "Hardware Port:
// Wi-Fi" followed by "Device: en0" gives "en0". On a last line without a line break, the length -1
// takes the rest of the text.
std::optional<QString> wifiDevice(const QString& listing) {
  const QString marker = QStringLiteral("Hardware Port: Wi-Fi\nDevice: ");
  const qsizetype at = listing.indexOf(marker);
  if (at < 0) return std::nullopt;
  const qsizetype start = at + marker.size();
  const qsizetype end = listing.indexOf(u'\n', start);
  return listing.mid(start, end < 0 ? -1 : end - start);
}

QString etherAddress(const QString& settings) {
  for (const QString& line : settings.split(u'\n', Qt::SkipEmptyParts)) {
    if (!line.contains(QLatin1String("ether "))) continue;
    const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
    // The address is the last word of the first line holding "ether "; skipping empty pieces keeps
    // a space at the end of the line from being taken for it.
    return pieces.isEmpty() ? QString() : pieces.constLast();
  }
  return {};
}

std::optional<MacInfo::Row> wifiRow(const QString& address) {
  // An empty address, or one with this beginning, gives no row at all instead of a row with a
  // useless value.
  if (address.isEmpty() || address.startsWith(QLatin1String("02:00:00:00"))) return std::nullopt;
  return MacInfo::Row(L("Adresse Wi-Fi (MAC)"), address);
}

QList<MacInfo::Row> securityRows(const QString& encryption, const QString& integrity, const QString& gatekeeper,
                                 const QString& firewall, bool activationLockOn, const QString& activationLock) {
  // These searches respect case, and "Off" does not contain "On". An empty text, from a program
  // that did not start, makes the setting read as off.
  const bool vault = encryption.contains(QLatin1String("On"));
  const bool sip = integrity.contains(QLatin1String("enabled"));
  const bool gate = gatekeeper.contains(QLatin1String("enabled"));
  const bool wall = firewall.contains(QLatin1String("enabled"));
  // The last argument of each row is its good flag, and false brings the warning symbol. The model
  // finds the firewall row again by its label, so the two texts must change together.
  return {MacInfo::Row(L("Chiffrement (FileVault)"), onOff(vault), vault),
          MacInfo::Row(L("Protection système (SIP)"), sip ? L("Activée") : L("Désactivée"), sip),
          MacInfo::Row(QStringLiteral("Gatekeeper"), onOff(gate), gate),
          MacInfo::Row(L("Pare-feu"), onOff(wall), wall),
          MacInfo::Row(L("Verrouillage d'activation"), activationLock, activationLockOn)};
}

bool hasReporter() { return QFileInfo(kReporter).isExecutable(); }

MacInfo fromReporter() {
  MacInfo info;
  const Platform::RunResult r = Platform::run(
      kReporter,
      {QStringLiteral("-json"), QStringLiteral("SPHardwareDataType"), QStringLiteral("SPSoftwareDataType"),
       QStringLiteral("SPPowerDataType"), QStringLiteral("SPDisplaysDataType"), QStringLiteral("SPStorageDataType"),
       QStringLiteral("SPMemoryDataType"), QStringLiteral("SPBluetoothDataType")},
      reporterTimeoutMs);
  // If the reporter did not start, empty data is passed on, and the sources below still fill what
  // they can.
  const bool battery = applyReporter(r.started ? r.out : QByteArray(), info);
  info.computerName = Platform::hostName();
  // These sizes replace the reporter's, but only as a pair and only when both are above zero, so
  // that free and total come from the same source.
  if (const auto v = Platform::volume(QStringLiteral("/")); v && v->available > 0 && v->total > 0) {
    info.ssdFree = v->available;
    info.ssdTotal = v->total;
  }
  if (battery) info.batteryHealth = BatteryHealth::read();
  if (const auto ip = Platform::localIPv4()) info.network << MacInfo::Row(L("Adresse sur ta box"), *ip);
  // Two steps, each of which may find nothing: the Wi-Fi device is looked up by port name, then
  // its address is read from its settings.
  if (const auto device = wifiDevice(runOut(QStringLiteral("/usr/sbin/networksetup"), {QStringLiteral("-listallhardwareports")}))) {
    // The device name comes from a program's output: it is passed as one argument, never parsed
    // by anything else.
    if (const auto row = wifiRow(etherAddress(runOut(QStringLiteral("/sbin/ifconfig"), {*device})))) info.network << *row;
  }
  // The four outputs are all plain texts, so the compiler would not notice two swapped calls; keep
  // them in the order of the parameters. applyReporter must have run before, since it sets the
  // activation lock values passed last.
  info.security = securityRows(runOut(QStringLiteral("/usr/bin/fdesetup"), {QStringLiteral("status")}),
                               runOut(QStringLiteral("/usr/bin/csrutil"), {QStringLiteral("status")}),
                               runOut(QStringLiteral("/usr/sbin/spctl"), {QStringLiteral("--status")}),
                               runOut(QStringLiteral("/usr/libexec/ApplicationFirewall/socketfilterfw"),
                                      {QStringLiteral("--getglobalstate")}),
                               info.activationLockOn, info.activationLock);
  return info;
}

// Sets only the functions that ask the live system; the root folders keep their defaults.
KernelSources KernelSources::system() {
  KernelSources s;
  s.localIP = [] { return Platform::localIPv4(); };
  s.hostName = [] { return Platform::hostName(); };
  s.bluetooth = [] { return Platform::bluetoothDevices(); };
  s.volume = [] { return Platform::volume(QStringLiteral("/")); };
  s.firewall = [] { return Platform::firewall(); };
  return s;
}

// The functions in `src` may be empty: each is tested before it is called, and its fact is then
// left out.
MacInfo fromKernel(const KernelSources& src) {
  MacInfo info;
  info.fromKernel = true;

  const Platform::FirmwareIdentity fw = Platform::firmwareIdentity(src.sysRoot);
  info.modelIdentifier = fw.product;
  info.modelNumber = fw.sku;
  info.serial = fw.serial;
  info.firmware = fw.biosVersion;
  info.laptop = Platform::portableChassis(fw.chassisType);
  if (const auto known = MacNames::name(fw.product)) {
    info.marketingName = MacNames::shown(*known);
  } else {
    // Some makers keep the readable name in the version field and a part number in the product.
    QString product = fw.product;
    if (fw.vendor.compare(QLatin1String("LENOVO"), Qt::CaseInsensitive) == 0 && !fw.version.isEmpty()) product = fw.version;
    // The maker's name is put in front unless the text already begins with it, in any case: "Acme"
    // with "Book 5" gives "Acme Book 5", while "ACME Book 5" stays as it is.
    QString name = product.startsWith(fw.vendor, Qt::CaseInsensitive) ? product : QStringList{fw.vendor, product}.join(u' ');
    name = name.trimmed();
    // Without maker and product the device tree's model is tried, and the general word comes last,
    // so the name is never empty.
    if (name.isEmpty()) name = fw.deviceTreeModel;
    info.marketingName = name.isEmpty() ? L("Ordinateur") : name;
  }
  info.computerName = src.hostName ? src.hostName() : QString();

  const Platform::ProcessorDescription cpu = Platform::processorDescription(src.procRoot, src.sysRoot);
  info.chip = cpu.name;
  // The split is told only when both kinds of core are known: 12, 8 and 4 give "12 cœurs (8
  // performance, 4 efficacité)". Otherwise the total stands alone, and a total of 0 leaves the
  // text empty.
  if (cpu.performance > 0 && cpu.efficiency > 0) info.cpuCores = coresSentence({cpu.cores, cpu.performance, cpu.efficiency});
  else if (cpu.cores > 0) info.cpuCores = coresSentence(QList<int>{cpu.cores});

  if (const auto mem = Platform::memory(src.procRoot); mem && mem->total > 0) {
    // The kernel keeps part of the memory for itself: the installed size is the next whole unit.
    const qint64 gib = qint64(std::ceil(double(mem->total) / (1024.0 * 1024.0 * 1024.0)));
    // A total of 15.4 units was rounded up to 16 above, while exactly 16 stays 16.
    info.memory = QString::number(gib) + (I18n::english ? QStringLiteral(" GB") : QStringLiteral(" Go"));
  }

  const Platform::SystemDescription os = Platform::systemDescription(src.etcRoot, src.procRoot);
  // The general name is used only when a kernel was found; with neither, the text stays empty.
  info.macOS = os.prettyName.isEmpty() && !os.kernel.isEmpty() ? QStringLiteral("Linux") : os.prettyName;
  info.kernel = os.kernel;

  const Platform::StartupDiskFacts disk = Platform::startupDisk(src.procRoot, src.sysRoot);
  // A disk without a model text is shown by its device name.
  info.ssdName = disk.model.isEmpty() ? disk.device : disk.model;
  if (const auto v = src.volume ? src.volume() : std::nullopt; v && v->available > 0 && v->total > 0) {
    info.ssdFree = v->available;
    info.ssdTotal = v->total;
  }

  if (const auto facts = Platform::battery(src.sysRoot)) {
    info.hasBattery = true;
    info.batteryHealth = BatteryHealth::fromFacts(*facts);
    info.batteryCharge = facts->charge.value_or(0);
    info.charging = facts->charging;
    info.batteryCycles = facts->cycles.value_or(0);
    // Health can be missing even with a battery present. The 0 is then only a filler, and the
    // condition below says unknown instead of judging it.
    const int health = info.batteryHealth ? info.batteryHealth->health() : 0;
    info.batteryMaxCapacity = health;
    // A reported failure outranks the computed health. Without one, 80 reads as good and 79 as
    // worn.
    if (facts->failure) info.batteryCondition = L("Réparation conseillée");
    else if (info.batteryHealth) info.batteryCondition = health >= 80 ? L("Bon état") : L("À surveiller (%@)", L("usée"));
    else info.batteryCondition = L("Inconnu");
  }

  if (src.bluetooth) {
    for (const Platform::BluetoothDeviceFacts& d : src.bluetooth())
      info.bluetooth << MacInfo::Row(d.name, d.battery ? L("connecté · batterie %@", percent(*d.battery)) : L("connecté"));
  }

  if (const auto ip = src.localIP ? src.localIP() : std::nullopt) info.network << MacInfo::Row(L("Adresse sur ta box"), *ip);
  for (const Platform::NetworkInterfaceFacts& n : Platform::networkInterfaces(src.sysRoot)) {
    // Wired interfaces and all-zero addresses are passed over, and the loop stops at the first
    // usable one, so there is at most one Wi-Fi row.
    if (!n.wireless || n.hardwareAddress == QLatin1String("00:00:00:00:00:00")) continue;
    if (const auto row = wifiRow(n.hardwareAddress)) {
      info.network << *row;
      break;
    }
  }

  // Only the settings this system has: integrity protection, the application gatekeeper and
  // the activation lock have no counterpart here and are left out rather than shown off.
  if (disk.encrypted)
    info.security << MacInfo::Row(L("Chiffrement du disque"), onOff(*disk.encrypted), *disk.encrypted);
  // Without a firewall tool there is no row, which differs from a firewall that is present but
  // off: that one is shown with a warning.
  if (const Platform::FirewallFacts wall = src.firewall ? src.firewall() : Platform::FirewallFacts();
      wall.tool != Platform::FirewallFacts::Tool::none)
    info.security << MacInfo::Row(L("Pare-feu"), onOff(wall.active), wall.active);
  return info;
}

}  // namespace MacInfoRead
