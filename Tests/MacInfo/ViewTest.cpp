// The information screen's texts, thresholds and cards, and its pictures in both languages.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>

#include "Activity/SystemMonitor.h"
#include "Kit/SecondaryButton.h"
#include "Kit/TextLine.h"
#include "Kit/Theme.h"
#include "MacInfo/MacInfoKit.h"
#include "MacInfo/MacInfoModel.h"
#include "MacInfo/MacInfoView.h"
#include "IconThemeFixture.h"
#include "MacInfoSupport.h"
#include "Support.h"

using namespace macinfofx;
using testsupport::waitFor;

// Time is cut, not rounded: 3599 seconds give 59 minutes. From one day on the minutes are dropped:
// 200000 is 2 days (172800) and 27200 more, or 7 hours with 33 minutes left out. A negative time
// counts as zero.
TEST(MacInfoView, UptimeWording) {
  const struct {
    double seconds;
    const char* french;
  } cases[] = {{59, "0 min"}, {3599, "59 min"}, {3600, "1 h 0 min"}, {3725, "1 h 2 min"},
               {86400, "1 j 0 h"}, {200000, "2 j 7 h"}, {-5, "0 min"}};
  for (const auto& c : cases) EXPECT_EQ(MacInfoView::uptime(c.seconds), QString::fromUtf8(c.french)) << c.seconds;
  English en;
  EXPECT_EQ(MacInfoView::uptime(200000), QStringLiteral("2 d 7 h"));
}

TEST(MacInfoView, TemperatureRows) {
  const testsupport::SourceWording sourceWording;
  // Joins the rows into one line, so a case checks their texts, number and order together. The "!"
  // marks a row whose good is false; an unset good compares unequal to false and gets no mark.
  const auto texts = [](const Temperatures& t, ThermalState s) {
    QStringList out;
    for (const MacInfo::Row& r : MacInfoView::temperatureRows(t, s))
      out << r.label + QStringLiteral("=") + r.value + (r.good == false ? QStringLiteral("!") : QString());
    return out.join(u'|');
  };
  Temperatures chip;
  // Shown as 50 but still "frais", while 52.4 further down is shown as 52 and reads "tiède": the
  // step between the two words lies between these readings.
  chip.chip = 49.5;
  chip.chipMax = 61.2;
  chip.ssd = 38;
  EXPECT_EQ(texts(chip, ThermalState::nominal),
            QStringLiteral("Puce=50 °C · frais|Cœur le plus chaud=61 °C|Disque (SSD)=38 °C|État selon macOS=Normal"));
  Temperatures battery;
  // Without a chip reading the first row says that the sensors are unavailable, yet a battery
  // reading still gets its own row after it.
  battery.battery = 31.4;
  EXPECT_EQ(texts(battery, ThermalState::fair),
            QStringLiteral("Capteurs=Indisponibles sur ce Mac|Batterie=31 °C|État selon macOS=Un peu chaud"));
  // Only the states in which the chip is slowed down are marked as a warning; "Un peu chaud" above
  // is not.
  EXPECT_EQ(texts({}, ThermalState::serious),
            QStringLiteral("Capteurs=Indisponibles sur ce Mac|État selon macOS=Chaud : la puce est ralentie!"));
  EXPECT_EQ(texts({}, ThermalState::critical).section(u'|', 1), QStringLiteral("État selon macOS=Critique : la puce est ralentie!"));
  Temperatures warm;
  warm.chip = 52.4;
  EXPECT_EQ(MacInfoView::temperatureRows(warm, ThermalState::nominal).at(0).value, QStringLiteral("52 °C · tiède"));
  // The third argument changes the label of the last row, so that a system other than macOS is not
  // called by that name.
  EXPECT_EQ(MacInfoView::temperatureRows({}, ThermalState::nominal, true).constLast().label, QStringLiteral("État selon le système"));
}

