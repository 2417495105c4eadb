// Self-test: the readers of tools' outputs on sample texts, the history's rules, and emptying the
// Trash as a gesture apart from cleaning.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "Activity/BatteryHealth.h"
#include "Activity/ChromiumBrowser.h"
#include "Activity/History.h"
#include "Activity/ProcessGroups.h"
#include "Cleaning/CleanCategory.h"
#include "Cleaning/Cleaner.h"
#include "DevModes/SelfTest.h"
#include "Health/Boost.h"
#include "Platform/Platform.h"
#include "Privacy/SafariExtensions.h"
#include "Updates/AppcastParser.h"
#include "Updates/BrewReader.h"
#include "Updates/SoftwareUpdateReader.h"
#include "Updates/UpdatesModel.h"
#include "Updates/Versions.h"

namespace SelfTest {

namespace {
// Runs the program's text readers, history rules and Trash handling on fixed samples, and records
// each expectation through the run's report. The constants and feed() hold the samples, the small
// helpers build JSON and look up categories, and toolChecks goes through them in one pass. The
// Trash part depends on its order: witness files are written, categories are built from them, the
// files are checked as still present, then purged. The categories built before the purge are used
// again at the end for the optimisation checklist.
const QString kRenderer = QStringLiteral(
    "/Applications/Google Chrome.app/Contents/Frameworks/Google Chrome Framework.framework/Versions/1/Helpers/"
    "Google Chrome Helper (Renderer).app/Contents/MacOS/Google Chrome Helper (Renderer)");
const QString kMain = QStringLiteral("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome");
const QString kBundle = QStringLiteral("/Applications/Google Chrome.app");

// The command column is cut at 16 characters and holds spaces, so the helper reads "Google Chrome
// He" and a row cannot simply be split on blanks. Memory values also carry a trailing + or - that
// the reader has to drop.
const char kTop[] =
    "Processes: 612 total\n"
    "PID    COMMAND          %CPU MEM    POWER\n"
    "10     Google Chrome    12.5 512M+  14.0\n"
    "11     Google Chrome He 30.0 1.5G-  31.2\n"
    "12     WindowServer     8.0  880M   8.0";

// installed_versions is an array while current_version is a plain string, so the reader has to
// handle both shapes.
const char kBrew[] =
    R"({"formulae":[],"casks":[{"name":"visual-studio-code","installed_versions":["1.93.1"],"current_version":"1.94.0"}]})";

// The label carries the build number and the title does not; the check expects the title alone,
// "macOS Sequoia 15.1".
const char kSoftwareUpdate[] =
    "Software Update Tool\n\nFinding available software\n"
    "Software Update found the following new or updated software:\n"
    "* Label: macOS Sequoia 15.1-24B83\n"
    "\tTitle: macOS Sequoia 15.1, Version: 15.1, Size: 3000000KiB, Recommended: YES, Action: restart,\n";

// Two attributes of one profile: the name must come out, spaces and hyphen included, and the
// identifier line must add nothing.
const char kProfiles[] =
    "_computerlevel[1] attribute: name: Wi-Fi Bureau\n"
    "_computerlevel[1] attribute: profileIdentifier: com.x";

// The expected figures follow from these entries: 5356 / 6249 is 0.857, hence a health of 86 %; 70
// of 100 is the charge; a temperature of 3050, in hundredths, is 30.5 degrees.
// NominalChargeCapacity sits one level down, in BatteryData, while the others are at the top of
// the dictionary.
const char kBattery[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
  <dict>
    <key>BatteryInstalled</key><true/>
    <key>CycleCount</key><integer>793</integer>
    <key>DesignCycleCount9C</key><integer>1000</integer>
    <key>DesignCapacity</key><integer>6249</integer>
    <key>CurrentCapacity</key><integer>70</integer>
    <key>MaxCapacity</key><integer>100</integer>
    <key>IsCharging</key><false/>
    <key>Temperature</key><integer>3050</integer>
    <key>PermanentFailureStatus</key><integer>0</integer>
    <key>BatteryData</key>
    <dict>
      <key>NominalChargeCapacity</key><integer>5356</integer>
    </dict>
  </dict>
</array>
</plist>
)";

// Three releases: one with its versions on the enclosure, a newer one with them as child elements,
// and a beta (the highest version) on a named channel.
QByteArray feed() {
  const QString p = AppcastParser::prefix();  // "<name>:"
  // The namespace declaration needs the bare name, without the final colon that the elements and
  // attributes use.
  const QString ns = p.left(p.size() - 1);
  const QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<rss version=\"2.0\" xmlns:%1=\"https://example.org/xml-namespaces/updates\"><channel>\n"
      "<item><title>2.1</title><enclosure url=\"https://example.org/app-2.1.zip\" %2version=\"210\" "
      "%2shortVersionString=\"2.1\"/></item>\n"
      "<item><title>2.3</title><%2version>230</%2version><%2shortVersionString>2.3</%2shortVersionString>"
      "<enclosure url=\"https://example.org/app-2.3.zip\"/></item>\n"
      "<item><title>3.0 bêta</title><%2channel>beta</%2channel><enclosure url=\"https://example.org/app-3.0b1.zip\" "
      "%2version=\"300\" %2shortVersionString=\"3.0b1\"/></item>\n"
      "</channel></rss>\n").arg(ns, p);
  return text.toUtf8();
}

// Values are QJsonValue, so calls can be nested to write a whole document in one expression. A
// repeated key keeps its last value.
QJsonObject object(std::initializer_list<std::pair<QString, QJsonValue>> fields) {
  QJsonObject o;
  for (const auto& [k, v] : fields) o.insert(k, v);
  return o;
}

// Keeps the order of the categories, so comparing the result with a list checks order as well as
// membership.
QStringList ids(const QList<CleanCategory>& cats) {
  QStringList out;
  for (const CleanCategory& c : cats) out << c.id;
  return out;
}

// The result points into the list passed in, or is null when no category has the id. The caller
// must keep that list alive and unchanged while using it, hence the named locals built and
// unreadable below.
const CleanCategory* category(const QList<CleanCategory>& cats, const QString& id) {
  for (const CleanCategory& c : cats)
    if (c.id == id) return &c;
  return nullptr;
}
}  // namespace

