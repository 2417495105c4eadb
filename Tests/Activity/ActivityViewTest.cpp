// The activity screen and its cards, offscreen, built from a model and a history given by the test.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <cmath>

#include "Activity/ActivitySentences.h"
#include "Activity/ActivityView.h"
#include "Activity/BrowserCard.h"
#include "Activity/HistoryCard.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "SheetSupport.h"
#include "Core/Demo.h"
#include "ActivitySupport.h"

namespace {
// Builds the activity screen and its cards from hand-fed data and checks what they show. Tests
// fill an ActivityModel through its setters or a History through setSamples, let the event loop
// run where an update may be deferred, then read labels, rows and sheets or send them events. This
// fixed time stands in for the clock of the model and of the history. Fakes, models and histories
// are declared before the widgets that refer to them and so outlive them. The language and
// demonstration flags are global, so a test that sets one puts it back, and some tests also save
// pictures when GLIMBO_RENDER_DIR is set.
const QDateTime kNow(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);

// A machine with a single process, Slack as pid 501. The lambdas that count streams and record
// quits point back here, so this object must stay in place while a model uses it.
struct Fakes {
  int streams = 0;
  QList<qint64> quits;
  ActivitySources sources() {
    ActivitySources s;
    s.stream = [this]() -> std::unique_ptr<TopStream::Source> {
      ++streams;
      return std::make_unique<IdleSource>();
    };
    // Only Chrome has a location; the other browsers count as not installed for this model.
    s.location = [](const ChromiumBrowser& b) -> std::optional<QString> {
      if (b.bundleID == QLatin1String("com.google.Chrome")) return QStringLiteral("/Applications/Google Chrome.app");
      return std::nullopt;
    };
    s.scanExtensions = [] { return QList<BrowserExtension>{}; };
    s.now = [] { return kNow; };
    s.cores = [] { return 8; };
    s.executable = [](qint32 pid) -> std::optional<QString> {
      if (pid == 501) return QStringLiteral("/Applications/Slack.app/Contents/MacOS/Slack");
      return std::nullopt;
    };
    // The same pid that executable() knows, so quitting Slack can record 501 and nothing else.
    s.processes = [] { return QList<Platform::ProcessFacts>{{501, QString(), 0, 0}}; };
    s.owner = [](const QString& exe) -> std::optional<Platform::AppOwner> {
      if (exe.startsWith(QLatin1String("/Applications/Slack.app/"))) return Platform::AppOwner{"/Applications/Slack.app", "Slack", {}};
      return std::nullopt;
    };
    s.quit = [this](qint64 pid) {
      quits << pid;
      return true;
    };
    return s;
  }
};

// The figures come in the order processor, memory, power. A bundle of nullopt makes a system
// process, which never offers its quit button.
ProcessGroup group(const QString& name, std::optional<QString> bundle, double cpu, qint64 mem, double power, int count = 1) {
  ProcessGroup g;
  g.name = name;
  g.bundlePath = std::move(bundle);
  g.cpu = cpu;
  g.mem = mem;
  g.power = power;
  g.count = count;
  return g;
}

// One sample an hour, oldest first, each ten minutes past the hour when now is on the hour. With
// kNow at 12:00 the newest is at 11:10 and the one before it at 10:10, so no sample sits on the
// edge of an hour.
QList<HistorySample> hours(int n, bool temps = true, const QDateTime& now = kNow) {
  QList<HistorySample> out;
  for (int i = n; i >= 1; --i) {
    HistorySample s;
    s.t = now.addSecs(-3600 * i + 600);
    s.mem = 0.62 + 0.2 * std::sin(i / 5.0);
    s.cpu = 0.25 + 0.2 * std::cos(i / 7.0);
    s.diskFree = 182'000'000'000 - qint64(i) * 50'000'000;
    // Left unset on request, to stand for a machine without a chip temperature.
    if (temps) s.temp = 52 + 8 * std::sin(i / 3.0);
    out << s;
  }
  return out;
}

// Shows a widget as far as Qt is concerned, without a window on the display: isVisible() becomes
// true and show events arrive. The attribute has to be set before show(), and the event pass lets
// layouts and deferred updates settle.
void show(QWidget& w, QSize size = {1000, 900}) {
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.resize(size);
  w.show();
  QApplication::processEvents();
}
}  // namespace

