// One figure, one source: what the tray panel, the speed screen, the machine screen and the
// dashboard show of the same thing agrees, and a tick always means the next cleaning acts on it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>

#include "Activity/ActivityModel.h"
#include "Activity/ActivityView.h"
#include "Activity/SystemMonitor.h"
#include "Cleaning/CategoryCard.h"
#include "Cleaning/Cleaner.h"
#include "Core/Fmt.h"
#include "Core/Journal.h"
#include "Health/BilanVue.h"
#include "Kit/Checkbox.h"
#include "Kit/TextLine.h"
#include "Kit/ZibouView.h"
#include "MacInfo/MacInfoView.h"
#include "MenuBar/Alerts.h"
#include "MenuBar/MenuBarPanel.h"
#include "MenuBar/MesuresPanneau.h"
#include "MenuBarSupport.h"
#include "Startup/StartupModel.h"
#include "Support.h"
#include "Updates/UpdatesModel.h"

namespace {

struct IdleStream : TopStream::Source {
  bool start(int, std::function<void(const QByteArray&)>) override { return true; }
  void stop() override {}
};

// The tray panel on a monitor, reading no battery and no network of this machine.
struct Tray {
  StartupModel startup;
  ZibouState zibou{50};
  QList<std::optional<Section>> opened;
  std::unique_ptr<MenuBarPanel> panel;

  explicit Tray(SystemMonitor& monitor, ActivityModel* activity = nullptr) {
    MesuresPanneau::Sources src;
    src.batterie = [] { return std::optional<MesuresPanneau::Batterie>(); };
    src.reseau = [] { return Platform::NetworkTotals{0, 0}; };
    src.now = [] { return QDateTime::currentDateTimeUtc(); };
    MenuBarPanel::Actions actions;
    actions.open = [this](std::optional<Section> s) { opened << s; };
    actions.activity = activity;
    panel = std::make_unique<MenuBarPanel>(monitor, startup, zibou, actions, new MesuresPanneau(src));
  }
  QStringList heaviest() const {
    QStringList out;
    for (TextLine* t : panel->findChildren<TextLine*>(QStringLiteral("appName"))) out << t->text();
    return out;
  }
};

ActivitySources speedSources(const QHash<qint32, QString>& exe,
                             std::function<std::optional<Platform::AppOwner>(const QString&)> owner, int cores) {
  ActivitySources s;
  s.stream = [] { return std::make_unique<IdleStream>(); };
  s.executable = [exe](qint32 pid) -> std::optional<QString> {
    return exe.contains(pid) ? std::optional(exe.value(pid)) : std::nullopt;
  };
  s.owner = std::move(owner);
  s.location = [](const ChromiumBrowser&) { return std::optional<QString>(); };
  s.cores = [cores] { return cores; };
  s.ownPid = 99;
  return s;
}

ProcessGroup group(const QString& name, std::optional<QString> bundle, double cpu, qint64 mem, int count = 1) {
  ProcessGroup g;
  g.name = name;
  g.bundlePath = std::move(bundle);
  g.cpu = cpu;
  g.mem = mem;
  g.count = count;
  return g;
}

}  // namespace