TEST(MacInfoView, HeroSerialAndMemoryTexts) {
  const struct {
    const char* marketing;
    const char* name;
    const char* subtitle;
  } names[] = {{"MacBook Air 13 pouces (M4, 2025)", "MacBook Air 13 pouces", "M4 · 2025"},
               {"Mac mini (M2 Pro, 2023)", "Mac mini", "M2 Pro · 2023"},
               {"Mac", "Mac", ""},
               {"", "", ""}};
  for (const auto& n : names) {
    // The part in brackets becomes the subtitle, with its commas turned into dots. A name without
    // brackets is kept whole and has no subtitle.
    const auto h = MacInfoView::heroName(QString::fromUtf8(n.marketing));
    EXPECT_EQ(h.name, QString::fromUtf8(n.name)) << n.marketing;
    EXPECT_EQ(h.subtitle, QString::fromUtf8(n.subtitle)) << n.marketing;
  }
  // A hidden serial shows one bullet for each character but at least 10: 12 characters give 12,
  // while 4 characters or none give 10. A missing serial therefore looks hidden until it is
  // revealed, when it turns into "-".
  EXPECT_EQ(MacInfoView::serialText(QStringLiteral("C02ABCDEFGHI"), false), QString(12, QChar(0x2022)));
  EXPECT_EQ(MacInfoView::serialText(QStringLiteral("ABCD"), false), QString(10, QChar(0x2022)));
  EXPECT_EQ(MacInfoView::serialText(QString(), false), QString(10, QChar(0x2022)));
  EXPECT_EQ(MacInfoView::serialText(QString(), true), QStringLiteral("-"));
  // A total of 0 is counted as 1, so nothing is divided by zero: 8 × 2^30 × 100 = 858993459200.
  // With a real total of 16 × 2^30 the same use gives 50.
  EXPECT_EQ(MacInfoView::memoryUse(8LL << 30, 0), QStringLiteral("8 Go · 858993459200 %"));
  EXPECT_EQ(MacInfoView::memoryUse(8LL << 30, 16LL << 30), QStringLiteral("8 Go · 50 %"));
  English en;
  EXPECT_EQ(MacInfoView::memoryUse(8LL << 30, 16LL << 30), QStringLiteral("8 GB · 50%"));
}

TEST(MacInfoView, StorageAndBatteryThresholds) {
  // Each limit is tested on both of its sides. For the fill the limit itself belongs to the milder
  // colour: 0.85 is still warn and 0.65 still plain. For the capacity it also belongs to the
  // milder one, but from below: 80 is warn and 85 plain.
  EXPECT_EQ(FillBar::colorFor(0.86), Palette::bad);
  EXPECT_EQ(FillBar::colorFor(0.85), Palette::warn);
  EXPECT_EQ(FillBar::colorFor(0.66), Palette::warn);
  EXPECT_EQ(FillBar::colorFor(0.65), Theme::white(0.78));
  EXPECT_EQ(CapacityRing::colorFor(79), Palette::bad);
  EXPECT_EQ(CapacityRing::colorFor(80), Palette::warn);
  EXPECT_EQ(CapacityRing::colorFor(84), Palette::warn);
  EXPECT_EQ(CapacityRing::colorFor(85), Theme::white(0.78));
  // The advice changes its wording at the same 80 as the ring changes colour; moving one limit
  // without the other would make them disagree.
  EXPECT_TRUE(MacInfoView::batteryAdvice(79).startsWith(QStringLiteral("Ta batterie ne tient plus que 79 %")));
  EXPECT_TRUE(MacInfoView::batteryAdvice(80).startsWith(QStringLiteral("Capacité de 80 %")));

  MacInfo i;
  EXPECT_EQ(MacInfoView::batteryCapacity(i), 0);
  BatteryHealth h;
  h.designCapacity = 5000;
  h.maxCapacity = 4525;
  i.batteryHealth = h;
  // 4525 of 5000 is 90.5 %, rounded to 91. This is worked out only when no capacity was reported.
  EXPECT_EQ(MacInfoView::batteryCapacity(i), 91);
  i.batteryMaxCapacity = 104;
  // A reported capacity takes precedence over the computed one and is not capped at 100.
  EXPECT_EQ(MacInfoView::batteryCapacity(i), 104);

  i.ssdFree = 10;
  i.ssdTotal = 100;
  // The pair is taken whole from one source. A free size of 0 from the monitor means that it has
  // no figure yet, so its total of 500 is ignored too; mixing them would give 10 free of 500.
  EXPECT_EQ(MacInfoView::diskFigures(i, 0, 500), std::make_pair(qint64(10), qint64(100)));
  EXPECT_EQ(MacInfoView::diskFigures(i, 40, 500), std::make_pair(qint64(40), qint64(500)));
}