TEST(ActivityViewLive, PlaceholderThenTheTopEight) {
  Fakes f;
  ActivityModel model(f.sources());
  ActivityLiveCard card(model);
  show(card);
  EXPECT_TRUE(card.placeholder()->isVisible());
  EXPECT_FALSE(card.header()->isVisible());
  EXPECT_EQ(card.headline(), L("Je regarde ce qui travaille sur ton Mac."));

  QList<ProcessGroup> groups;
  // Nine idle fillers with processor figures 0 to 8; with the two applications added below that
  // makes eleven groups, more than the eight rows the card shows.
  for (int i = 0; i < 9; ++i) groups << group(QStringLiteral("proc%1").arg(i), std::nullopt, i, 1, 0, 4);
  // Eight cores: the rows give the share of one core, as top does (79.6 % and 80 % of one), and
  // the headline its sentence's share of the whole processor.
  groups << group("Slack", QStringLiteral("/Applications/Slack.app"), 79.6, 400'000'000, 12)
         << group("Compilateur", QStringLiteral("/Applications/Xcode.app"), 80.0, 1, 1);
  model.setGroups(groups, kNow);
  QApplication::processEvents();
  EXPECT_FALSE(card.placeholder()->isVisible());
  EXPECT_TRUE(card.header()->isVisible());
  const QList<ActivityRow*> rows = card.shownRows();
  ASSERT_EQ(rows.size(), 8);
  // Both applications read "80 %", yet they are ordered by their exact figures, 80.0 before 79.6.
  EXPECT_EQ(rows[0]->group().name, QStringLiteral("Compilateur"));
  EXPECT_EQ(rows[0]->cpuLabel()->text(), QStringLiteral("80 %"));
  // The warning colour also follows the exact figure: 80.0 reaches the limit, while 79.6 stays
  // white although it shows the same text.
  EXPECT_EQ(rows[0]->cpuLabel()->palette().color(QPalette::WindowText), Palette::warn);
  EXPECT_EQ(rows[1]->cpuLabel()->text(), QStringLiteral("80 %"));
  EXPECT_EQ(rows[1]->cpuLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(card.headline(), ActivitySentences::of(model, rows[0]->group()));
  // The sentence divides by the eight cores, 80 / 8 = 10 %, whereas the row keeps the share of a
  // single core.
  EXPECT_EQ(card.headline(), QStringLiteral("Compilateur occupe 10 % du processeur."));
  // One core busy of eight reads 100 %, in the warning colour.
  model.setGroups({group("Boucle", std::nullopt, 100, 1, 1)}, kNow);
  QApplication::processEvents();
  ASSERT_EQ(card.shownRows().size(), 1);
  EXPECT_EQ(card.shownRows()[0]->cpuLabel()->text(), QStringLiteral("100 %"));
  EXPECT_EQ(card.shownRows()[0]->cpuLabel()->palette().color(QPalette::WindowText), Palette::warn);
  // Brings the eleven groups back, because the memory order below is checked on them.
  model.setGroups(groups, kNow);
  QApplication::processEvents();
  I18n::english = true;
  EXPECT_EQ(ActivityRow::cpuText(79.6), QStringLiteral("80%"));
  I18n::english = false;
  EXPECT_EQ(ActivityRow::energyText(12.4), QStringLiteral("12"));

  // Sorting by memory reorders the same rows at once.
  model.setSort(ActivityModel::Sort::memory);
  // No events are processed after setSort, so the new order has to be in place when the call
  // returns. Slack leads with 400,000,000 bytes against 1 for every other group.
  EXPECT_EQ(card.shownRows()[0]->group().name, QStringLiteral("Slack"));

  // Nothing busy: the processor's first row, idle at "0 %", is not named; by memory it still is.
  model.setGroups({group("Slack", QStringLiteral("/Applications/Slack.app"), 0.3, 400'000'000, 0),
                   group("kworker", std::nullopt, 0.1, 1'000'000, 0)},
                  kNow);
  // The order is still by memory here, and the sentence takes it as an argument because it decides
  // what is worth saying.
  EXPECT_EQ(card.headline(), ActivitySentences::of(model, card.shownRows()[0]->group(), ActivityModel::Sort::memory));
  model.setSort(ActivityModel::Sort::cpu);
  // 0.3 rounds to zero. The headline follows the figure shown, so a row reading "0 %" is not
  // presented as the busy one.
  ASSERT_EQ(card.shownRows()[0]->cpuLabel()->text(), QStringLiteral("0 %"));
  EXPECT_EQ(card.headline(), L("Je regarde ce qui travaille sur ton Mac."));
  // One busy enough to show 1 %: named again.
  model.setGroups({group("Slack", QStringLiteral("/Applications/Slack.app"), 0.6, 400'000'000, 0)}, kNow);
  // 0.6 rounds to 1, the smallest figure that gets the row named.
  EXPECT_EQ(card.headline(), ActivitySentences::of(model, card.shownRows()[0]->group(), ActivityModel::Sort::cpu));
}

TEST(ActivityViewLive, HoverAndQuitConfirmation) {
  Fakes f;
  ActivityModel model(f.sources());
  ActivityLiveCard card(model);
  model.setGroups({group("Slack", QStringLiteral("/Applications/Slack.app"), 30, 400'000'000, 2),
                   group("kernel_task", std::nullopt, 20, 1, 0), group("Notes", QStringLiteral("/Applications/Notes.app"), 10, 1, 0)},
                  kNow);
  show(card);
  const QList<ActivityRow*> rows = card.shownRows();
  ASSERT_EQ(rows.size(), 3);
  for (ActivityRow* r : rows) EXPECT_FALSE(r->quitButton()->isVisible());

  // One event object serves for all rows; its position only has to be some point inside a row.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // sendEvent delivers before it returns, so the hover state can be read straight away.
  QApplication::sendEvent(rows[1], &enter);
  EXPECT_EQ(card.survol(), QStringLiteral("kernel_task"));
  EXPECT_FALSE(rows[1]->quitButton()->isVisible()) << "a system process is never quit";
  EXPECT_TRUE(rows[1]->sentenceLabel()->isVisible());
  EXPECT_EQ(rows[1]->sentenceLabel()->text(), ActivitySentences::systemExplanation("kernel_task"));

  // Straight into the next row: whichever event comes first, the new row stays hovered.
  QApplication::sendEvent(rows[0], &enter);
  QEvent leave(QEvent::Leave);
  // The old row's leave comes after the new row's enter. It may clear the hover only if its own
  // row is still the hovered one; otherwise Slack would lose its button as soon as it was reached.
  QApplication::sendEvent(rows[1], &leave);
  EXPECT_EQ(card.survol(), QStringLiteral("Slack"));
  EXPECT_TRUE(rows[0]->quitButton()->isVisible());
  EXPECT_FALSE(rows[1]->sentenceLabel()->isVisible());

  // The click only records the application and opens the sheet; a quit is sent once the sheet's
  // own button is pressed.
  rows[0]->quitButton()->click();
  ASSERT_TRUE(card.toQuit());
  Sheet* sheet = Sheet::openIn(&card);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheets::coversWindow(sheet, &card));
  EXPECT_EQ(sheets::text(sheet, "confirmationTitle"), L("Quitter %@ ?", QStringLiteral("Slack")));
  if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
    // Gives the sheet about 300 ms of running events, so the picture shows it settled rather than
    // on its way in.
    for (int i = 0; i < 30; ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
    card.grab().save(dir + QStringLiteral("/activity-quit-sheet.png"));
  }
  // Awaiting confirmation, the row keeps its button with the pointer elsewhere.
  QApplication::sendEvent(rows[0], &leave);
  EXPECT_FALSE(card.survol());
  EXPECT_TRUE(rows[0]->quitButton()->isVisible());

  // "Annuler" and Escape quit nothing; "Quitter" asks the application to quit.
  struct Case {
    const char* button;  // null: Escape
    QList<qint64> quits;
  };
  for (const Case& c : {Case{"Annuler", {}}, Case{nullptr, {}}, Case{"Quitter", {501}}}) {
    const char* what = c.button ? c.button : "Escape";
    f.quits.clear();
    // The first case uses the sheet already open; the later ones open a new one. click() works on
    // a hidden button as long as it is enabled, so no hover is needed.
    if (!Sheet::openIn(&card)) rows[0]->quitButton()->click();
    sheet = Sheet::openIn(&card);
    ASSERT_TRUE(sheet) << what;
    if (c.button) {
      QAbstractButton* pressed = sheets::button(sheet, Lk(QString::fromUtf8(c.button)));
      ASSERT_TRUE(pressed) << what;
      pressed->click();
    } else {
      sheets::escape(sheet);
    }
    // Lets the closing finish before the card is searched for a sheet again.
    QApplication::processEvents();
    EXPECT_FALSE(Sheet::openIn(&card)) << what;
    EXPECT_FALSE(card.toQuit()) << what;
    // Compared after each way out: the first two must leave the list empty, and the last asks pid
    // 501 exactly once.
    EXPECT_EQ(f.quits, c.quits) << what;
    EXPECT_FALSE(rows[0]->quitButton()->isVisible()) << what;
  }
}

