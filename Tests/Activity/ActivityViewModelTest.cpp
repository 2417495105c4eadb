// The activity model behind the activity screen, on fake machine sources.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "Activity/ActivityModel.h"
#include "Activity/ActivitySentences.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "ActivitySupport.h"

namespace {
// Drives the activity model without a live machine. Machine supplies lambdas for the process
// stream, process table, browser locations, scripts, power state and clock; the tests then push
// frames with receive() or lists with the setters, and read back groups, browser loads, tab counts
// and sentences. The lambdas hold a pointer to the Machine, so it is declared before the model and
// outlives it. Scans and tab counts run on other threads, so tests poll with waitUntil, which
// keeps this thread's event loop turning, and drain the global thread pool where a scan could
// still be using the Machine.
bool waitUntil(const std::function<bool()>& done, int ms = 10'000) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // processing an event.
  while (!done()) {
    if (t.elapsed() > ms) return false;
    // Results posted to this thread are delivered only while its events are processed; sleeping
    // alone would run out the time limit.
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

// These folders serve both as browser locations and as expected bundle paths, which lets a group
// be matched with its browser.
const QString kChrome = QStringLiteral("/opt/google/chrome");
const QString kChromium = QStringLiteral("/usr/lib/chromium");

// A small machine: Chrome with a renderer and an extension process, Chromium without a desktop
// entry, an editor, this program and a few system processes.
struct Machine {
  // Pids 40 and 99 share an executable but only 99 is ownPid, so a quit can be seen to reach one
  // and spare the other. Pids 60 and 77 occur in frame() but not here, so their executable is
  // nullopt.
  QHash<qint32, QString> exe{{10, kChrome + "/chrome"},          {11, kChrome + "/chrome"},
                             {12, kChrome + "/chrome"},          {20, "/opt/editor/editor"},
                             {30, "/usr/lib/xorg/Xorg"},         {40, "/opt/glimbo/glimbo"},
                             {50, kChromium + "/chromium"},      {99, "/opt/glimbo/glimbo"}};
  // The three Chrome processes run the same executable; only these arguments tell them apart. Pid
  // 12 carries both flags and counts twice, as a renderer and as an extension process.
  QHash<qint32, QStringList> args{{11, {"chrome", "--type=renderer"}},
                                  {12, {"chrome", "--type=renderer", "--extension-process"}}};
  int streams = 0;
  int scans = 0;
  QList<BrowserExtension> found;
  QStringList scripts;
  // Looked up again at each script run, so a test can swap the answer after the model has been
  // built.
  std::function<OsaResult(const QString&)> answer = [](const QString&) { return OsaResult{QStringLiteral("12\n"), {}}; };
  std::optional<QString> front;
  bool battery = false;
  int cores = 8;
  // A clock that stands still makes ages exact to the second.
  QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
  QList<qint64> quits;

  // The lambdas capture this, so later changes to front, battery or cores reach a model already
  // built, and the Machine must not be moved or destroyed while that model is in use.
  ActivitySources sources() {
    ActivitySources s;
    // Counts how often a stream is asked for. The idle source never calls back, so the only frames
    // are those a test hands to receive().
    s.stream = [this]() -> std::unique_ptr<TopStream::Source> {
      ++streams;
      return std::make_unique<IdleSource>();
    };
    s.executable = [this](qint32 pid) -> std::optional<QString> {
      return exe.contains(pid) ? std::optional(exe.value(pid)) : std::nullopt;
    };
    // The prefixes end with a slash so that a sibling folder such as /opt/google/chrome-beta would
    // not match. Chromium and Xorg have no owner here.
    s.owner = [](const QString& e) -> std::optional<Platform::AppOwner> {
      if (e.startsWith(QLatin1String("/opt/google/chrome/"))) return Platform::AppOwner{kChrome, "Google Chrome", "google-chrome"};
      if (e.startsWith(QLatin1String("/opt/editor/"))) return Platform::AppOwner{"/opt/editor", "Éditeur", {}};
      if (e.startsWith(QLatin1String("/opt/glimbo/"))) return Platform::AppOwner{"/opt/glimbo", "Glimbo", {}};
      return std::nullopt;
    };
    s.arguments = [this](qint32 pid) { return args.value(pid); };
    // Opera has a location too, so the tab test cannot pass merely because Opera looks
    // uninstalled.
    s.location = [](const ChromiumBrowser& b) -> std::optional<QString> {
      if (b.bundleID == QLatin1String("com.google.Chrome")) return kChrome;
      if (b.bundleID == QLatin1String("org.chromium.Chromium")) return kChromium;
      if (b.bundleID == QLatin1String("com.operasoftware.Opera")) return QStringLiteral("/usr/lib/x86_64-linux-gnu/opera");
      return std::nullopt;
    };
    s.scanExtensions = [this] {
      ++scans;
      return found;
    };
    s.osascript = [this](const QString& script) {
      scripts << script;
      return answer(script);
    };
    s.frontmost = [this] { return front; };
    s.onBattery = [this] { return battery; };
    s.cores = [this] { return cores; };
    s.now = [this] { return now; };
    // Built from the same table as executable(), so both agree on the pids. A QHash has no fixed
    // order, hence the sort before quits are compared.
    s.processes = [this] {
      QList<Platform::ProcessFacts> out;
      for (auto it = exe.begin(); it != exe.end(); ++it) out << Platform::ProcessFacts{it.key(), QString(), 0, 0};
      return out;
    };
    s.quit = [this](qint64 pid) {
      quits << pid;
      return true;
    };
    s.ownPid = 99;
    return s;
  }
};

// Only pid 10 takes chromeMem; the other two Chrome processes add 130,000,000, so the default
// gives Chrome 430,000,000 in all. The frame also holds top and this program, which the model is
// expected to drop.
QList<ProcSample> frame(qint64 chromeMem = 300'000'000) {
  return {{10, "chrome", 20, chromeMem, 5},  {11, "chrome", 10, 100'000'000, 2}, {12, "chrome", 1, 30'000'000, 1},
          {20, "editor", 60, 50'000'000, 40}, {30, "Xorg", 5, 80'000'000, 0},     {40, "glimbo", 1, 1, 0},
          {50, "chromium", 1, 10, 0},         {77, "top", 3, 1, 0},               {99, "glimbo", 50, 1, 0},
          {60, "kworker/0:1", 0, 0, 0}};
}

// Returns a pointer into the given list, valid only while that list lives unchanged, or null when
// no group has the name. Callers assert it before reading through it.
const ProcessGroup* named(const QList<ProcessGroup>& groups, const QString& name) {
  for (const ProcessGroup& g : groups)
    if (g.name == name) return &g;
  return nullptr;
}

// A group with a bundle path, that is, an application. The default memory is the size the sentence
// test formats once and reuses in its expected texts.
ProcessGroup app(const QString& name, const QString& bundle, double cpu, double power, int count = 1, qint64 mem = 1'048'576) {
  ProcessGroup g;
  g.name = name;
  g.bundlePath = bundle;
  g.cpu = cpu;
  g.power = power;
  g.count = count;
  g.mem = mem;
  return g;
}

// Leaves bundlePath unset, which marks a system process: the model explains it by name and refuses
// to quit it.
ProcessGroup sys(const QString& name, double cpu, int count, qint64 mem = 1'048'576) {
  ProcessGroup g;
  g.name = name;
  g.cpu = cpu;
  g.count = count;
  g.mem = mem;
  return g;
}
}  // namespace

TEST(ActivityModelLife, StartsOnceAndRescansStaleExtensions) {
  Machine m;
  ActivityModel model(m.sources());
  model.start();
  // A second start while running must not open another stream.
  model.start();
  EXPECT_TRUE(model.live());
  EXPECT_EQ(m.streams, 1);
  ASSERT_TRUE(waitUntil([&] { return m.scans == 1; }));
  EXPECT_EQ(model.extensionsScanned(), m.now);

  struct Case {
    qint64 ageSeconds;
    int scans;
  };
  // The limit is ten minutes, exclusive: a scan 600 seconds old is kept, one of 601 seconds is
  // repeated.
  for (const Case c : {Case{600, 0}, Case{601, 1}}) {
    // Start does nothing on a running model, so each case has to stop it first.
    model.stop();
    const int before = m.scans;
    model.setExtensionsScannedForTesting(m.now.addSecs(-c.ageSeconds));
    model.start();
    // Any scan started above has finished after this, so an unchanged count really means that none
    // was launched.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(m.scans, before + c.scans) << c.ageSeconds;
  }
  // One stream from the first start and one from each of the two cases, whether or not they
  // rescanned.
  EXPECT_EQ(m.streams, 3);

  model.stop();
  // Nothing to stream or scan (the demonstration's sources): the lists stay as given.
  ActivitySources still = model.sources();
  still.stream = {};
  still.scanExtensions = {};
  model.setSources(still);
  const auto scanned = model.extensionsScanned();
  model.start();
  // Asked for directly as well as through start(): without a scan function, the time of the last
  // scan must not move.
  model.scanExtensions();
  EXPECT_FALSE(model.live());
  EXPECT_EQ(model.extensionsScanned(), scanned);
  EXPECT_EQ(m.streams, 3);
  QThreadPool::globalInstance()->waitForDone();
}

TEST(ActivityModelFrames, GroupsWithoutItselfAndBrowserLoads) {
  Machine m;
  // Set before start, since the scan returns whatever the list holds when it runs. Two entries
  // belong to Chrome under different profiles and one to a browser that is not running, so
  // Chrome's load must count 2 of the 3.
  m.found = {{"a", "A", "1", "Google Chrome", "Default", false, {}},
             {"b", "B", "1", "Google Chrome", "Profile 1", true, {}},
             {"c", "C", "1", "Brave Browser", "Default", false, {}}};
  ActivityModel model(m.sources());
  model.receive(frame());
  EXPECT_TRUE(model.groups().isEmpty()) << "a frame before start is ignored";
  model.start();
  // The browser loads below include extension counts, so the scan's result has to be in the model
  // before the frame arrives.
  ASSERT_TRUE(waitUntil([&] { return model.extensions().size() == 3; }));
  model.receive(frame());
  ASSERT_TRUE(model.updated());
  const QList<ProcessGroup>& g = model.groups();
  EXPECT_FALSE(named(g, "Glimbo")) << "the program itself is left out";
  EXPECT_FALSE(named(g, "top"));
  ASSERT_TRUE(named(g, "Google Chrome"));
  EXPECT_EQ(named(g, "Google Chrome")->renderers, 2);
  ASSERT_TRUE(named(g, "Xorg"));
  EXPECT_FALSE(named(g, "Xorg")->bundlePath);
  // Chromium's folder has no desktop entry here, yet the browser table names it.
  ASSERT_TRUE(named(g, "Chromium"));
  EXPECT_EQ(named(g, "Chromium")->bundlePath, kChromium);

  ASSERT_EQ(model.browsers().size(), 2);
  const BrowserLoad chrome = model.browsers()[0];
  EXPECT_EQ(chrome.browser.name, QStringLiteral("Google Chrome"));
  EXPECT_EQ(chrome.processes, 3);
  EXPECT_EQ(chrome.renderers, 2);
  EXPECT_EQ(chrome.extensionProcesses, 1);
  // Pid 12 alone is an extension process, so this is its 30,000,000 and not Chrome's total.
  EXPECT_EQ(chrome.extensionMem, 30'000'000);
  EXPECT_EQ(chrome.extensions, 2);
  EXPECT_EQ(chrome.mem, 430'000'000);
  const BrowserLoad chromium = model.browsers()[1];
  EXPECT_EQ(chromium.extensionProcesses, 0);
  EXPECT_EQ(chromium.extensionMem, 0);

  // Memory moves below the step do not republish the browsers; crossing it does.
  int republished = 0;
  // The figures fit a step of 50,000,000 bytes: 430 and 440 million both fall in step 8, 460
  // million in step 9.
  QObject::connect(&model, &ActivityModel::browsersChanged, [&] { ++republished; });
  model.receive(frame(310'000'000));  // 440,000,000 in all: still step 8
  EXPECT_EQ(republished, 0);
  // Below a step the published load keeps its old figure, so a reader sees 430,000,000 although
  // the last frame adds up to 440,000,000.
  EXPECT_EQ(model.browsers()[0].mem, 430'000'000);
  model.receive(frame(330'000'000));  // 460,000,000: step 9
  EXPECT_EQ(republished, 1);
  EXPECT_EQ(model.browsers()[0].mem, 460'000'000);

  model.stop();
  // A copy, not a reference: a reference would follow the model and the comparison would hold
  // whatever happened.
  const QList<ProcessGroup> before = model.groups();
  model.receive({{20, "editor", 99, 1, 1}});
  EXPECT_EQ(model.groups(), before) << "a frame after stop changes nothing";
  QThreadPool::globalInstance()->waitForDone();
}

TEST(ActivityModelFrames, TopEightInTheChosenOrder) {
  Machine m;
  ActivityModel model(m.sources());
  QList<ProcessGroup> groups;
  // p0, p3, p6 and p9 tie at 50 and the others use their index as processor figure, so p4, p2 and
  // p1 fall outside the eight. Memory falls as the index rises.
  for (int i = 0; i < 11; ++i) groups << sys(QStringLiteral("p%1").arg(i), i % 3 == 0 ? 50 : i, 1, (11 - i) * 1000);
  // p10 has the least memory and is not first by processor either, so only the energy order can
  // put it on top.
  groups[10].power = 7;
  model.setGroups(groups, m.now);
  QStringList cpu;
  for (const ProcessGroup& g : model.top()) cpu << g.name;
  // Equal processor figures keep their order in the list.
  EXPECT_EQ(cpu, (QStringList{"p0", "p3", "p6", "p9", "p10", "p8", "p7", "p5"}));
  model.setSort(ActivityModel::Sort::memory);
  EXPECT_EQ(model.top().first().name, QStringLiteral("p0"));
  EXPECT_EQ(model.top().size(), 8);
  model.setSort(ActivityModel::Sort::energy);
  EXPECT_EQ(model.top().first().name, QStringLiteral("p10"));
  EXPECT_EQ(ActivityModel::sortFromRaw("energy"), ActivityModel::Sort::energy);
  EXPECT_FALSE(ActivityModel::sortFromRaw("Energy"));
}

TEST(ActivityModelTabs, CountsOnePerBrowserAndExplainsFailures) {
  Machine m;
  // Holds the script inside its worker until both requests have been made; otherwise the first
  // could finish early and the second would rightly start a new count.
  QSemaphore gate;
  std::atomic<int> calls{0};
  m.answer = [&](const QString&) {
    ++calls;
    gate.acquire();
    return OsaResult{QStringLiteral("12\n"), {}};
  };
  ActivityModel model(m.sources());
  const ChromiumBrowser chrome = *ChromiumBrowser::byID("com.google.Chrome");
  model.countTabs(chrome);
  model.countTabs(chrome);
  EXPECT_TRUE(model.countingTabs().contains(chrome.bundleID));
  model.countTabs(*ChromiumBrowser::byID("com.operasoftware.Opera"));  // cannot be scripted
  // Two permits although one run is expected: a wrongly started second run would then finish and
  // show up as two calls instead of blocking its thread for good.
  gate.release(2);
  ASSERT_TRUE(waitUntil([&] { return model.tabs().contains(chrome.bundleID); }));
  EXPECT_EQ(model.tabs().value(chrome.bundleID), 12);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(model.countingTabs().isEmpty());

  struct Case {
    OsaResult result;
    std::optional<qint64> tabs;
    const char* error;
  };
  const QString denied = L("macOS a refusé. Autorise Glimbo pour %@ dans Réglages Système › Confidentialité et sécurité › Automatisation.",
                           QStringLiteral("Google Chrome"));
  const QString failed = L("Je n'ai pas pu compter les onglets de %@.", QStringLiteral("Google Chrome"));
  // Surrounding blanks are accepted around a number, and text that is no number gives neither
  // count nor error. The error number and both wordings of a refusal lead to the permission text;
  // other errors lead to the general one.
  const QList<Case> cases{
      {{QStringLiteral("  7 \n"), {}}, 7, nullptr},
      {{QStringLiteral("lots"), {}}, std::nullopt, nullptr},
      {{QString(), QStringLiteral("execution error: Google Chrome got an error (-1743)")}, std::nullopt, "denied"},
      {{QString(), QStringLiteral("Not Authorized to send Apple events")}, std::nullopt, "denied"},
      {{QString(), QStringLiteral("L'envoi n'est pas autorisé")}, std::nullopt, "denied"},
      {{QString(), QStringLiteral("osascript")}, std::nullopt, "failed"},
  };
  for (const Case& c : cases) {
    m.answer = [&](const QString&) { return c.result; };
    // Clears the previous case's count, which could otherwise pass for this one's result.
    model.setTabs({});
    model.countTabs(chrome);
    // The browser is marked as being counted before countTabs returns, so an empty set means this
    // run is over. The next request would be ignored before that, and the answer's reference to c
    // must not outlive this iteration.
    ASSERT_TRUE(waitUntil([&] { return model.countingTabs().isEmpty(); }));
    // A missing key reads as 0 through value(), so contains() is needed to tell "not counted" from
    // "no tabs".
    EXPECT_EQ(model.tabs().contains(chrome.bundleID) ? std::optional(model.tabs().value(chrome.bundleID)) : std::nullopt, c.tabs);
    const QString expected = !c.error ? QString() : QString::fromUtf8(c.error) == "denied" ? denied : failed;
    EXPECT_EQ(model.tabErrors().value(chrome.bundleID), expected);
  }
  // Leaving the screen forgets counts and errors.
  model.setExtensionsScannedForTesting(m.now);
  model.start();
  model.stop();
  EXPECT_TRUE(model.tabErrors().isEmpty());
}

TEST(ActivityModelTabs, ScriptNamesOnlyTableBrowsers) {
  ChromiumBrowser chrome = *ChromiumBrowser::byID("com.google.Chrome");
  EXPECT_EQ(ActivityModel::tabScript(chrome),
            QStringLiteral("tell application \"Google Chrome\"\n    set n to 0\n    repeat with w in windows\n"
                           "        set n to n + (count of tabs of w)\n    end repeat\n    return n\nend tell"));
  // A name that did not come from the table is never written into a script.
  chrome.scriptName = QStringLiteral("Chrome\" to do shell script \"rm -rf ~");
  EXPECT_FALSE(ActivityModel::tabScript(chrome)->contains(QLatin1String("shell")));
  // The table is searched by bundle ID: a known ID with an altered name still gives the table's
  // script, while an unknown ID gives none.
  ChromiumBrowser stranger = chrome;
  stranger.bundleID = QStringLiteral("com.example.Other");
  EXPECT_FALSE(ActivityModel::tabScript(stranger));
}

TEST(ActivityModelSentences, FirstRuleThatHolds) {
  Machine m;
  ActivityModel model(m.sources());
  BrowserLoad load;
  load.browser = *ChromiumBrowser::byID("com.google.Chrome");
  // The sentence needs a load for Chrome to recognise the group as a browser and look up its tab
  // count.
  model.setBrowsers({load});
  const QString mb = Fmt::bytes(1'048'576, true);
  struct Case {
    const char* what;
    ProcessGroup group;
    std::optional<qint64> tabs;
    std::optional<QString> front;
    bool battery;
    QString sentence;
  };
  // Each group meets more than one rule where order matters: Chrome with a tab count is also busy
  // and in the background, and kernel_task at 300 still gets its fixed explanation. The edges are
  // traced too: power 10 counts as background work and 9.9 does not, 3 processes are not mentioned
  // and 4 are. The share is 60 over 8 cores, 7.5, shown as 8 %.
  const QList<Case> cases{
      {"one tab", app("Google Chrome", kChrome, 90, 50), 1, {}, false, L("%@ utilise %@ avec 1 onglet ouvert.", "Google Chrome", mb)},
      {"no tab", app("Google Chrome", kChrome, 90, 50), 0, {}, false, L("%@ utilise %@ avec %@ onglets ouverts.", "Google Chrome", mb, 0)},
      {"background, on mains", app("Éditeur", "/opt/editor", 1, 10), {}, {}, false,
       L("%@ tourne en arrière-plan et fait travailler le processeur.", "Éditeur")},
      {"background, on battery", app("Éditeur", "/opt/editor", 1, 10), {}, kChrome, true,
       L("%@ tourne en arrière-plan et consomme de la batterie.", "Éditeur")},
      {"in front: the processor share", app("Éditeur", "/opt/editor", 60, 40), {}, QStringLiteral("/opt/editor"), false,
       L("%@ occupe %@ du processeur.", "Éditeur", "8 %")},
      {"a known system process", sys("kernel_task", 300, 1), {}, {}, false, L("macOS freine la puce pour la refroidir, ou gère le matériel.")},
      {"a few processes", sys("cupsd", 10, 3), {}, {}, false, L("%@ utilise %@ de mémoire.", "cupsd", mb)},
      {"many processes", sys("cupsd", 49.9, 4), {}, {}, false, L("%@ utilise %@ répartis sur %@ processus.", "cupsd", mb, 4)},
      {"power below 10 is not background", app("Éditeur", "/opt/editor", 1, 9.9, 5), {}, {}, false,
       L("%@ utilise %@ répartis sur %@ processus.", "Éditeur", mb, 5)},
  };
  for (const Case& c : cases) {
    // No entry and an entry of 0 differ: only the second produces the sentence about open tabs.
    model.setTabs(c.tabs ? QHash<QString, qint64>{{load.browser.bundleID, *c.tabs}} : QHash<QString, qint64>{});
    m.front = c.front;
    m.battery = c.battery;
    EXPECT_EQ(ActivitySentences::of(model, c.group), c.sentence) << c.what;
  }
  m.front = QStringLiteral("/opt/editor");
  // With one core the figure is not divided, so 60.5 itself is rounded, up to 61.
  m.cores = 1;
  EXPECT_EQ(ActivitySentences::of(model, app("Éditeur", "/opt/editor", 60.5, 0)), L("%@ occupe %@ du processeur.", "Éditeur", "61 %"));
  I18n::english = true;
  m.cores = 8;
  EXPECT_TRUE(ActivitySentences::of(model, app("Éditeur", "/opt/editor", 60, 40)).contains(QLatin1String("8%")));
  // The language flag is global; left on, it would change the texts the following tests expect.
  I18n::english = false;
}

TEST(ActivityModelSystem, ExplanationsAndQuit) {
  EXPECT_EQ(ActivitySentences::systemExplanation("mdworker_shared"), L("Spotlight range tes fichiers pour la recherche. Ça s'arrête tout seul."));
  EXPECT_EQ(ActivitySentences::systemExplanation("Xorg"), ActivitySentences::systemExplanation("WindowServer"));
  // The desktop's search indexers, under their names old and new.
  for (const char* indexer : {"tracker-miner-fs-3", "localsearch-3", "baloo_file"})
    EXPECT_EQ(ActivitySentences::systemExplanation(indexer), ActivitySentences::systemExplanation("mds_stores")) << indexer;
  EXPECT_FALSE(ActivitySentences::systemExplanation("kernel_Task"));

  Machine m;
  ActivityModel model(m.sources());
  // Without a bundle path there is no application to ask, so no pid may be recorded.
  model.quit(sys("Xorg", 1, 1));
  EXPECT_TRUE(m.quits.isEmpty());
  model.quit(app("Google Chrome", kChrome, 1, 1));
  std::sort(m.quits.begin(), m.quits.end());
  EXPECT_EQ(m.quits, (QList<qint64>{10, 11, 12}));
  m.quits.clear();
  model.quit(app("Glimbo", "/opt/glimbo", 1, 1));
  // Pids 40 and 99 both belong to the Glimbo folder; 99 is ownPid and is skipped.
  EXPECT_EQ(m.quits, QList<qint64>{40}) << "never this program's own process";
}

TEST(ActivityModelSystem, ScriptRunnerReadsBothOutputs) {
  const QString runner = QStringLiteral(GLIMBO_FIXTURES "/Activity/top/fake-osascript");
  const OsaResult ok = ActivityModel::osascript("count tabs-ok", runner);
  EXPECT_EQ(ok.output, QStringLiteral("12\n"));
  EXPECT_FALSE(ok.error);
  const OsaResult denied = ActivityModel::osascript("denied", runner);
  ASSERT_TRUE(denied.error);
  EXPECT_TRUE(denied.error->contains(QLatin1String("-1743")));
  // A failure without a message of its own still yields an error text, the same one the tab test
  // maps to the general failure.
  EXPECT_EQ(ActivityModel::osascript("mute", runner).error, QStringLiteral("osascript"));
  // Far more than a pipe holds on both outputs at once: read together, neither blocks the runner.
  const OsaResult flood = ActivityModel::osascript("flood", runner);
  EXPECT_FALSE(flood.error);
  EXPECT_EQ(flood.output.size(), 2'000'000);
  // A runner that cannot be started must be reported through error, just like a script that
  // failed.
  const OsaResult missing = ActivityModel::osascript("x", QStringLiteral("/nonexistent/osascript"));
  EXPECT_TRUE(missing.output.isEmpty());
  ASSERT_TRUE(missing.error);
  EXPECT_FALSE(missing.error->isEmpty());
}

TEST(ActivityModelSystem, OnBatteryFromPowerSupplies) {
  struct Supply {
    const char* name;
    QHash<QString, QString> files;
  };
  struct Case {
    const char* what;
    QList<Supply> supplies;
    bool onBattery;
  };
  // A connected adapter outweighs a battery that says it is discharging, and a battery whose scope
  // is Device does not power the computer. With no supply folder at all the answer is false.
  const QList<Case> cases{
      {"nothing to read", {}, false},
      {"adapter plugged in", {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, false},
      {"adapter out", {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, true},
      {"charging", {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}}, false},
      {"a mouse's battery", {{"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}}}}, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so supplies from the previous one cannot leak in.
    QTemporaryDir sysRoot;
    for (const Supply& s : c.supplies) {
      const QString dir = sysRoot.path() + "/class/power_supply/" + s.name;
      QDir().mkpath(dir);
      for (auto it = s.files.begin(); it != s.files.end(); ++it) {
        // The file is closed when f goes out of scope at the end of each pass, so its content is
        // on disk before onBattery reads it.
        QFile f(dir + u'/' + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line break imitates the kernel's own files, so the reader has to trim before
        // comparing values.
        f.write(it.value().toUtf8() + "\n");
      }
    }
    EXPECT_EQ(ActivityModel::onBattery(sysRoot.path()), c.onBattery) << c.what;
  }
}