TEST(MacInfoView, RowKit) {
  // The row comes back without a parent, so the test owns it and must delete it.
  std::unique_ptr<QWidget> warn(MacInfoKit::row(MacInfo::Row(QStringLiteral("Pare-feu"), QString(), false)));
  EXPECT_TRUE(warn->findChild<QWidget*>(QStringLiteral("rowWarning")));
  EXPECT_EQ(warn->findChild<TextLine*>(QStringLiteral("rowValue"))->text(), QStringLiteral("-"));
  for (std::optional<bool> g : {std::optional<bool>(true), std::optional<bool>()}) {
    std::unique_ptr<QWidget> r(MacInfoKit::row(MacInfo::Row(QStringLiteral("a"), QStringLiteral("b"), g)));
    EXPECT_FALSE(r->findChild<QWidget*>(QStringLiteral("rowWarning")));
  }
  // A long value is cut in the middle; the label stays whole.
  const QString longValue = QStringLiteral("début-") + QString(200, u'x') + QStringLiteral("-fin");
  std::unique_ptr<QWidget> r(MacInfoKit::row(MacInfo::Row(QStringLiteral("Étiquette"), longValue)));
  // The cut depends on the width, so the row needs a size and a layout pass before shown() means
  // anything. text() would still give the full value.
  r->resize(300, 24);
  r->show();
  QCoreApplication::processEvents();
  const QString shown = r->findChild<TextLine*>(QStringLiteral("rowValue"))->shown();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("début")) && shown.endsWith(QStringLiteral("fin"))) << shown.toStdString();
  EXPECT_EQ(r->findChild<TextLine*>(QStringLiteral("rowLabel"))->shown(), QStringLiteral("Étiquette"));
  std::unique_ptr<QLabel> m(MacInfoKit::mono(QString()));
  EXPECT_EQ(m->text(), QStringLiteral("-"));
}

namespace {
// A monitor source set that reads nothing from the machine: no memory, disk, temperatures or
// processes. What a test then sees on screen comes from the description or from loadDemo(), and
// gives the same result on any computer.
MonitorSources quietSources() {
  MonitorSources s;
  s.memory = [] { return std::optional<Platform::MemoryFacts>(); };
  s.ticks = [] { return std::optional<QList<Platform::CpuTicks>>(); };
  s.volume = [] { return std::optional<Platform::VolumeFacts>(); };
  s.temperatures = [] { return Temperatures(); };
  s.thermal = [] { return ThermalState::nominal; };
  s.uptime = [] { return std::optional<double>(); };
  s.processes = [] { return QList<Platform::ProcessFacts>(); };
  s.executable = [](qint64) { return std::optional<QString>(); };
  s.owner = [](const QString&) { return std::optional<Platform::AppOwner>(); };
  s.icon = [](const Platform::AppOwner&) { return QPixmap(); };
  s.windowVisible = [] { return false; };
  s.now = [] { return QDateTime::currentDateTime(); };
  s.quit = [](qint64) { return false; };
  return s;
}

// Chosen so that the cards have something to warn about: a capacity of 82 falls in the warn band,
// the drive status is a failing one and the firewall is off. The drive sizes are left at their
// starting values, so the storage figures must come from the monitor.
MacInfo laptop() {
  MacInfo i;
  i.marketingName = QStringLiteral("MacBook Pro 14 pouces (M3 Pro, fin 2023)");
  i.computerName = QStringLiteral("Atelier");
  i.modelIdentifier = QStringLiteral("Mac15,6");
  i.serial = QStringLiteral("C02XK1ZZJGH5");
  i.chip = QStringLiteral("Apple M3 Pro");
  i.hasBattery = true;
  i.charging = true;
  i.batteryCharge = 64;
  i.batteryMaxCapacity = 82;
  i.batteryCondition = QStringLiteral("Bon état");
  i.ssdName = QStringLiteral("APPLE SSD");
  i.ssdVerified = false;
  i.ssdSmart = QStringLiteral("Failing");
  i.security = {MacInfo::Row(QStringLiteral("Pare-feu"), QStringLiteral("Désactivé"), false)};
  return i;
}

QImage render(QWidget* w, const QString& name, QSize size = {1040, 700}) {
  w->resize(size);
  // Set before show(), so the widget is laid out and can be drawn without a window appearing on
  // the screen.
  w->setAttribute(Qt::WA_DontShowOnScreen);
  w->show();
  QCoreApplication::processEvents();
  // Twice as many pixels with a ratio of 2 keeps the layout at the given size and doubles the
  // sharpness: 1040 × 700 gives a picture of 2080 × 1400. The fill comes before the drawing
  // because a new pixmap holds undefined content.
  QPixmap pix(size * 2);
  pix.setDevicePixelRatio(2);
  pix.fill(QColor(24, 18, 28));
  w->render(&pix);
  // Pictures are written only when this folder is set; otherwise the drawing still runs and the
  // image is just returned.
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (!dir.isEmpty()) pix.save(dir + u'/' + name + QStringLiteral(".png"));
  return pix.toImage();
}
}  // namespace