TEST(ActivityViewBrowsers, CardsFollowTheModel) {
  Fakes f;
  ActivityModel model(f.sources());
  ActivityExtras extras(model);
  EXPECT_TRUE(extras.cards().isEmpty());
  // With no browser running the whole section is hidden, not shown empty.
  EXPECT_TRUE(extras.isHidden());

  BrowserLoad chrome;
  chrome.browser = *ChromiumBrowser::byID("com.google.Chrome");
  chrome.mem = 2'400'000'000;
  chrome.processes = 14;
  chrome.renderers = 9;
  BrowserLoad opera;
  opera.browser = *ChromiumBrowser::byID("com.operasoftware.Opera");
  opera.processes = 3;
  QList<BrowserExtension> ext;
  // One more than the eight names a card spells out, so the last has to be counted instead.
  for (int i = 0; i < 9; ++i) ext << BrowserExtension{QString::number(i), QStringLiteral("Ext %1").arg(i), "1", "Google Chrome", "Default", false, {}};
  ext << BrowserExtension{"o", "Opera ext", "1", "Opera", "", false, {}};
  // The extensions go in before the browsers, so the lists are there when the cards are made.
  model.setExtensions(ext);
  model.setBrowsers({chrome, opera});
  ASSERT_EQ(extras.cards().size(), 2);
  BrowserCard* c = extras.cards()[0];
  EXPECT_TRUE(c->countButton());
  EXPECT_TRUE(c->findChild<QLabel*>("permissionNotice"));
  EXPECT_FALSE(c->findChild<QLabel*>("tabError"));
  // Spaces inside a name, before a dot and inside the closing words are non-breaking; the plain
  // space after each dot is the only place a line may break. Nine names leave 9 - 8 = 1 to count.
  EXPECT_EQ(c->findChild<QLabel*>("extensionNames")->text(),
            QStringLiteral("Ext 0 · Ext 1 · Ext 2 · Ext 3 · Ext 4 · Ext 5 · Ext 6 · Ext 7 · ").replace(" ·", "\u00A0·").replace("Ext ", "Ext\u00A0") +
                L("et %@ autres", 1).replace(u' ', QChar(0x00A0)));
  BrowserCard* o = extras.cards()[1];
  // Opera cannot be asked for its tabs, so its card explains that instead of offering the button,
  // and needs no notice about permission.
  EXPECT_FALSE(o->countButton());
  EXPECT_TRUE(o->findChild<QLabel*>("tabsUnavailable"));
  EXPECT_FALSE(o->findChild<QLabel*>("permissionNotice"));
  EXPECT_EQ(o->findChild<QLabel*>("extensionNames")->text(), QStringLiteral("Opera\u00A0ext"));

  // Once counted, the number replaces the button and the notice.
  model.setTabs({{chrome.browser.bundleID, 25}});
  QApplication::processEvents();
  // Fetched again, because a change in the tab counts may replace the cards and leave the earlier
  // pointer dangling.
  c = extras.cards()[0];
  EXPECT_FALSE(c->countButton());
  EXPECT_EQ(c->findChild<QLabel*>("tabCount")->text(), QStringLiteral("25"));
  EXPECT_FALSE(c->findChild<QLabel*>("permissionNotice"));
  EXPECT_EQ(c->findChild<QLabel*>("advice")->text(), BrowserCard::advice(chrome, 25, 9));
  QThreadPool::globalInstance()->waitForDone();
}

