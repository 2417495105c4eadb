// The panel built on a fixed machine state: its buttons lead where they say, it starts and stops
// its measures with its visibility, and it renders offscreen at scale 2 in French and English
// (with GLIMBO_RENDER_DIR set, the pictures are written there to be looked at).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Kit/TextLine.h"
#include "Kit/ZibouView.h"
#include "MenuBar/MenuBarLabel.h"
#include "MenuBar/MenuBarPanel.h"
#include "MenuBar/MesuresPanneau.h"
#include "MenuBarSupport.h"
#include "Startup/StartupModel.h"
#include "Support.h"

using namespace menubarfx;

namespace {

MonitorState busy() {
  MonitorState s = calm();
  s.memUsed = 14'200'000'000;
  s.memTotal = 16'000'000'000;
  s.cpu = 0.42;
  s.diskFree = 61'000'000'000;
  s.diskTotal = 500'000'000'000;
  s.temps.chip = 91.2;
  s.uptime = 8 * 86'400 + 4 * 3600;
  AppUsage a;
  a.id = a.name = QStringLiteral("Navigateur <i>web</i> avec un nom vraiment très long");
  a.memory = 3'400'000'000;
  AppUsage b;
  b.id = b.name = QStringLiteral("Éditeur");
  b.memory = 900'000'000;
  AppUsage c;
  c.id = c.name = QStringLiteral("Troisième");
  c.memory = 100'000'000;
  s.apps = {a, b, c};
  return s;
}

struct Panel {
  std::unique_ptr<SystemMonitor> monitor;
  StartupModel startup;
  ZibouState zibou{50};
  QList<std::optional<Section>> opened;
  int settings = 0;
  int quits = 0;
  std::optional<MesuresPanneau::Batterie> battery;
  Platform::NetworkTotals totals{1'000'000, 2'000'000};
  std::unique_ptr<MenuBarPanel> panel;

  explicit Panel(const MonitorState& state, std::optional<MesuresPanneau::Batterie> b = std::nullopt)
      : monitor(menubarfx::monitor(state)), battery(b) {
    MesuresPanneau::Sources src;
    src.batterie = [this] { return battery; };
    src.reseau = [this] { return totals; };
    src.now = [] { return QDateTime::currentDateTimeUtc(); };
    MenuBarPanel::Actions actions;
    actions.open = [this](std::optional<Section> s) { opened << s; };
    actions.settings = [this] { ++settings; };
    actions.quit = [this] { ++quits; };
    panel = std::make_unique<MenuBarPanel>(*monitor, startup, zibou, actions, new MesuresPanneau(src));
  }
  template <typename T>
  T* child(const char* name) const { return panel->findChild<T*>(QString::fromLatin1(name)); }
};

QImage render(QWidget* w, const QString& name) {
  w->setAttribute(Qt::WA_DontShowOnScreen);
  w->show();
  w->adjustSize();
  QCoreApplication::processEvents();
  QPixmap pix(w->size() * 2);
  pix.setDevicePixelRatio(2);
  pix.fill(Qt::black);
  w->render(&pix);
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (!dir.isEmpty()) pix.save(dir + u'/' + name + QStringLiteral(".png"));
  return pix.toImage();
}

}  // namespace

TEST(MenuBarPanel, ButtonsLeadWhereTheySay) {
  Panel p(busy());
  p.child<PanelTile>("tileDisk")->bouton()->click();
  p.child<PanelTile>("tileMemory")->bouton()->click();
  p.child<QAbstractButton>("panelOpen")->click();
  p.child<QAbstractButton>("panelSettings")->click();
  p.child<QAbstractButton>("panelQuit")->click();
  EXPECT_EQ(p.opened, (QList<std::optional<Section>>{Section::cleanup, Section::activity, std::nullopt}));
  EXPECT_EQ(p.settings, 1);
  EXPECT_EQ(p.quits, 1);
  // Only the disk and memory tiles carry a button, whatever their alert says.
  EXPECT_EQ(p.child<PanelTile>("tileCpu")->bouton(), nullptr);
  EXPECT_EQ(p.child<PanelTile>("tileUptime")->bouton(), nullptr);
}

TEST(MenuBarPanel, MeasuresRunOnlyWhileShownAndFiguresFollowTheMonitor) {
  Panel p(busy());
  EXPECT_FALSE(p.panel->mesures().running());
  p.panel->setAttribute(Qt::WA_DontShowOnScreen);
  p.panel->show();
  EXPECT_TRUE(p.panel->mesures().running());
  p.panel->hide();
  EXPECT_FALSE(p.panel->mesures().running());

  // Two heaviest applications only; names as plain text.
  auto names = p.panel->findChildren<TextLine*>(QStringLiteral("appName"));
  ASSERT_EQ(names.size(), 2);
  EXPECT_TRUE(names[0]->text().startsWith(QStringLiteral("Navigateur <i>")));
  // The list empties: only the card's title stays.
  MonitorState none = busy();
  none.apps.clear();
  p.monitor->loadDemo(none);
  EXPECT_TRUE(p.panel->findChildren<TextLine*>(QStringLiteral("appName")).isEmpty());
  EXPECT_TRUE(p.panel->findChildren<QLabel*>(QStringLiteral("appMemory")).isEmpty());

  // A battery appears: the uptime tile gives way.
  EXPECT_FALSE(p.child<PanelTile>("tileUptime")->isHidden());
  p.battery = MesuresPanneau::Batterie{80, true};
  p.panel->mesures().lire();
  EXPECT_TRUE(p.child<PanelTile>("tileUptime")->isHidden());
  EXPECT_FALSE(p.child<PanelTile>("tileBattery")->isHidden());
}