TEST(MacInfoView, CardsFollowTheDescription) {
  MacInfoModel::Sources src;
  src.firewallSwitchable = [] { return true; };
  MacInfoModel model(src);
  SystemMonitor monitor(quietSources());
  MonitorState state;
  state.memUsed = 6LL << 30;
  state.memTotal = 16LL << 30;
  state.diskFree = 100;
  state.diskTotal = 1000;
  monitor.loadDemo(state);
  // The view is made before there is a description, so it starts on the loading card and has to
  // follow the model by itself when setInfo() comes.
  MacInfoView view(model, monitor);
  EXPECT_TRUE(view.page()->findChild<QWidget*>(QStringLiteral("loadingCard")));
  model.setInfo(laptop());
  QWidget* page = view.page();
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("loadingCard")));
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("batteryCard")));
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("powerCard")));
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("firewallLine")));
  // The share is the used part, from the monitor's figures: (1000 - 100) / 1000 = 0.9.
  EXPECT_DOUBLE_EQ(page->findChild<FillBar*>()->share(), 0.9);
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("serialValue"))->text(), QString(12, QChar(0x2022)));
  page->findChild<SecondaryButton*>(QStringLiteral("serialEye"))->click();
  // The page is asked for again after the click, as after each change of description, since the
  // view may have rebuilt it and an old pointer could be dangling.
  EXPECT_EQ(view.page()->findChild<QLabel*>(QStringLiteral("serialValue"))->text(), QStringLiteral("C02XK1ZZJGH5"));

  MacInfo desktop = laptop();
  desktop.hasBattery = false;
  // The same description now counts as read from the kernel, which takes out the rows that path
  // cannot fill, even though the drive status text is still there. The Bluetooth row stays
  // although no device is listed.
  desktop.fromKernel = true;
  desktop.security = {MacInfo::Row(QStringLiteral("Pare-feu"), QStringLiteral("Activé"), true)};
  model.setInfo(desktop);
  page = view.page();
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("powerCard")));
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("firewallLine")));
  QStringList labels;
  for (TextLine* l : page->findChildren<TextLine*>(QStringLiteral("rowLabel"))) labels << l->text();
  EXPECT_FALSE(labels.contains(QStringLiteral("Graphisme")));  // no graphics cores here
  EXPECT_FALSE(labels.contains(QStringLiteral("Santé")));      // nor the drive's self-test
  EXPECT_TRUE(labels.contains(QStringLiteral("Bluetooth")));
}