TEST(ActivityViewBrowsers, FiguresAndAdvice) {
  BrowserLoad l;
  l.browser = *ChromiumBrowser::byID("com.google.Chrome");
  l.processes = 6;
  // Without renderers the number stands alone; the part about pages appears only once there are
  // some.
  EXPECT_EQ(BrowserCard::processesText(l), QStringLiteral("6"));
  l.renderers = 4;
  EXPECT_EQ(BrowserCard::processesText(l), L("%@, dont %@ pour les pages", 6, 4));
  EXPECT_EQ(BrowserCard::extensionsText(l, 0), L("Aucune"));
  EXPECT_EQ(BrowserCard::extensionsText(l, 5), L("%@ installées", 5));
  // The memory part appears only when extension processes are running, even though the number
  // installed is the same.
  l.extensionProcesses = 2;
  l.extensionMem = 300'000'000;
  EXPECT_EQ(BrowserCard::extensionsText(l, 5), L("%@ installées, %@ en mémoire", 5, Fmt::bytes(300'000'000, true)));

  const QString tabsAdvice = L("%@ onglets ouverts, c'est beaucoup : chacun garde sa page en mémoire. Ferme ceux dont tu n'as plus besoin, ou active l'économiseur de mémoire dans les réglages de %@ (Performances).", 25, "Google Chrome");
  const QString extAdvice = L("%@ extensions tournent en permanence. Retire celles que tu n'utilises plus : c'est de la mémoire récupérée tout de suite.", 12);
  const QString plain = L("Chaque onglet et chaque extension occupe sa part de mémoire. Fermer les onglets inutiles est le geste le plus efficace.");
  struct Case {
    std::optional<qint64> tabs;
    int extensions;
    QString advice;
  };
  // Both limits are exclusive: 20 tabs and 10 extensions are still ordinary, 21 and 11 are not.
  // With 25 tabs and 12 extensions both rules hold and the tabs come first.
  const QList<Case> cases{{20, 12, extAdvice}, {25, 12, tabsAdvice}, {std::nullopt, 3, plain}, {21, 0, L("%@ onglets ouverts, c'est beaucoup : chacun garde sa page en mémoire. Ferme ceux dont tu n'as plus besoin, ou active l'économiseur de mémoire dans les réglages de %@ (Performances).", 21, "Google Chrome")},
                          {std::nullopt, 11, L("%@ extensions tournent en permanence. Retire celles que tu n'utilises plus : c'est de la mémoire récupérée tout de suite.", 11)},
                          {std::nullopt, 10, plain}};
  for (const Case& c : cases) EXPECT_EQ(BrowserCard::advice(l, c.tabs, c.extensions), c.advice) << c.extensions;

  QStringList eight;
  for (int i = 0; i < 8; ++i) eight << QStringLiteral("e%1").arg(i);
  // Exactly eight names fit, so nothing is counted and no closing words follow.
  EXPECT_EQ(BrowserCard::extensionNames(eight), eight.join(QStringLiteral("\u00A0· ")));
}