// A failed check does not stop the function, so later steps must cope with what an earlier one
// failed to produce, as the null tests on trash do.
void toolChecks(Run& run) {
  Report& r = run.report;

  // Processes: helpers count with their application, parsed from a `top` frame.
  r.check(QStringLiteral("assistant rangé sous son app"),
          ProcessGroups::appBundle(kRenderer) == kBundle && ProcessGroups::appBundle(kMain) == kBundle &&
              !ProcessGroups::appBundle(QStringLiteral("/usr/libexec/trustd")) &&
              !ProcessGroups::appBundle(QStringLiteral("/System/Library/CoreServices/Dock.app/Contents/MacOS/Dock")));
  const QList<ProcSample> rows = ProcessGroups::parseTop(QString::fromUtf8(kTop));
  // The two heading lines must not count as rows. Units are powers of 1024: 1.5G is 1.5 ×
  // 1,073,741,824 = 1,610,612,736 and 5824K is 5824 × 1024 = 5,963,776. The size is tested first
  // because the indexing after it relies on three rows.
  r.check(QStringLiteral("lecture de top"),
          rows.size() == 3 && rows[1].command == QLatin1String("Google Chrome He") && rows[1].mem == 1'610'612'736 &&
              rows[0].cpu == 12.5 && rows[2].power == 8.0 && ProcessGroups::parseMem(QStringLiteral("5824K+")) == 5'963'776);
  // Process 12 is left out on purpose: its lookup gives no path, so it must form a group of its
  // own without a bundle.
  const QHash<qint32, QString> paths{{10, kMain}, {11, kRenderer}};
  const QList<ProcessGroup> groups = ProcessGroups::group(
      rows, [&](qint32 pid) { return paths.contains(pid) ? std::optional<QString>(paths.value(pid)) : std::nullopt; },
      [](const QString& bundle) { return QFileInfo(bundle).completeBaseName(); });
  const auto chrome = std::find_if(groups.begin(), groups.end(), [](const ProcessGroup& g) { return g.bundlePath == kBundle; });
  const bool windowServer = std::any_of(groups.begin(), groups.end(), [](const ProcessGroup& g) {
    return g.name == QLatin1String("WindowServer") && !g.bundlePath;
  });
  // Processes 10 and 11 share one bundle, so three rows give two groups and the processor use adds
  // up to 12.5 + 30.0 = 42.5. Only process 11 runs from a renderer helper, hence one renderer.
  r.check(QStringLiteral("processus regroupés par app"),
          groups.size() == 2 && chrome != groups.end() && chrome->name == QLatin1String("Google Chrome") && chrome->count == 2 &&
              chrome->renderers == 1 && qFuzzyCompare(chrome->cpu, 42.5) && windowServer);

  // A browser extension: its name from the catalogue of the preferred language, else the default.
  const QString extensions = run.path(QStringLiteral("Extensions"));
  // Laid out as the browser does it, a folder for the identifier and one for the version inside
  // it. The check expects the version as 1.2.0, without the folder's _0 suffix.
  const QString version = extensions + QStringLiteral("/abcdefgh/1.2.0_0");
  QDir().mkpath(version + QStringLiteral("/_locales/en"));
  QDir().mkpath(version + QStringLiteral("/_locales/fr"));
  // The name is a placeholder to be resolved in a messages.json. The only broad access is in the
  // content script's matches, since the storage permission alone reaches no site; a reader that
  // looked at permissions only would miss it.
  const QJsonObject manifest = object({
      {QStringLiteral("name"), QStringLiteral("__MSG_appName__")},
      {QStringLiteral("version"), QStringLiteral("1.2.0")},
      {QStringLiteral("default_locale"), QStringLiteral("en")},
      {QStringLiteral("permissions"), QJsonArray{QStringLiteral("storage")}},
      {QStringLiteral("content_scripts"), QJsonArray{object({{QStringLiteral("matches"), QJsonArray{QStringLiteral("<all_urls>")}}})}},
  });
  writeFile(version + QStringLiteral("/manifest.json"), QJsonDocument(manifest).toJson());
  writeFile(version + QStringLiteral("/_locales/en/messages.json"),
            QJsonDocument(object({{QStringLiteral("appName"), object({{QStringLiteral("message"), QStringLiteral("Super Blocker")}})}})).toJson());
  // The key is in capitals while the manifest asks for appName, so the French name is found only
  // if the lookup ignores case.
  writeFile(version + QStringLiteral("/_locales/fr/messages.json"),
            QJsonDocument(object({{QStringLiteral("APPNAME"), object({{QStringLiteral("message"), QStringLiteral("Super Bloqueur")}})}})).toJson());
  const QString chromeName = QStringLiteral("Chrome"), profile = QStringLiteral("Default");
  const QList<BrowserExtension> a = ExtensionManifest::scan(extensions, chromeName, profile, {QStringLiteral("fr")});
  // No German catalogue exists, so this scan must fall back on default_locale and give the English
  // name.
  const QList<BrowserExtension> b = ExtensionManifest::scan(extensions, chromeName, profile, {QStringLiteral("de")});
  r.check(QStringLiteral("extension lue, nom traduit, accès large repéré"),
          !a.isEmpty() && !b.isEmpty() && a[0].name == QLatin1String("Super Bloqueur") && b[0].name == QLatin1String("Super Blocker") &&
              a[0].broad && a[0].version == QLatin1String("1.2.0") && a[0].extID == QLatin1String("abcdefgh"));
  // A pattern limited to one host is not broad, even with a wildcard in its path.
  r.check(QStringLiteral("autorisations limitées non signalées"),
          !ExtensionManifest::isBroad(object({{QStringLiteral("permissions"),
                                               QJsonArray{QStringLiteral("storage"), QStringLiteral("https://www.exemple.fr/*")}}})));

  // Versions, the update feed, Homebrew, system updates, profiles, battery.
  using Versions::Order;
  // Components compare as numbers, so 1.10 comes after 1.9 although it sorts before it as text.
  // Missing components count as zero, and a beta suffix ranks below the plain version.
  r.check(QStringLiteral("versions comparées"),
          Versions::compare(QStringLiteral("1.10"), QStringLiteral("1.9")) == Order::descending &&
              Versions::compare(QStringLiteral("2.0"), QStringLiteral("2.0.0")) == Order::same &&
              Versions::compare(QStringLiteral("1.0b2"), QStringLiteral("1.0")) == Order::ascending &&
              Versions::compare(QStringLiteral("3.2.1"), QStringLiteral("3.3")) == Order::ascending &&
              Versions::compare(QStringLiteral("1.2.10"), QStringLiteral("1.2.9")) == Order::descending);
  const std::optional<FeedRelease> latest = AppcastParser::latest(feed());
  // Build 300 is the highest but sits on the beta channel, so the answer is 230, which also proves
  // that versions given as child elements are read.
  r.check(QStringLiteral("flux de mises à jour lu, version bêta écartée"),
          latest && latest->short_ == QStringLiteral("2.3") && latest->version == QStringLiteral("230"));
  const QList<AppUpdate> brew = BrewReader::parseBrew(QByteArray(kBrew));
  r.check(QStringLiteral("Homebrew lu"),
          brew.size() == 1 && brew[0].installed == QLatin1String("1.93.1") && brew[0].available == QLatin1String("1.94.0"));
  QStringList titles;
  for (const SystemUpdate& u : SoftwareUpdateReader::parseSoftwareUpdate(QString::fromUtf8(kSoftwareUpdate))) titles << u.title;
  r.check(QStringLiteral("mise à jour de macOS lue"), titles == QStringList{QStringLiteral("macOS Sequoia 15.1")});
  r.check(QStringLiteral("profils lus"), ConfigProfiles::parse(QString::fromUtf8(kProfiles)) == QStringList{QStringLiteral("Wi-Fi Bureau")});
  const std::optional<BatteryHealth> battery = BatteryHealth::parse(QByteArray(kBattery));
  r.check(QStringLiteral("batterie lue (86 %, 793 cycles)"),
          battery && battery->health() == 86 && battery->cycles == 793 && battery->charge == 70 && battery->temperature &&
              qFuzzyCompare(*battery->temperature, 30.5) && !battery->failure);

  // The history keeps thirty days and at most 5,000 samples; no trend without data.
  const QDateTime now = QDateTime::currentDateTime();
  QList<HistorySample> daily, minutes;
  // Samples one day apart, aged 0 to 49 days. Purging with the same now makes the limit exact: the
  // one aged 30 days, 2,592,000 seconds, is kept, which gives 31 samples rather than 30.
  for (int i = 0; i < 50; ++i) daily << HistorySample{now.addSecs(-qint64(i) * 86'400), 0.5, 0.1, 1, 50.0, std::nullopt};
  // 6,000 minutes is only about four days, so age removes nothing here and the count limit alone
  // brings the list down to 5,000.
  for (int i = 0; i < 6'000; ++i) minutes << HistorySample{now.addSecs(-qint64(i) * 60), 0.5, 0.1, 1, std::nullopt, std::nullopt};
  const QList<HistorySample> kept = History::purge(daily, now);
  r.check(QStringLiteral("historique purgé après 30 jours"),
          kept.size() == 31 && std::all_of(kept.begin(), kept.end(), [&](const HistorySample& s) { return s.t.secsTo(now) <= 2'592'000; }));
  r.check(QStringLiteral("historique borné à 5 000 mesures"), History::purge(minutes, now).size() == 5'000);
  r.check(QStringLiteral("pas de tendance sans données"), History::summary({}, 7, now).size() == 1);

  // Emptying the Trash is a gesture apart: the cleaning engine, run over a sample home whose Trash
  // holds two witness files, lists them in its Trash category, which starts unticked.
  const QString witnesses = run.path(QStringLiteral("corbeille-temoin"));
  const QString jete1 = witnesses + QStringLiteral("/jete-1.txt");
  const QString jete2 = witnesses + QStringLiteral("/jete-2.txt");
  // Different sizes, adding up to 5,000 bytes, so that a mix-up between the two files would show.
  const bool written = writeFile(jete1, QByteArray(2'000, char(3))) && writeFile(jete2, QByteArray(3'000, char(4)));
  CleanEnv env = CleanEnv::under(run.path(QStringLiteral("maison-corbeille")));
  // Must be set before the categories are built, as the Trash category lists the folder named
  // here.
  env.trash = witnesses;
  env.trashInfo.clear();
  const QList<CleanCategory> built = Cleaner::buildCategories(env);
  const CleanCategory* trash = category(built, QStringLiteral("trash"));
  r.check(QStringLiteral("F01 : Corbeille décochée par défaut"),
          written && QFileInfo(jete1).size() == 2'000 && QFileInfo(jete2).size() == 3'000 && trash && trash->items.size() == 2 &&
              !trash->selected);

  // A Trash that is there but cannot be listed (here a file stands in its place).
  CleanEnv unreadableEnv = env;
  unreadableEnv.trash = run.path(QStringLiteral("corbeille-illisible"));
  writeFile(unreadableEnv.trash, QByteArray("x"));
  const QList<CleanCategory> unreadable = Cleaner::buildCategories(unreadableEnv);
  const CleanCategory* locked = category(unreadable, QStringLiteral("trash"));
  r.check(QStringLiteral("F01 : Corbeille illisible signalée, pas cochée"), locked && locked->needsAccess && !locked->selected);

  // The path is never created: the size of 10 is only declared, which is enough for the total
  // checked below.
  CleanCategory caches{QStringLiteral("caches"), QStringLiteral("x"), {}, {}, CleanMode::delete_,
                       {CleanItem(run.path(QStringLiteral("absent-cache")), 10, true)}, true, false, false};
  // Works on a copy, so that the tick set on the next line does not reach the categories in built,
  // which the checklist at the end needs unticked.
  CleanCategory trashTicked = trash ? *trash : CleanCategory{};
  trashTicked.selected = true;
  const QList<CleanCategory> toClean = Cleaner::toClean({caches, trashTicked});
  r.check(QStringLiteral("F01 : « Nettoyer » ignore la Corbeille même cochée"), ids(toClean) == QStringList{QStringLiteral("caches")});
  qint64 total = 0;
  for (const CleanCategory& c : toClean) total += c.total();
  // Exactly the cache item's 10 bytes; a single byte from the Trash would change the sum.
  r.check(QStringLiteral("F01 : total à récupérer sans la Corbeille"), total == 10);
  // Has to come before the purge: it shows that building the categories and choosing what to clean
  // removed nothing.
  r.check(QStringLiteral("F01 : fichiers témoins toujours là avant confirmation"),
          Platform::existsNoFollow(jete1) && Platform::existsNoFollow(jete2));
  {
    // The block limits how long the French texts object lives; both messages must be built inside
    // it because their wording is compared literally.
    FrenchTexts french;
    // Sizes are decimal here: 5,000 bytes reads as 5 Ko.
    const QString two = Cleaner::emptyTrashMessage(2, 5'000);
    r.check(QStringLiteral("F01 : la confirmation dit le nombre, la taille et « pour de bon »"),
            two.startsWith(QStringLiteral("2 éléments (5 Ko)")) && two.contains(QStringLiteral("pour de bon")));
    r.check(QStringLiteral("F01 : singulier"), Cleaner::emptyTrashMessage(1, 2'000).startsWith(QStringLiteral("1 élément (2 Ko)")));
  }
  // The third file never existed. It must count neither as deleted nor as failed, and its declared
  // 99 bytes must stay out of the freed total.
  const Cleaner::Purged purged = Cleaner::purge({CleanItem(jete1, 2'000, true), CleanItem(jete2, 3'000, true),
                                                 CleanItem(witnesses + QStringLiteral("/deja-parti.txt"), 99, true)});
  r.check(QStringLiteral("F01 : vidage sur témoins (geste à part)"),
          purged.freed == 5'000 && purged.deleted.size() == 2 && purged.failed == 0 && !Platform::existsNoFollow(jete1) &&
              !Platform::existsNoFollow(jete2));

  // The optimisation's checklist, built from those categories, offers the Trash unticked.
  Cleaner cleaner(env, &run.journal);
  // These categories predate the purge and still list the two deleted files, which does not matter
  // as only the tick is examined.
  cleaner.setCategories(built);
  BoostEnv boostEnv;
  // The environment holds a plain pointer, so the cleaner is declared before the Boost object and
  // outlives it.
  boostEnv.cleaner = &cleaner;
  Boost boost(boostEnv);
  boost.construire();
  const auto line = std::find_if(boost.lignes().begin(), boost.lignes().end(),
                                 [](const Boost::Ligne& l) { return l.simple() == Boost::Simple::corbeille; });
  // The iterator is compared with a fresh end(), so the lines must not be rebuilt between the
  // search and this check.
  r.check(QStringLiteral("F01 : « Vider ta Corbeille » de l'écran Optimiser part décoché"), line != boost.lignes().end() && !line->oui);
}

}  // namespace SelfTest
