// Every threshold of the tray label, the panel and the alerts, in one table: each row states what
// one side of a limit shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <limits>

#include "Kit/ZibouView.h"
#include "Support.h"
#include "Core/Fmt.h"
#include "Kit/Theme.h"
#include "MenuBar/Alerts.h"
#include "MenuBar/MenuBarLabel.h"
#include "MenuBar/MenuBarPanel.h"
#include "MenuBar/MesuresPanneau.h"
#include "MenuBarSupport.h"
#include "Startup/StartupModel.h"

using namespace menubarfx;

namespace {

// Passes no chip temperature, so the answer rests on memory and disk alone. The caller keeps one
// of them low while moving the other across its limit: 9001 of 10000 is 0.9001, above 0.9, and
// gives "triangle", while 9000 gives "none".
QString triangle(qint64 used, qint64 total, double disk) {
  return MenuBarLabel::values(used, total, disk, std::nullopt).warning ? QStringLiteral("triangle") : QStringLiteral("none");
}

// The disk share is pinned at 0.5, well under the 0.9 limit, so the text varies only with memory
// and the chip. An absent or not-a-number chip leaves the percentage alone, without the dot and
// the degrees.
QString labelText(qint64 used, qint64 total, std::optional<double> chip) {
  return MenuBarLabel::text(MenuBarLabel::values(used, total, 0.5, chip));
}

// Turns a colour into a word so that a whole tile compares as one string. A colour outside these
// three comes back as its hexadecimal value with alpha, so a failing row prints what was really
// painted.
QString colour(const QColor& c) {
  if (c == Palette::warn) return QStringLiteral("warn");
  if (c == Palette::textSoft) return QStringLiteral("soft");
  if (c == QColor(Qt::white)) return QStringLiteral("white");
  return c.name(QColor::HexArgb);
}

// One panel built on a state (and a battery), a tile of it described as "value|right|alert|colours".
QString tile(const MonitorState& state, std::optional<MesuresPanneau::Batterie> battery, const char* name,
             std::optional<int> score = std::nullopt) {
  // The monitor, the startup model and the mascot state are declared before the panel, hence
  // destroyed after it: references the panel holds to them stay valid for its whole life.
  auto m = monitor(state);
  StartupModel startup;
  ZibouState zibou(50);
  MesuresPanneau::Sources src;
  // The battery is captured by value and the network totals are zero, so no row depends on the
  // machine running the tests.
  src.batterie = [battery] { return battery; };
  src.reseau = [] { return Platform::NetworkTotals{}; };
  auto* mesures = new MesuresPanneau(src);
  // The measures are read before the panel is built, because the tiles are inspected right after
  // construction, with no refresh or event loop turn in between.
  mesures->lire();
  // The score provider is static, shared by all panels. It is set just before construction and
  // emptied just after, so one row's score cannot leak into the next. The title and its colour are
  // read once it is emptied, so the panel must take the score while it is being built.
  MenuBarPanel::setScoreProvider([score] { return score; });
  MenuBarPanel panel(*m, startup, zibou, {}, mesures);
  MenuBarPanel::setScoreProvider({});
  // "word" is not a tile's object name but a request for the panel's title, answered with two
  // fields, text and colour, instead of a tile's four.
  if (QString::fromLatin1(name) == QLatin1String("word")) {
    return panel.titre() + u'|' + colour(panel.etatColor());
  }
  auto* t = panel.findChild<PanelTile*>(QString::fromLatin1(name));
  // A missing tile and a hidden one read the same. The test is isHidden(), not isVisible(): the
  // panel is never shown, so isVisible() would be false for every tile.
  if (!t || t->isHidden()) return QStringLiteral("hidden");
  // In the last field the value's colour comes before the slash and the right-hand figure's after
  // it, with "-" when there is no such figure. A 14 % battery gives "Sur batterie|14
  // %|alert|soft/warn": the value stays soft and the percentage turns warn.
  return t->valeur() + u'|' + t->droite().value_or(QStringLiteral("-")) + u'|' +
         (t->alerte() ? QStringLiteral("alert") : QStringLiteral("calm")) + u'|' + colour(t->valeurColor()) + u'/' +
         (t->droite() ? colour(t->droiteColor()) : QStringLiteral("-"));
}

// The notices one check posts, as "key:body" lines.
QString alerts(const AlertReadings& r) {
  // Declared before the Alerts object, whose posting callback appends to it by reference. That
  // object is new on each call, so a notice posted for one row cannot silence another. No notice
  // gives an empty string.
  QStringList posted;
  Alerts a({[] { return QDateTime::currentDateTimeUtc(); },
            [&posted](const QString& id, const QString&, const QString& body) { posted << id + u':' + body; }});
  a.check(r, {});
  return posted.join(u'\n');
}

// Readings with half the disk free, so that uptime is the only thing that can post a notice.
AlertReadings up(double seconds) {
  AlertReadings r;
  r.memTotal = 100;
  r.diskTotal = 100;
  r.diskFree = 50;
  r.uptime = seconds;
  return r;
}

// Starts from an uptime of zero to keep the restart notice out. A total of 0 is passed on as it
// is, to exercise the division by 1.
AlertReadings diskFree(qint64 free, qint64 total) {
  AlertReadings r = up(0);
  r.diskFree = free;
  r.diskTotal = total;
  return r;
}

// Changes a fresh copy of the calm state, so rows stay independent and each lambda names only the
// fields that matter to it.
MonitorState with(const std::function<void(MonitorState&)>& change) {
  MonitorState s = calm();
  change(s);
  return s;
}

// The shown text is a function, run only in the final loop, whereas the expected text is computed
// as soon as the table is built.
struct Case {
  const char* name;
  std::function<QString()> shown;
  QString expected;
};

}  // namespace