// However the card's width wraps the list, no line starts with the separator's dot, and
// "et 2 autres" is never split.
TEST(ActivityViewBrowsers, ExtensionListNeverStartsALineWithTheDot) {
  // Ten names: eight are spelled out and the text ends with "et 2 autres".
  const QStringList names{"uBlock Origin", "Bitwarden", "Dark Reader", "Grammarly", "Google Docs hors connexion",
                          "React Developer Tools", "Honey", "Zotero Connector", "Momentum", "Tampermonkey"};
  const QString text = BrowserCard::extensionNames(names);
  const QFont font = Theme::font(13);
  // The lines of `t` wrapped as a label wraps at `width`.
  auto lines = [&font](const QString& t, int width) {
    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    // createLine returns an invalid line once the text is used up, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before the line is read: it decides how many characters the line
      // takes.
      line.setLineWidth(width);
      out << t.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return out;
  };
  // A control for the check itself: if no width tried could put a dot first even with ordinary
  // spaces, passing would prove nothing.
  bool plainSpacesWouldFail = false;
  // Small steps over a wide span, so that the breaks fall between many different pairs of words.
  for (int width = 120; width <= 720; width += 3) {
    const QStringList shown = lines(text, width);
    // The first line starts where the text starts, not at a break, so it is left out.
    for (qsizetype i = 1; i < shown.size(); ++i) {
      EXPECT_FALSE(shown[i].startsWith(u'·')) << width << ": " << shown[i].toStdString();
      EXPECT_FALSE(shown[i].startsWith(QStringLiteral("autres"))) << width;
    }
    // Each name on one line.
    for (const QString& name : names.mid(0, 8))
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& l) { return QString(l).replace(QChar(0x00A0), u' ').contains(name); }))
          << width << ": " << name.toStdString();
    for (const QString& l : lines(QString(text).replace(QChar(0x00A0), u' '), width).mid(1))
      if (l.startsWith(u'·')) plainSpacesWouldFail = true;
  }
  EXPECT_TRUE(plainSpacesWouldFail) << "the widths tried reach the breaks the fault showed at";

  // The card itself, for a look at a narrow and a wide window.
  if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
    Fakes f;
    ActivityModel model(f.sources());
    QList<BrowserExtension> ext;
    for (const QString& n : names) ext << BrowserExtension{n, n, "1", "Google Chrome", "Default", false, {}};
    model.setExtensions(ext);
    BrowserLoad chrome;
    chrome.browser = *ChromiumBrowser::byID("com.google.Chrome");
    chrome.mem = 2'400'000'000;
    chrome.processes = 14;
    model.setBrowsers({chrome});
    for (const int width : {560, 760}) {
      // A new widget for each width, built from the model already filled, so the wrapping owes
      // nothing to the previous size.
      ActivityExtras extras(model);
      show(extras, {width, 420});
      // Twice the pixels with a ratio of 2: the widget draws at its usual size but in finer
      // detail.
      QPixmap pm(extras.size() * 2);
      pm.setDevicePixelRatio(2);
      // A new pixmap has undefined content, so the background is painted first.
      pm.fill(Palette::bg);
      extras.render(&pm);
      pm.save(dir + QStringLiteral("/activity-browser-%1.png").arg(width));
    }
    QThreadPool::globalInstance()->waitForDone();
  }
}