// The tray's "Le plus gourmand" names what the speed screen's memory list puts first: a display
// server bigger than any application, the helpers of an application counted with it, and a
// process whose executable may not be read, all folded alike from one process list.
TEST(OneTruth, FigureHeaviestProcess) {
  const QList<Platform::ProcessFacts> procs{
      {10, QStringLiteral("Xvfb"), 82'000'000, 1},        {11, QStringLiteral("openbox"), 19'800'000, 1},
      {12, QStringLiteral("firefox"), 30'000'000, 1},     {13, QStringLiteral("Web Content"), 40'000'000, 1},
      {14, QStringLiteral("Xorg"), 50'000'000, 1},        {99, QStringLiteral("glimbo"), 900'000'000, 1},
      {2, QStringLiteral("kthreadd"), 0, 0, 0, true},
  };
  const QHash<qint32, QString> exe{{10, "/usr/bin/Xvfb"},
                                   {11, "/usr/bin/openbox"},
                                   {12, "/usr/lib/firefox/firefox"},
                                   {13, "/usr/lib/firefox/firefox"},
                                   {99, "/opt/glimbo/glimbo"}};
  auto owner = [](const QString& e) -> std::optional<Platform::AppOwner> {
    if (e.startsWith(QLatin1String("/usr/lib/firefox/"))) return Platform::AppOwner{"/usr/lib/firefox", "Firefox", {}};
    if (e == QLatin1String("/usr/bin/openbox")) return Platform::AppOwner{"/usr/bin/openbox", "Openbox", {}};
    if (e.startsWith(QLatin1String("/opt/glimbo/"))) return Platform::AppOwner{"/opt/glimbo", "Glimbo", {}};
    return std::nullopt;
  };

  // The speed screen, fed the frame its stream writes from that list, sorted by memory.
  ActivityModel speed(speedSources(exe, owner, 1));
  speed.start();
  TopText::Previous prev;
  QList<Platform::ProcessFacts> rows = procs;
  rows.removeIf([](const Platform::ProcessFacts& p) { return p.kernelThread; });
  speed.receive(ProcessGroups::parseTop(QString::fromUtf8(TopText::write(rows, prev, 0))));
  speed.setSort(ActivityModel::Sort::memory);
  QStringList memoryList;
  for (const ProcessGroup& g : speed.top()) memoryList << g.name;
  ASSERT_GE(memoryList.size(), 2);
  EXPECT_EQ(memoryList.first(), QStringLiteral("Xvfb"));

  // The tray, on the monitor's listing of the same processes.
  MonitorSources m;
  m.processes = [procs] { return procs; };
  m.executable = [exe](qint64 pid) -> std::optional<QString> {
    return exe.contains(qint32(pid)) ? std::optional(exe.value(qint32(pid))) : std::nullopt;
  };
  m.owner = owner;
  m.ownPid = 99;
  m.ownFolder = QStringLiteral("/opt/glimbo");
  SystemMonitor monitor(m);
  monitor.refresh(true);
  Tray tray(monitor);
  EXPECT_EQ(tray.heaviest(), memoryList.mid(0, 2));
  // The memory alert names the same one.
  const AlertReadings alert = AlertReadings::from(monitor);
  ASSERT_TRUE(alert.topApp);
  EXPECT_EQ(alert.topApp->first, memoryList.first());

  // Coming back to the speed screen shows its last reading until the next one, never the
  // wait for a first one.
  const QList<ProcessGroup> seen = speed.groups();
  ASSERT_FALSE(seen.isEmpty());
  const auto when = speed.updated();
  speed.stop();
  speed.start();
  EXPECT_EQ(speed.groups(), seen);
  EXPECT_EQ(speed.updated(), when);
  ActivityLiveCard card(speed);
  EXPECT_EQ(card.shownRows().size(), std::min<qsizetype>(8, seen.size()));
  EXPECT_FALSE(card.placeholder()->isVisibleTo(&card));
  speed.receive(ProcessGroups::parseTop(QString::fromUtf8(TopText::write(rows, prev, 0))));
  EXPECT_FALSE(speed.groups().isEmpty());
}