// The hero shows the icon theme's computer; the demonstration its own drawing, whatever the theme
// of the system that renders it.
TEST(MacInfoView, HeroPictureFromTheIconThemeButDrawnInTheDemonstration) {
  const testsupport::IconTheme theme({{"computer-laptop", QColor(200, 40, 40)}});
  MacInfoModel model{MacInfoModel::Sources()};
  SystemMonitor monitor(quietSources());
  MacInfo portable = laptop();
  portable.laptop = true;
  {
    // The demonstration lasts for this block only. The view inside is destroyed before it ends, so
    // the second view is built entirely outside it.
    const testsupport::DemoMode demo;
    MacInfoView view(model, monitor);
    model.setInfo(portable);
    const auto* picture = view.page()->findChild<MachinePicture*>();
    ASSERT_TRUE(picture);
    // A null image means that the widget paints its own drawing.
    EXPECT_TRUE(picture->image().isNull());
  }
  // The description is cleared so that the second view, like the first, starts without one and
  // gets it through setInfo().
  model.setInfo(std::nullopt);
  MacInfoView view(model, monitor);
  model.setInfo(portable);
  const auto* picture = view.page()->findChild<MachinePicture*>();
  ASSERT_TRUE(picture);
  // The theme's picture, as the icons keep it (its choice by kind of machine is theirs).
  ASSERT_FALSE(picture->image().isNull());
  // Equal cache keys mean the very same pixmap, not just one that looks alike. The true asks for
  // the portable kind, to match the laptop flag set above.
  EXPECT_EQ(picture->image().cacheKey(), Icons::computer(true).cacheKey());
}

// A switch cancelled or failed leaves the firewall line as it was, its button ready again, and a
// line below it says what happened.
TEST(MacInfoView, FirewallSwitchNotThroughSaysSo) {
  using Platform::AdminOutcome;
  const QList<std::pair<AdminOutcome, QString>> cases = {
      {AdminOutcome::cancelled, "Pare-feu laissé désactivé : tu as annulé la demande de mot de passe."},
      {AdminOutcome::failed, "Le pare-feu n'a pas pu être activé."},
  };
  for (const auto& [outcome, line] : cases) {
    MacInfoModel::Sources src;
    src.firewallSwitchable = [] { return true; };
    src.switchFirewallOn = [outcome] { return outcome; };
    // The firewall stays off in both cases, so the outcome alone decides which sentence is shown.
    src.firewallOn = [] { return std::optional<bool>(false); };
    MacInfoModel model(src);
    SystemMonitor monitor(quietSources());
    MacInfoView view(model, monitor);
    model.setInfo(laptop());
    // Checked before the click, so that the note found afterwards is known to come from this
    // switch.
    EXPECT_FALSE(view.page()->findChild<QLabel*>(QStringLiteral("firewallNote")));
    view.page()->findChild<SecondaryButton*>(QStringLiteral("enableFirewall"))->click();
    ASSERT_TRUE(waitFor([&] { return !model.firewallBusy(); })) << line.toStdString();
    // Fetched after the switch has ended, so that the line, the button and the note are all looked
    // up on the current page.
    QWidget* page = view.page();
    ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("firewallLine"))) << line.toStdString();
    EXPECT_EQ(page->findChild<SecondaryButton*>(QStringLiteral("enableFirewall"))->text(), QStringLiteral("Activer"));
    const auto* note = page->findChild<QLabel*>(QStringLiteral("firewallNote"));
    ASSERT_TRUE(note) << line.toStdString();
    EXPECT_EQ(note->text(), line);
  }
}