TEST(ActivityViewHistory, ToggleAndCharts) {
  QTemporaryDir dir;
  History history(dir.filePath("history.json"), [] { return kNow; }, {});
  HistoryCard card(history, [] { return kNow; });
  show(card);
  // With no samples there is nothing to plot and so no button, but the summary lines are still
  // shown, for the default seven days.
  EXPECT_EQ(card.bucketCount(), 0);
  EXPECT_FALSE(card.toggle());
  EXPECT_EQ(card.lines(), History::summary({}, 7, kNow));

  history.setSamples(hours(1));
  EXPECT_EQ(card.bucketCount(), 1);
  // One bucket makes no curve; the button appears from two on.
  EXPECT_FALSE(card.toggle());
  history.setSamples(hours(2, false));
  ASSERT_TRUE(card.toggle());
  // The charts are made only when asked for, so before the click the list is empty.
  EXPECT_TRUE(card.charts().isEmpty());
  card.toggle()->click();
  QApplication::processEvents();
  ASSERT_EQ(card.charts().size(), 4);
  EXPECT_EQ(card.toggle()->text(), L("Masquer les courbes"));
  // No chip temperature: a title without value over a 0 to 1.15 scale.
  HistoryChart* chip = card.charts()[2];
  // All four charts are made even without a temperature, so index 2 is always the chip and an
  // empty series must be drawable.
  EXPECT_TRUE(chip->shownValue().isEmpty());
  EXPECT_DOUBLE_EQ(chip->scaleTop(), 1.15);
  // A percentage chart keeps a fixed scale of 100, whatever its values.
  EXPECT_DOUBLE_EQ(card.charts()[0]->scaleTop(), 100);

  // Another period recomputes the buckets and keeps the charts open.
  history.setSamples(hours(24 * 10));
  const int week = card.bucketCount();
  card.setRange(30);
  EXPECT_NE(card.bucketCount(), week);
  EXPECT_TRUE(card.showCharts());
  EXPECT_EQ(card.charts().size(), 4);
  EXPECT_EQ(card.lines(), History::summary(history.samples(), 30, kNow));
}