// Uptime: the tray's tile and the machine screen write the monitor's one figure in one form; 23
// minutes never reads "0 h".
TEST(OneTruth, FigureUptime) {
  struct Case {
    double seconds;
    const char* shown;
  };
  const Case cases[] = {{23 * 60, "23 min"}, {3'599, "59 min"}, {5 * 3600 + 12 * 60, "5 h 12 min"}, {90'000, "1 j 1 h"}};
  for (const Case& c : cases) {
    MonitorState state = menubarfx::calm();
    state.uptime = c.seconds;
    auto monitor = menubarfx::monitor(state);
    Tray tray(*monitor);
    const PanelTile* tile = tray.panel->findChild<PanelTile*>(QStringLiteral("tileUptime"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->valeur(), QString::fromUtf8(c.shown)) << c.seconds;
    EXPECT_EQ(tile->valeur(), MacInfoView::uptime(monitor->uptime())) << c.seconds;
  }
}

// The speed screen's processor conventions: the rows give a group's share of one core, as top
// does, the headline its share of the whole processor, and the headline speaks of what the chosen
// tab sorts by.
TEST(OneTruth, FigureProcessorShare) {
  ActivityModel model(speedSources({}, {}, 8));
  ActivityLiveCard card(model);
  card.setAttribute(Qt::WA_DontShowOnScreen);
  card.show();
  const qint64 mem = 12'400'000;

  model.setGroups({group("cc1plus", std::nullopt, 494, 200'000'000), group("Éditeur", QStringLiteral("/opt/editor"), 30, mem)},
                  QDateTime::currentDateTimeUtc());
  ASSERT_FALSE(card.shownRows().isEmpty());
  EXPECT_EQ(card.shownRows().first()->cpuLabel()->text(), QStringLiteral("494 %"));
  EXPECT_EQ(card.headline(), L("%@ occupe %@ du processeur.", "cc1plus", "62 %"));

  // A light first group: on the processor tab the headline still speaks of the processor.
  model.setGroups({group("Éditeur", QStringLiteral("/opt/editor"), 30, mem)}, QDateTime::currentDateTimeUtc());
  EXPECT_EQ(card.shownRows().first()->cpuLabel()->text(), QStringLiteral("30 %"));
  EXPECT_EQ(card.headline(), L("%@ occupe %@ du processeur.", "Éditeur", "4 %"));
  model.setSort(ActivityModel::Sort::memory);
  EXPECT_EQ(card.headline(), L("%@ utilise %@ de mémoire.", "Éditeur", Fmt::bytes(mem, true)));
}

// The tray's memory "Libérer" opens the speed screen on its memory tab.
TEST(OneTruth, FigureMemoryButtonOpensTheMemoryTab) {
  ActivityModel speed(speedSources({}, {}, 1));
  ASSERT_EQ(speed.sort(), ActivityModel::Sort::cpu);
  auto monitor = menubarfx::monitor(menubarfx::calm());
  Tray tray(*monitor, &speed);
  tray.panel->findChild<PanelTile*>(QStringLiteral("tileMemory"))->bouton()->click();
  EXPECT_EQ(tray.opened, (QList<std::optional<Section>>{Section::activity}));
  EXPECT_EQ(speed.sort(), ActivityModel::Sort::memory);
}

// The dashboard's applications card counts what the updates screen lists, the system's updates
// included, and says "Non vérifié" only when nothing at all could be checked.
TEST(OneTruth, FigureUpdateCount) {
  QList<SystemUpdate> many;
  for (int i = 0; i < 161; ++i) many << SystemUpdate{QStringLiteral("paquet-%1 2.%1").arg(i)};
  struct Case {
    const char* name;
    SystemCheck system;
    const char* tile;
  };
  const Case cases[] = {
      {"161 system updates, no application source", {true, many}, "161 mises à jour"},
      {"one system update", {true, QList<SystemUpdate>{many.first()}}, "1 mise à jour"},
      {"the system read, nothing pending", {true, QList<SystemUpdate>{}}, "À jour"},
      {"the system check failed", {true, std::nullopt}, "Non vérifié"},
      {"no way to read the system", {false, std::nullopt}, "Non vérifié"},
  };
  for (const Case& c : cases) {
    UpdatesEnv env;
    env.systemCheck = [s = c.system](double) { return s; };
    UpdatesModel updates(env);
    updates.scan();
    ASSERT_TRUE(testsupport::waitFor([&] { return !updates.scanning() && !updates.systemScanning(); })) << c.name;
    BilanModeles models;
    models.updates = &updates;
    EXPECT_EQ(BilanVue::apercu(Famille::applications, models), QString::fromUtf8(c.tile)) << c.name;
    EXPECT_EQ(updates.listedCount(), updates.apps().size() + updates.system().size()) << c.name;
  }
}

// Tick states: a category with nothing to clean shows no tick, a row is never ticked under an
// unticked category, and ticking a row there ticks the category with that row alone.
TEST(OneTruth, FigureTickStates) {
  QTemporaryDir tmp;
  Journal journal(tmp.filePath(QStringLiteral("journal.json")));
  Cleaner cleaner(CleanEnv::under(tmp.path()), &journal);
  auto category = [](const char* id, bool selected, QList<bool> items) {
    CleanCategory c;
    c.id = QString::fromUtf8(id);
    c.title = c.explanation = c.id;
    c.mode = CleanMode::trash;
    c.selected = selected;
    c.expanded = true;
    for (qsizetype i = 0; i < items.size(); ++i)
      c.items << CleanItem(QStringLiteral("/home/u/.config/%1-%2").arg(c.id).arg(i), 2'000'000, items[i]);
    return c;
  };
  struct Case {
    const char* what;
    CleanCategory category;
    bool boxShown;
    QList<bool> rowsShown;
  };
  const QList<Case> cases{
      {"nothing to clean, selected", category("vide", true, {}), false, {}},
      {"nothing to clean, not selected", category("vide2", false, {}), false, {}},
      {"unticked, rows selected underneath", category("orphans", false, {true, true, false}), false, {false, false, false}},
      {"ticked", category("ticked", true, {true, false}), true, {true, false}},
  };
  for (const Case& c : cases) {
    cleaner.setCategories({c.category});
    CategoryCard card(cleaner, c.category.id, {});
    ASSERT_TRUE(card.checkbox()) << c.what;
    EXPECT_EQ(card.checkbox()->isOn(), c.boxShown) << c.what;
    QList<bool> rows;
    for (const Checkbox* b : card.itemCheckboxes()) rows << b->isOn();
    EXPECT_EQ(rows, c.rowsShown) << c.what;
  }

  // Ticking the third row of the unticked category: the category with that row alone.
  cleaner.setCategories({category("orphans", false, {true, true, false})});
  CategoryCard card(cleaner, QStringLiteral("orphans"), {});
  card.itemCheckboxes()[2]->click();
  QList<bool> rows;
  for (const Checkbox* b : card.itemCheckboxes()) rows << b->isOn();
  EXPECT_TRUE(card.checkbox()->isOn());
  EXPECT_EQ(rows, (QList<bool>{false, false, true}));
  EXPECT_EQ(cleaner.selectedTotal(), 2'000'000);
}