// Limits are judged on the raw reading, not on the rounded text: a chip at 89.5 shows "90 °C" and
// stays calm, and a processor at 0.851 shows "85 %" and alerts. The two uptime limits differ at
// exactly 604,800 s: the tile is still calm, but the notice is posted.
TEST(MenuBarThresholds, EachSideOfEveryLimit) {
  // The wording and the language are set before the table, since expected texts using L or
  // Fmt::bytes are evaluated while it is built.
  const testsupport::SourceWording sourceWording;
  English french(false);
  const double inf = std::numeric_limits<double>::infinity();
  // NaN compares false with everything, so a plain "below zero" check would let it through; the
  // rate, chip and uptime rows each cover it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Formatted by the same function as the application's sizes, so the disk row checks the tile's
  // wording and not how bytes are written.
  const QString disk70 = Fmt::bytes(150'000'000'000);
  const QList<Case> cases = {
      // The label: the triangle is strictly above 0.9, for memory or disk.
      {"memory at exactly 0.9", [] { return triangle(9000, 10000, 0.5); }, "none"},
      {"memory at 0.9001", [] { return triangle(9001, 10000, 0.5); }, "triangle"},
      {"disk at exactly 0.9", [] { return triangle(1, 10, 0.9); }, "none"},
      {"disk at 0.9001", [] { return triangle(1, 10, 0.9001); }, "triangle"},
      {"memory total 0 divides by 1", [] { return labelText(1, 0, std::nullopt); }, "100%"},
      {"memory total 1 divides by 1", [] { return labelText(1, 1, std::nullopt); }, "100%"},
      {"memory total 0, triangle", [] { return triangle(1, 0, 0.1); }, "triangle"},
      {"a half rounds away from zero", [] { return labelText(905, 1000, std::nullopt); }, "91%"},
      {"just under a half", [] { return labelText(9049, 10000, std::nullopt); }, "90%"},
      {"chip 89.49", [] { return labelText(50, 100, 89.49); }, "50% · 89°"},
      {"chip 89.5", [] { return labelText(50, 100, 89.5); }, "50% · 90°"},
      {"chip 90", [] { return labelText(50, 100, 90.0); }, "50% · 90°"},
      {"chip not a number", [nan] { return labelText(50, 100, nan); }, "50%"},
      {"no percentage space in French", [] { return labelText(1, 4, std::nullopt); }, "25%"},

      // The panel's state word: 85 and more, under 60, else fair; warn colour under 60.
      {"score 85", [] { return tile(calm(), std::nullopt, "word", 85); }, "Santé du Mac : Excellente|white"},
      {"score 84", [] { return tile(calm(), std::nullopt, "word", 84); }, "Santé du Mac : Correcte|white"},
      {"score 60", [] { return tile(calm(), std::nullopt, "word", 60); }, "Santé du Mac : Correcte|white"},
      {"score 59", [] { return tile(calm(), std::nullopt, "word", 59); }, "Santé du Mac : À soigner|warn"},
      {"no score yet", [] { return tile(calm(), std::nullopt, "word"); }, "Santé du Mac|white"},

      // Battery: alert when not charging and under 15; its value line never turns warn.
      {"battery 14 on battery", [] { return tile(calm(), MesuresPanneau::Batterie{14, false}, "tileBattery"); },
       "Sur batterie|14 %|alert|soft/warn"},
      {"battery 14 charging", [] { return tile(calm(), MesuresPanneau::Batterie{14, true}, "tileBattery"); },
       "En charge|14 %|calm|soft/white"},
      {"battery 15 on battery", [] { return tile(calm(), MesuresPanneau::Batterie{15, false}, "tileBattery"); },
       "Sur batterie|15 %|calm|soft/white"},
      {"a battery hides the uptime", [] { return tile(with([](auto& s) { s.uptime = 1e7; }), MesuresPanneau::Batterie{80, false}, "tileUptime"); },
       "hidden"},
      {"no battery: no battery tile", [] { return tile(calm(), std::nullopt, "tileBattery"); }, "hidden"},

      // Processor: the chip alerts from 90 °C; with a right-hand figure the value stays soft.
      {"chip 89.49", [] { return tile(with([](auto& s) { s.cpu = 0.5; s.temps.chip = 89.49; }), std::nullopt, "tileCpu"); },
       "Charge : 50 %|89 °C|calm|soft/white"},
      {"chip 89.5 reads 90 but is below 90", [] { return tile(with([](auto& s) { s.cpu = 0.5; s.temps.chip = 89.5; }), std::nullopt, "tileCpu"); },
       "Charge : 50 %|90 °C|calm|soft/white"},
      {"chip 90", [] { return tile(with([](auto& s) { s.cpu = 0.5; s.temps.chip = 90.0; }), std::nullopt, "tileCpu"); },
       "Charge : 50 %|90 °C|alert|soft/warn"},
      {"processor above 0.85 without chip", [] { return tile(with([](auto& s) { s.cpu = 0.851; }), std::nullopt, "tileCpu"); },
       "Charge : 85 %|-|alert|warn/-"},

      // Uptime: strictly more than a week alerts; days and hours truncated.
      {"uptime 604,799 s", [] { return tile(with([](auto& s) { s.uptime = 604'799; }), std::nullopt, "tileUptime"); },
       "6 j 23 h|-|calm|soft/-"},
      {"uptime 604,800 s", [] { return tile(with([](auto& s) { s.uptime = 604'800; }), std::nullopt, "tileUptime"); },
       "7 j 0 h|-|calm|soft/-"},
      {"uptime 604,801 s", [] { return tile(with([](auto& s) { s.uptime = 604'801; }), std::nullopt, "tileUptime"); },
       "7 j 0 h|-|alert|warn/-"},
      {"duree 3,599 s", [] { return MenuBarPanel::duree(3'599); }, "59 min"},
      {"duree 90,000 s", [] { return MenuBarPanel::duree(90'000); }, "1 j 1 h"},

      // Disk and memory tiles: strictly above 0.85.
      {"disk at 0.7", [] { return tile(with([](auto& s) { s.diskFree = 150'000'000'000; }), std::nullopt, "tileDisk"); },
       "Libre : " + disk70 + "|-|calm|soft/-"},
      {"disk above 0.85", [] { return tile(with([](auto& s) { s.diskFree = 74'000'000'000; }), std::nullopt, "tileDisk").section(u'|', 2, 2); },
       "alert"},
      {"memory at exactly 0.85", [] { return tile(with([](auto& s) { s.memUsed = 85; s.memTotal = 100; }), std::nullopt, "tileMemory"); },
       "Pression : 85 %|-|calm|soft/-"},
      {"memory above 0.85", [] { return tile(with([](auto& s) { s.memUsed = 851; s.memTotal = 1000; }), std::nullopt, "tileMemory"); },
       "Pression : 85 %|-|alert|warn/-"},

      // Rates: anything not a finite, non-negative number is 0; at most 10^15 bytes a second.
      {"rate -1", [] { return MenuBarPanel::debit(-1); }, "0 o/s"},
      {"rate infinity", [inf] { return MenuBarPanel::debit(inf); }, "0 o/s"},
      {"rate minus infinity", [inf] { return MenuBarPanel::debit(-inf); }, "0 o/s"},
      {"rate NaN", [nan] { return MenuBarPanel::debit(nan); }, "0 o/s"},
      {"rate 2e15", [] { return MenuBarPanel::debit(2e15); }, L("%@/s", Fmt::bytes(1'000'000'000'000'000))},
      {"rate 2500.9", [] { return MenuBarPanel::debit(2500.9); }, L("%@/s", Fmt::bytes(2500))},

      // Alerts: a week of uptime (7 whole days) posts; disk strictly under a tenth free.
      {"uptime 604,799 s posts nothing", [] { return alerts(up(604'799)); }, ""},
      {"uptime 604,800 s posts the restart",
       [] { return alerts(up(604'800)); },
       "glimbo.restart:Ton Mac tourne depuis 7 jours. Un redémarrage vide la mémoire et le rend plus rapide."},
      {"uptime not a number posts nothing", [nan] { return alerts(up(nan)); }, ""},
      {"disk free exactly 0.1", [] { return alerts(diskFree(10, 100)); }, ""},
      {"disk free 0.0999",
       [] { return alerts(diskFree(999, 10'000)).section(u':', 0, 0); },
       "glimbo.disk"},
      {"disk total 0 divides by 1", [] { return alerts(diskFree(0, 0)).section(u':', 0, 0); }, "glimbo.disk"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
  // tells which limit moved.
  for (const Case& c : cases) EXPECT_EQ(c.shown(), c.expected) << c.name;
}

TEST(MenuBarThresholds, EnglishPercentagesHaveNoSpace) {
  English english(true);
  EXPECT_EQ(MenuBarPanel::pourcentage(63), QStringLiteral("63%"));
  // The same battery as in the French table: only the words and the space before the percent sign
  // change, not the alert or the colours.
  EXPECT_EQ(tile(calm(), MesuresPanneau::Batterie{14, false}, "tileBattery"), QStringLiteral("On battery|14%|alert|soft/warn"));
  // 90,000 s is 86,400 + 3,600, one day and one hour.
  EXPECT_EQ(MenuBarPanel::duree(90'000), QStringLiteral("1 d 1 h"));
  EXPECT_EQ(MenuBarPanel::debit(0), QStringLiteral("0 B/s"));
  // The label reads the same in both languages.
  EXPECT_EQ(labelText(50, 100, 52.3), QStringLiteral("50% · 52°"));
}

// A tray icon holds no text: its tooltip says what each figure measures.
TEST(MenuBarThresholds, TrayToolTipSaysWhatItMeasures) {
  EXPECT_EQ(MenuBarLabel::toolTip(MenuBarLabel::values(16, 100, 0.5, std::nullopt)), QStringLiteral("Mémoire utilisée : 16%"));
  // 95 of 100 is above 0.9, which adds the closing warning line. The disk, at 0.5, is not the
  // cause, but the sentence covers both. The chip's 52.3 is rounded to 52°.
  EXPECT_EQ(MenuBarLabel::toolTip(MenuBarLabel::values(95, 100, 0.5, 52.3)),
            QStringLiteral("Mémoire utilisée : 95%\nTempérature du processeur : 52°\nLa mémoire ou le disque est presque plein."));
}