TEST(MenuBarPanel, ScoreComesOnlyFromTheProvider) {
  Panel without(busy());
  EXPECT_FALSE(without.panel->score().has_value());
  EXPECT_TRUE(without.child<QWidget>("healthScore")->isHidden());

  MenuBarPanel::setScoreProvider([] { return std::optional<int>(140); });
  Panel with(busy());
  MenuBarPanel::setScoreProvider({});
  EXPECT_EQ(with.panel->score(), 100) << "held to 0 ... 100";
  EXPECT_FALSE(with.child<QWidget>("healthScore")->isHidden());
}

// The demonstration's panel shows its laptop's name, never this machine's, and its battery as
// the information screen shows it.
TEST(MenuBarPanel, DemonstrationShowsTheDemoLaptop) {
  testsupport::DemoMode demo;
  testsupport::SnapshotMode snap;
  Panel p(busy(), MesuresPanneau::Batterie{3, true});
  p.panel->mesures().lire();
  EXPECT_EQ(p.child<TextLine>("hostName")->text(), Demo::machineName());
  EXPECT_EQ(p.panel->mesures().batterie(), (MesuresPanneau::Batterie{Demo::batteryCharge, Demo::batteryCharging}));
  EXPECT_FALSE(p.child<PanelTile>("tileBattery")->isHidden());
}

// The heaviest applications of the demonstration's laptop keep their whole names beside their
// memory, in both languages.
TEST(MenuBarPanel, HeaviestAppsShowTheirWholeNames) {
  MonitorState s = calm();
  AppUsage chrome;
  chrome.id = chrome.name = QStringLiteral("Google Chrome");
  chrome.memory = 3'328'599'654;
  AppUsage photoshop;
  photoshop.id = photoshop.name = QStringLiteral("Photoshop");
  photoshop.memory = 2'576'980'377;
  // Each with its icon, as every application of the demonstration has one.
  QPixmap tile(64, 64);
  tile.fill(Qt::gray);
  chrome.icon = photoshop.icon = tile;
  s.apps = {chrome, photoshop};
  for (bool en : {false, true}) {
    const testsupport::ScopedFlag english(I18n::english, en);
    Panel p(s);
    render(p.panel.get(), QStringLiteral("panel-heaviest"));
    const auto names = p.panel->findChildren<TextLine*>(QStringLiteral("appName"));
    ASSERT_EQ(names.size(), 2);
    for (TextLine* name : names) EXPECT_EQ(name->shown(), name->text()) << (en ? "en" : "fr");
  }
}

TEST(MenuBarPanel, RendersInFrenchAndEnglish) {
  const testsupport::SourceWording sourceWording;
  for (bool en : {false, true}) {
    English lang(en);
    MenuBarPanel::setScoreProvider([] { return std::optional<int>(58); });
    Panel noBattery(busy());
    Panel onBattery(calm(), MesuresPanneau::Batterie{12, false});
    for (Panel* p : {&noBattery, &onBattery}) {
      // Two readings two seconds apart give the rates.
      p->panel->mesures().lire();
      p->totals = {1'000'000 + 2 * 12'300, 2'000'000 + 2 * 1'450'000};
    }
    const QString suffix = en ? QStringLiteral("-en") : QStringLiteral("-fr");
    const QImage a = render(noBattery.panel.get(), QStringLiteral("panel-uptime") + suffix);
    const QImage b = render(onBattery.panel.get(), QStringLiteral("panel-battery") + suffix);
    EXPECT_EQ(noBattery.panel->width(), MenuBarPanel::largeur);
    EXPECT_EQ(a.width(), 2 * MenuBarPanel::largeur);
    EXPECT_FALSE(b.isNull());
    EXPECT_EQ(noBattery.panel->titre(), en ? QStringLiteral("Mac health: Needs care") : QStringLiteral("Santé du Mac : À soigner"));
    // The processor's title is never cut short, even beside a temperature.
    QLabel* cpuTitle = nullptr;
    for (QLabel* l : noBattery.child<PanelTile>("tileCpu")->findChildren<QLabel*>())
      if (l->text() == L("Processeur")) cpuTitle = l;
    ASSERT_NE(cpuTitle, nullptr);
    EXPECT_GE(cpuTitle->width(), cpuTitle->sizeHint().width());
    MenuBarPanel::setScoreProvider({});
  }
  // The tray pictures, for a look.
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (!dir.isEmpty()) {
    MenuBarLabel::icon(false).pixmap(64, 64).save(dir + QStringLiteral("/tray-calm.png"));
    MenuBarLabel::icon(true).pixmap(64, 64).save(dir + QStringLiteral("/tray-warning.png"));
  }
  EXPECT_FALSE(MenuBarLabel::icon(true).pixmap(22, 22).isNull());
}