TEST(ActivityViewHistory, ScalesValuesAndMarks) {
  using namespace HistoryCharts;
  const QDateTime t = kNow;
  // The top is the highest value plus 15 %, but at least 1: 0.5 gives 0.575, raised to 1, and 80
  // gives 92. An empty series counts as a highest value of 1, hence 1.15. A fixed scale wins even
  // over a larger value.
  EXPECT_DOUBLE_EQ(top({{t, 0.5}}, std::nullopt), 1.0);
  EXPECT_DOUBLE_EQ(top({{t, 40}, {t, 80}}, std::nullopt), 92.0);
  EXPECT_DOUBLE_EQ(top({}, std::nullopt), 1.15);
  EXPECT_DOUBLE_EQ(top({{t, 130}}, 100.0), 100.0);
  // Halves round away from zero, so 84.5 becomes 85 and, further down, -2.5 becomes -3.
  EXPECT_EQ(valueText(84.5, "%"), QStringLiteral("85 %"));
  I18n::english = true;
  EXPECT_EQ(valueText(84.5, "%"), QStringLiteral("85%"));
  EXPECT_EQ(unit(Kind::disk), QStringLiteral("GB"));
  I18n::english = false;
  EXPECT_EQ(unit(Kind::disk), QStringLiteral("Go"));
  EXPECT_EQ(valueText(-2.5, "°C"), QStringLiteral("-3 °C"));
  EXPECT_EQ(valueMarks(100), (QList<double>{0, 50, 100}));
  // Marks sit at round values within the scale, so the last can lie below the top: 1 under 1.15.
  EXPECT_EQ(valueMarks(1.15), (QList<double>{0, 0.5, 1}));

  HistorySample a, b;
  a.t = kNow.addDays(-1);
  a.diskFree = 500'000'000;
  b.t = kNow;
  b.diskFree = 250'000'000'000;
  b.temp = 61;
  const QList<Point> disk = series({a, b}, Kind::disk);
  // Disk space is plotted in units of 1,000,000,000 bytes, so 500,000,000 reads 0.5.
  EXPECT_DOUBLE_EQ(disk.first().second, 0.5);
  // The first sample has no temperature and is left out rather than drawn as zero.
  EXPECT_EQ(series({a, b}, Kind::chip).size(), 1);
  const QList<QDateTime> week = timeMarks(kNow.addDays(-7), kNow);
  EXPECT_GE(week.size(), 3);
  EXPECT_LE(week.size(), 5);
  // Time marks fall on midnights rather than at equal steps from the start, which here is noon.
  EXPECT_EQ(week.first().time(), QTime(0, 0));
}

TEST(ActivityViewScreen, StartsAndStopsWithItsAppearance) {
  QTemporaryDir dir;
  Fakes f;
  ActivityModel model(f.sources());
  History history(dir.filePath("history.json"), [] { return kNow; }, {});
  {
    ActivityView view(model, history);
    // Showing the view is what starts the model and loads the history; the test calls neither
    // itself.
    show(view);
    EXPECT_TRUE(model.live());
    EXPECT_TRUE(history.loaded());
    model.setTabs({{"com.google.Chrome", 4}});
    view.hide();
    EXPECT_FALSE(model.live());
    // Hiding stops the model, and stopping forgets the tab counts.
    EXPECT_TRUE(model.tabs().isEmpty());
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(model.live());
    // One stream for each appearance.
    EXPECT_EQ(f.streams, 2);
  }
  // The view went out of scope while visible, so no call to hide() came first; the model outlives
  // it and must not be left running.
  EXPECT_FALSE(model.live()) << "a screen deleted while shown stops the stream";

  ActivitySources still = f.sources();
  still.stream = {};
  still.scanExtensions = {};
  ActivityModel demo(still);
  History demoHistory(dir.filePath("demo.json"), [] { return kNow; }, {});
  {
    ActivityView view(demo, demoHistory);
    show(view);
    EXPECT_FALSE(demo.live());
    // Without a scan function no scan time is recorded, so the sources given for a demonstration
    // leave no trace of one.
    EXPECT_FALSE(demo.extensionsScanned());
  }
  QThreadPool::globalInstance()->waitForDone();
}