// The system's name and its kernel each have a row and show whole however narrow the card: a value
// too long goes on to another line, broken between words.
TEST(MacInfoView, SystemNameAndKernelAreNeverCut) {
  // The braces matter: with round brackets this would declare a function taking Sources, not a
  // model.
  MacInfoModel model{MacInfoModel::Sources()};
  SystemMonitor monitor(quietSources());
  MacInfo info = laptop();
  info.fromKernel = true;
  info.macOS = QStringLiteral("Fedora Linux 40 (Workstation Edition)");
  info.kernel = QStringLiteral("6.8.5-301.fc40.x86_64");
  model.setInfo(info);
  MacInfoView view(model, monitor);
  for (int width : {1040, 640}) {
    // Called for its layout more than for its picture: the heights and widths below are only right
    // once the view has been shown at this size.
    render(&view, QStringLiteral("macinfo-system-%1").arg(width), {width, 1200});
    // The value labels by the text of their row's label, so the checks do not depend on the order
    // of the rows.
    QHash<QString, QLabel*> values;
    for (QWidget* r : view.page()->findChild<QWidget*>(QStringLiteral("systemCard"))->findChildren<QWidget*>(QStringLiteral("infoRow")))
      if (auto* v = r->findChild<QLabel*>(QStringLiteral("rowValue"))) values.insert(r->findChild<TextLine*>(QStringLiteral("rowLabel"))->text(), v);
    ASSERT_EQ(values.keys().size(), 2) << width;
    for (const auto& [label, text] : {std::pair{QStringLiteral("Système"), info.macOS}, std::pair{QStringLiteral("Noyau"), info.kernel}}) {
      const QLabel* v = values.value(label);
      ASSERT_TRUE(v) << label.toStdString();
      EXPECT_EQ(v->text(), text) << width;
      // Every line it needs at its width, and never narrower than its longest word.
      EXPECT_GE(v->height(), v->heightForWidth(v->width())) << label.toStdString() << " at " << width;
      EXPECT_GE(v->width(), v->minimumSizeHint().width()) << label.toStdString() << " at " << width;
    }
    // Narrow, the name takes two lines; wide, one.
    const int lines = values.value(QStringLiteral("Système"))->height() / values.value(QStringLiteral("Système"))->fontMetrics().lineSpacing();
    EXPECT_EQ(lines, width < 1000 ? 2 : 1) << width;
  }
}

// The screen of this machine, read for real, in French and in English.
TEST(MacInfoView, RendersThisMachine) {
  for (bool english : {false, true}) {
    // Set before the model reads, because part of the description is worded during the read. It is
    // put back at the end of each pass, so the French pass does not affect the English one.
    English lang(english);
    // Without given sources the model reads the real machine, so the checks below need one that
    // reports a chip, memory, a drive and at least one display.
    MacInfoModel model;
    model.load();
    ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
    ASSERT_TRUE(model.info());
    EXPECT_FALSE(model.info()->chip.isEmpty());
    EXPECT_FALSE(model.info()->memory.isEmpty());
    EXPECT_FALSE(model.info()->macOS.isEmpty());
    EXPECT_GT(model.info()->ssdTotal, 0);
    EXPECT_FALSE(model.info()->displays.isEmpty());
    MacInfoView view(model, SystemMonitor::shared());
    const QString name = english ? QStringLiteral("macinfo-en") : QStringLiteral("macinfo-fr");
    EXPECT_FALSE(render(&view, name).isNull());
    // The whole page, below the fold too.
    EXPECT_FALSE(render(&view, name + QStringLiteral("-whole"), {1040, 1180}).isNull());
    // The report is written beside the pictures, from the same description, so that text and
    // screen can be compared.
    if (!qEnvironmentVariable("GLIMBO_RENDER_DIR").isEmpty()) {
      QFile f(qEnvironmentVariable("GLIMBO_RENDER_DIR") + (english ? QStringLiteral("/report-en.txt") : QStringLiteral("/report-fr.txt")));
      if (f.open(QIODevice::WriteOnly)) f.write(MacInfoModel::report(*model.info()).toUtf8());
    }
  }
  // The demonstration laptop, for the battery and firewall cards.
  MacInfoModel::Sources src;
  // The button is offered but no switch function is given, so this view is only drawn and its
  // button is not clicked.
  src.firewallSwitchable = [] { return true; };
  MacInfoModel model(src);
  model.setInfo(laptop());
  MacInfoView view(model, SystemMonitor::shared());
  EXPECT_FALSE(render(&view, QStringLiteral("macinfo-laptop-fr")).isNull());
}