// The browser cards wait while their screen is hidden and are made again when it shows; a window
// destroyed while the screen shows (tab counts on show) hides it on the way, and nothing is made
// under it then.
TEST(ActivityViewScreen, CardsWaitWhileHiddenAndTheWindowMayGoWhileShown) {
  QTemporaryDir dir;
  Fakes f;
  ActivityModel model(f.sources());
  History history(dir.filePath("history.json"), [] { return kNow; }, {});
  BrowserLoad chrome;
  chrome.browser = *ChromiumBrowser::byID("com.google.Chrome");
  chrome.processes = 3;
  BrowserLoad opera;
  opera.browser = *ChromiumBrowser::byID("com.operasoftware.Opera");
  opera.processes = 2;

  // Allocated by hand so that the test can choose when the window dies. The view is its child and
  // goes with it, while the model and the history live on in this function.
  auto* window = new QWidget;
  auto* view = new ActivityView(model, history, window);
  auto* extras = view->findChild<ActivityExtras*>();
  show(*window);
  model.setBrowsers({chrome});
  ASSERT_EQ(extras->cards().size(), 1);
  view->hide();
  model.setBrowsers({chrome, opera});
  // The model already holds two browsers; the card count stays behind until the view is shown
  // again.
  EXPECT_EQ(extras->cards().size(), 1) << "nothing is made for a hidden screen";
  view->show();
  QApplication::processEvents();
  EXPECT_EQ(extras->cards().size(), 2);

  // Tab counts make the cards change, so the window is destroyed with the section in use. The hide
  // that comes with destruction must not build new cards in a half-destroyed parent.
  model.setTabs({{chrome.browser.bundleID, 4}});
  QApplication::processEvents();
  delete window;
  // Deleting the window alone has to stop the model, with no hide() from the test.
  EXPECT_FALSE(model.live());
  QThreadPool::globalInstance()->waitForDone();
}

TEST(ActivityViewScreen, RendersWithData) {
  // Renders the whole screen, charts open; writes the picture when GLIMBO_RENDER_DIR is set.
  Demo::active = true;
  QTemporaryDir dir;
  Fakes f;
  ActivityModel model(f.sources());
  model.setGroups({group("Google Chrome", QStringLiteral("/Applications/Google Chrome.app"), 86.4, 2'400'000'000, 31, 14),
                   group("Slack", QStringLiteral("/Applications/Slack.app"), 12.2, 640'000'000, 6, 5),
                   group("WindowServer", std::nullopt, 9.5, 310'000'000, 4),
                   group("kernel_task", std::nullopt, 6.1, 120'000'000, 0),
                   group("Spotify", QStringLiteral("/Applications/Spotify.app"), 3.4, 290'000'000, 2, 3),
                   group("mds_stores", std::nullopt, 2.0, 80'000'000, 1)},
                  kNow);
  BrowserLoad chrome;
  chrome.browser = *ChromiumBrowser::byID("com.google.Chrome");
  chrome.mem = 2'400'000'000;
  chrome.processes = 14;
  chrome.renderers = 9;
  chrome.extensionProcesses = 3;
  chrome.extensionMem = 180'000'000;
  QList<BrowserExtension> ext;
  for (const char* n : {"uBlock Origin", "Bitwarden", "Grammarly", "Dark Reader", "Honey", "Momentum", "Loom", "Notion Web Clipper", "React Developer Tools", "Vimium", "Zotero", "Tampermonkey"})
    ext << BrowserExtension{n, n, "1.0", "Google Chrome", "Default", false, {}};
  model.setExtensions(ext);
  // Filled in by hand: setBrowsers takes the loads as given, whereas a received frame would have
  // counted the extensions.
  chrome.extensions = int(ext.size());
  model.setBrowsers({chrome});
  History history(dir.filePath("history.json"), [] { return kNow; }, {});
  // These samples end near the real current time, not at kNow, because the view is given no clock
  // of its own here.
  history.setSamples(hours(24 * 7, true, QDateTime::currentDateTimeUtc()));
  ActivityView view(model, history);
  show(view, {1040, 2000});
  view.historyCard()->setShowCharts(true);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // The second row by processor use is Slack, an application, so the picture includes a hovered
  // row with its sentence and quit button.
  QApplication::sendEvent(view.liveCard()->shownRows()[1], &enter);
  QApplication::processEvents();
  QImage img(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  // The image starts with undefined pixels and the view may not cover them all, so the page colour
  // goes on first.
  img.fill(Palette::surface);
  QPainter p(&img);
  view.render(&p);
  // Painting has to end before the image is saved, and before it is destroyed.
  p.end();
  EXPECT_EQ(view.historyCard()->charts().size(), 4);
  if (const QString out = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !out.isEmpty())
    img.save(out + QStringLiteral("/activity.png"));
  // The flag is global, so it is reset for the tests that follow. The check above is an EXPECT,
  // which lets the test go on to this line even when it fails.
  Demo::active = false;
}
