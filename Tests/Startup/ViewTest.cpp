/*
 * Exercises the startup page and the maintenance card against fixture data, without reading the
 * machine's real startup lists. A test fills a StartupModel through its setters or through
 * replaced functions of StartupEnv, builds a StartupView on it, then finds child widgets by object
 * name and compares their texts, order and state. Where a control is clicked, the call goes from
 * the button through the model to the fixture's function, and the page is inspected again
 * afterwards. Model and view are tied by reference, so the model has to outlive the view. Some
 * tests also hand their widget to render(), which writes a picture when a folder is set in the
 * environment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Kit/Spring.h"

#include "Kit/Kit.h"
#include "Core/I18n.h"
#include "Startup/Maintenance.h"
#include "Startup/MaintenanceCard.h"
#include "Startup/StartupSupport.h"
#include "Startup/StartupView.h"

namespace {

// Builds on the agent() fixture, with idle and code 0 as the default state, so that a case spells
// out a state just when it matters.
BackgroundAgent made(const char* label, BackgroundAgent::State state = {BackgroundAgent::State::idle, 0}) {
  return agent(QString::fromUtf8(label), state);
}

// Saves a picture of the widget at twice its size when a render folder is given.
void render(QWidget* w, const char* name, QSize size) {
  // Without the variable the function returns before touching the widget, so an ordinary run pays
  // neither the wait nor the palette change. With it, the widget stays shown and resized
  // afterwards, which is why callers render after their size and text checks.
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (dir.isEmpty()) return;
  w->setAttribute(Qt::WA_DontShowOnScreen);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Palette::surface);
  w->setPalette(pal);
  w->resize(size);
  w->show();
  // The condition never holds, so this simply turns the event loop for 400 ms, leaving layouts and
  // short animations time to settle before the picture.
  waitFor([] { return false; }, 400);
  // A 900 x 700 widget gives an 1800 x 1400 image. The device pixel ratio of 2 keeps the painter
  // in the widget's own coordinates, so the content fills the image instead of its top left
  // quarter.
  QImage img(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Palette::surface);
  QPainter p(&img);
  w->render(&p);
  // Painting has to end before the image is saved, since the painter is still active on it until
  // then.
  p.end();
  img.save(dir + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
}

// The texts the page shows, in widget order.
QStringList texts(QWidget* page) {
  // Label texts come first and TextLine texts after them, so the result suits membership checks
  // rather than checks of position. Hidden children are included, because findChildren does not
  // look at visibility. For a TextLine this is the full text, even when the line draws a shortened
  // one.
  QStringList out;
  for (QLabel* l : page->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  for (TextLine* l : page->findChildren<TextLine*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

// Walks the page's own layout rather than its children, because the layout gives the order from
// top to bottom. Spacers and nested layouts have no widget and are skipped, as are widgets whose
// name does not end in "Card".
QStringList cardOrder(QWidget* page) {
  QStringList out;
  for (int i = 0; i < page->layout()->count(); ++i)
    if (QWidget* w = page->layout()->itemAt(i)->widget(); w && w->objectName().endsWith(QLatin1String("Card")))
      out << w->objectName();
  return out;
}

// Holds one model and the view made on it. The view is declared after the model, so it is
// destroyed first and its reference stays valid to the end. make() has to run before page() or
// button(), which dereference the view.
struct Screen {
  StartupModel model;
  std::unique_ptr<StartupView> view;
  // A scan time of now counts as fresh for needsLoad, so the data a test sets is not treated as
  // stale.
  explicit Screen(StartupEnv env = fixtureEnv()) : model(std::move(env)) { model.setLastScan(QDateTime::currentDateTime()); }
  StartupView* make() {
    view = std::make_unique<StartupView>(model);
    return view.get();
  }
  QWidget* page() const { return view->page(); }
  // Gives null when the page has no such button, which lets tests check for absence as well as
  // click.
  SecondaryButton* button(const char* name) const { return page()->findChild<SecondaryButton*>(QString::fromLatin1(name)); }
};

// Checks the order of precedence between an agent's problems, and how the detail line is put
// together from publisher and interval. A missing program wins over a broken state, and an agent
// that is switched off gets no badge even when its program is missing.
TEST(StartupTexts, BadgeAndDetail) {
  using S = BackgroundAgent::State;
  // Takes the agent by value, so the edit works on a copy and the changed agent can be written
  // inline in the table.
  auto with = [](BackgroundAgent a, auto edit) {
    edit(a);
    return a;
  };
  struct Case {
    const char* what;
    BackgroundAgent agent;
    std::optional<QString> badge;
    QString detail;
  };
  const QString gone = QStringLiteral("Le programme n'existe plus : reste d'une app désinstallée. Tu peux le couper.");
  const Case cases[] = {
      {"missing and broken", with(made("com.x.y", {S::broken, 3}), [](auto& a) { a.programMissing = true; }),
       QStringLiteral("Programme introuvable"), gone},
      {"missing but off", with(made("com.x.y", {S::off, 0}), [](auto& a) { a.programMissing = true; a.enabled = false; }),
       std::nullopt, QStringLiteral("X")},
      {"broken, keeps restarting", with(made("com.x.y", {S::broken, -6}), [](auto& a) { a.keepAlive = true; }),
       QStringLiteral("En panne"), QStringLiteral("S'est arrêté en erreur (code -6) et se relance sans cesse.")},
      {"broken once", made("com.x.y", {S::broken, 78}), QStringLiteral("En panne"),
       QStringLiteral("Dernier lancement en erreur (code 78).")},
      {"nothing known", made("agent"), std::nullopt, Lk(QStringLiteral("Lancé par macOS"))},
      {"publisher only", made("com.example.tool"), std::nullopt, QStringLiteral("Example")},
      {"publisher and interval", with(made("com.example.tool"), [](auto& a) { a.interval = 7199; }), std::nullopt,
       QStringLiteral("Example \u00B7 toutes les 1 h")},
      {"interval only", with(made("tool"), [](auto& a) { a.interval = 300; }), std::nullopt, QStringLiteral("toutes les 5 min")},
  };
  // The badge is reduced to its text before comparing, so an absent badge and a wrong text both
  // fail here. The colour is checked apart, when there is a badge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto b = StartupView::badge(c.agent);
    EXPECT_EQ(b ? std::optional<QString>(b->text) : std::nullopt, c.badge);
    if (b) { EXPECT_EQ(b->color, Palette::bad); }
    EXPECT_EQ(StartupView::detail(c.agent), c.detail);
  }

  // Units are cut down, not rounded: 61 s gives 61 / 60 = 1 min, and 7199 s gives 7199 / 3600 = 1
  // h. Anything up to 60 s, zero included, reads "toutes les minutes", and exactly 3600 s has its
  // own wording without a number.
  const std::pair<qint64, const char*> every[] = {
      {0, "toutes les minutes"}, {60, "toutes les minutes"}, {61, "toutes les 1 min"}, {3599, "toutes les 59 min"},
      {3600, "toutes les heures"}, {7199, "toutes les 1 h"}, {86400, "toutes les 24 h"}};
  for (const auto& [seconds, text] : every) EXPECT_EQ(StartupView::every(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(StartupTexts, ReadableNamesAndReload) {
  // The name comes from the part after the last dot, with dashes and underscores turned into
  // spaces and words capitalised: "my-tool_helper" becomes "My Tool Helper". A trailing "-setapp"
  // is dropped, and a part made of separators alone gives an empty name.
  const std::pair<const char*, const char*> names[] = {
      {"com.foo.my-tool_helper", "My Tool Helper"},
      {"com.vendor.app-setapp", "App"},
      {"Foo", "Foo"},
      {"Foo Bar.app", "Foo Bar.app"},  // a space: left as it is
      {"Renderer", "Renderer"},
      {"org.x.--", ""},
  };
  for (const auto& [in, out] : names) EXPECT_EQ(StartupView::lisible(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

  // The current time is passed in, so the limit can be tested without waiting. A scan 29 minutes
  // old is still good, one 31 minutes old is not, and no scan at all asks for a load.
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_TRUE(StartupView::needsLoad(std::nullopt, now));
  EXPECT_FALSE(StartupView::needsLoad(now.addSecs(-29 * 60), now));
  EXPECT_TRUE(StartupView::needsLoad(now.addSecs(-31 * 60), now));

  // A login item no applications folder holds shows the generic application symbol.
  EXPECT_EQ(StartupView::icon(QStringLiteral("No Such App Anywhere")).toImage(),
            Symbols::pixmap("app.fill"_sym, 64, Palette::textSoft).toImage());
}

// Follows the card from no agents, through healthy ones that stay folded, to a broken one that
// moves the card to the top.
TEST(StartupScreen, AgentsCardStates) {
  {
    Screen s;
    s.make();
    EXPECT_TRUE(texts(s.page()).contains(QStringLiteral("Aucun programme en arrière-plan.")));
    EXPECT_FALSE(s.page()->findChild<QWidget*>(QStringLiteral("agentsFooter")));
    // This is the order when nothing is wrong; the last block below expects the agents card to
    // overtake the login card.
    EXPECT_EQ(cardOrder(s.page()), (QStringList{"loginCard", "agentsCard", "shutdownCard"}));
  }
  {
    // Healthy agents only: no rows until asked for.
    Screen s;
    s.model.setAgents({made("com.a.one"), made("com.b.two"), made("com.c.three")});
    s.make();
    // Folded rows do not exist as widgets, so their absence is tested by looking for them and not
    // by their visibility.
    EXPECT_TRUE(s.page()->findChildren<QWidget*>(QStringLiteral("agentRow")).isEmpty());
    EXPECT_TRUE(texts(s.page()).contains(QStringLiteral("3 programmes, tous marchent bien.")));
    ASSERT_TRUE(s.button("agentsFooterButton"));
    EXPECT_EQ(s.button("agentsFooterButton")->title(), QStringLiteral("Voir les 3"));
    s.button("agentsFooterButton")->click();
    EXPECT_EQ(s.page()->findChildren<QWidget*>(QStringLiteral("agentRow")).size(), 3);
    EXPECT_EQ(s.button("agentsFooterButton")->title(), QStringLiteral("Réduire"));
    // They open, and close again, along the interface's ease-out in 0.2 s.
    auto fold = [&] {
      QWidget* box = s.page()->findChild<QWidget*>(QStringLiteral("otherAgents"));
      return box ? box->findChild<QVariantAnimation*>() : nullptr;
    };
    ASSERT_TRUE(fold());
    EXPECT_EQ(fold()->duration(), StartupView::foldMs);
    // Pins the value itself, since comparing the duration with the constant alone would accept any
    // constant.
    EXPECT_EQ(StartupView::foldMs, 200);
    EXPECT_EQ(fold()->easingCurve(), Spring::easeOut());
    // 300 ms outlasts the 200 ms opening, so the next click starts from a fully open list.
    waitFor([] { return false; }, 300);
    s.button("agentsFooterButton")->click();
    ASSERT_TRUE(fold());
    EXPECT_EQ(fold()->duration(), 200);
    EXPECT_EQ(s.page()->findChildren<QWidget*>(QStringLiteral("agentRow")).size(), 3) << "still closing";
    // The rows are removed once the closing has run, so their disappearance has to be waited for;
    // the 2 s is a ceiling, not a delay.
    EXPECT_TRUE(waitFor([&] { return s.page()->findChildren<QWidget*>(QStringLiteral("agentRow")).isEmpty(); }, 2000));
    EXPECT_EQ(s.button("agentsFooterButton")->title(), QStringLiteral("Voir les 3"));
  }
  {
    // One broken agent: its card first, counted in the warning colour, with badge and bad detail.
    Screen s;
    s.model.setAgents({made("com.a.alpha", {BackgroundAgent::State::broken, 78}), made("com.b.zeta")});
    s.make();
    EXPECT_EQ(cardOrder(s.page()), (QStringList{"agentsCard", "loginCard", "shutdownCard"}));
    auto* count = s.page()->findChild<QLabel*>(QStringLiteral("brokenCount"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QStringLiteral("1 programme à vérifier"));
    EXPECT_EQ(count->palette().color(QPalette::WindowText), Palette::warn);
    const auto rows = s.page()->findChildren<QWidget*>(QStringLiteral("agentRow"));
    // The healthy agent is left out of the rows while the list is folded and is counted in the
    // footer instead, hence one row for two agents.
    ASSERT_EQ(rows.size(), 1);
    // The identifier as it is: outside text, escaped so that the tooltip never reads it as markup.
    QTextDocument tip;
    tip.setHtml(rows[0]->toolTip());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("com.a.alpha"));
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("badge"))->text(), QStringLiteral("En panne"));
    EXPECT_TRUE(texts(s.page()).contains(QStringLiteral("1 autre programme marche bien.")));
    EXPECT_EQ(s.button("agentsFooterButton")->title(), QStringLiteral("Voir les 1"));
  }
}

// Covers a list that cannot be read, a removal that fails or succeeds, an empty list, and an entry
// that is switched off and on again.
TEST(StartupScreen, LoginCardStatesAndRemoval) {
  {
    Screen s;
    s.model.setLoginError(QStringLiteral("read failed"));
    s.make();
    EXPECT_TRUE(s.page()->findChild<QWidget*>(QStringLiteral("loginError")));
    EXPECT_FALSE(texts(s.page()).contains(QStringLiteral("Rien ne s'ouvre au démarrage. Parfait.")));
  }
  {
    StartupEnv env = fixtureEnv();
    QStringList removed;
    // The returned text is the error and nullopt means success, so "Stuck" fails and any other
    // item is removed. The identifier is noted before the answer, which makes `removed` a list of
    // attempts, failed ones included.
    env.logins.remove = [&removed](const LoginItem& item) {
      removed << item.id;
      return item.id == QLatin1String("Stuck") ? std::optional<QString>(QStringLiteral("Erreur")) : std::nullopt;
    };
    StartupModel model(env);
    model.setLastScan(QDateTime::currentDateTime());
    model.setLoginItems({{"Nextcloud"}, {"Stuck"}});
    // The view exists before the errors are set, so this block also checks that it follows the
    // model. No event loop turns between a change and its check: the page has to be up to date
    // when the call returns.
    StartupView view(model);
    // Both errors present: only the reading one shows.
    model.setLoginError(QStringLiteral("read failed"));
    model.removeLogin({"Stuck"});
    EXPECT_TRUE(view.page()->findChild<QWidget*>(QStringLiteral("loginError")));
    EXPECT_FALSE(view.page()->findChild<QWidget*>(QStringLiteral("removeError")));
    // Clearing the reading error uncovers the removal error, which the model had kept meanwhile.
    model.setLoginError(std::nullopt);
    EXPECT_TRUE(view.page()->findChild<QWidget*>(QStringLiteral("removeError")));
    // "Ne plus ouvrir" on the first row removes that item.
    const auto rows = view.page()->findChildren<QWidget*>(QStringLiteral("loginRow"));
    ASSERT_EQ(rows.size(), 2);
    rows[0]->findChild<SecondaryButton*>(QStringLiteral("removeLogin"))->click();
    EXPECT_EQ(removed, (QStringList{"Stuck", "Nextcloud"}));
    EXPECT_EQ(model.loginItems(), (QList<LoginItem>{{"Stuck"}}));
    // The successful removal of "Nextcloud" also clears the error left by "Stuck", although
    // "Stuck" is still listed.
    EXPECT_FALSE(view.page()->findChild<QWidget*>(QStringLiteral("removeError")));
    render(&view, "startup-login-removed", {900, 700});
  }
  {
    Screen s;
    s.make();
    EXPECT_TRUE(texts(s.page()).contains(QStringLiteral("Rien ne s'ouvre au démarrage. Parfait.")));
    // The note about the other system's own setting has nothing to point at here.
    EXPECT_FALSE(s.page()->findChild<QWidget*>(QStringLiteral("loginSettings")));
  }
  {
    // A switched-off entry stays listed, faded, with the way to switch it on again.
    StartupEnv env = fixtureEnv();
    QList<LoginItem> listed = {{"Applet", "/etc/xdg/autostart/applet.desktop", "network-wireless", true, true}, {"Mine", "/u/mine.desktop"}};
    QStringList restored;
    env.logins.relist = true;
    // Reads the local list by reference, so that what restore changes in it is what the next
    // reading returns. Answering with a copy taken here would keep the entry switched off for
    // good.
    env.logins.list = [&listed] { return LoginItems::Listing{listed, std::nullopt}; };
    env.logins.restore = [&](const LoginItem& item) {
      restored << item.file;
      listed[0].off = false;
      return std::optional<QString>();
    };
    StartupModel model(env);
    model.setLastScan(QDateTime::currentDateTime());
    model.setLoginItems(listed);
    StartupView view(model);
    const auto rows = view.page()->findChildren<QWidget*>(QStringLiteral("loginRow"));
    ASSERT_EQ(rows.size(), 2);
    // An entry offers one of the two buttons: a switched-off one can be restored, and the one
    // still on can be removed.
    EXPECT_FALSE(rows[0]->findChild<SecondaryButton*>(QStringLiteral("removeLogin")));
    auto* back = rows[0]->findChild<SecondaryButton*>(QStringLiteral("restoreLogin"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), QStringLiteral("Rouvrir au démarrage"));
    EXPECT_TRUE(rows[1]->findChild<SecondaryButton*>(QStringLiteral("removeLogin")));
    back->click();
    // The entry is recognised by its file, here the system-wide one, and not by its displayed
    // name.
    EXPECT_EQ(restored, QStringList{"/etc/xdg/autostart/applet.desktop"});
    EXPECT_FALSE(model.loginItems()[0].off);
    EXPECT_FALSE(view.page()->findChild<SecondaryButton*>(QStringLiteral("restoreLogin")));
  }
}

// A failed reading must not look like an empty result. The first half sets the agents' error
// directly, and the second lets a real scan meet a journal that gives nothing.
TEST(StartupScreen, UnreadableListsAreNeverShownEmpty) {
  Screen s;
  s.model.setAgentsError(QStringLiteral("Erreur"));
  s.model.setStallsScanned(true);
  s.make();
  const QStringList shown = texts(s.page());
  EXPECT_TRUE(s.page()->findChild<QWidget*>(QStringLiteral("agentsError")));
  EXPECT_FALSE(shown.contains(QStringLiteral("Aucun programme en arrière-plan.")));
  // A journal that was read and holds no slow shutdown.
  EXPECT_TRUE(shown.contains(QStringLiteral("Aucun arrêt lent ces 30 derniers jours.")));

  StartupEnv env = fixtureEnv();
  // An empty optional stands for a journal that could not be read, as opposed to one that was read
  // and holds no shutdown.
  env.journal = [](const QStringList&) { return std::optional<QString>(); };
  StartupModel model(env);
  model.setLastScan(QDateTime::currentDateTime());
  model.scanStalls();
  // The scan finishes later, so its end is waited for. It counts as scanned even when the reading
  // failed; stallsUnreadable() is what tells the two apart.
  ASSERT_TRUE(waitFor([&] { return model.stallsScanned(); }));
  EXPECT_TRUE(model.stallsUnreadable());
  StartupView view(model);
  EXPECT_TRUE(view.page()->findChild<QWidget*>(QStringLiteral("stallsUnreadable")));
  EXPECT_FALSE(texts(view.page()).contains(QStringLiteral("Aucun arrêt lent ces 30 derniers jours.")));
  render(&view, "startup-unreadable", {900, 760});
  drainPool();
}

// An unknown state is neither healthy nor broken. The unit therefore gets a row at once instead of
// being folded away, and there is no footer because no healthy agent is left to count.
TEST(StartupScreen, UnitFilesWithoutAManagerAreListedWithoutSwitch) {
  Screen s;
  BackgroundAgent a = agent(QStringLiteral("notes-sync.service"), {BackgroundAgent::State::unknown, 0});
  a.unit = true;
  a.description = QStringLiteral("Notes sync");
  s.model.setAgents({a});
  s.model.setAgentsError(QStringLiteral("Erreur"));
  s.model.setStallsScanned(true);
  s.make();
  // The note that the manager did not answer stays; the unit shows, with no switch and no
  // claim that it works.
  EXPECT_TRUE(s.page()->findChild<QWidget*>(QStringLiteral("agentsError")));
  const auto rows = s.page()->findChildren<QWidget*>(QStringLiteral("agentRow"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_FALSE(rows[0]->findChild<QWidget*>(QStringLiteral("agentToggle")));
  const QStringList shown = texts(s.page());
  EXPECT_TRUE(shown.contains(QStringLiteral("État inconnu")));
  EXPECT_FALSE(s.page()->findChild<QWidget*>(QStringLiteral("agentsFooter")));
  render(s.view.get(), "startup-units-without-manager", {900, 760});
}

// Runs the card through combinations of scan state and results. Texts that must be absent matter
// as much as those shown: before a first scan, for example, the card may not claim that there was
// no slow shutdown.
TEST(StartupScreen, ShutdownCardStates) {
  struct Case {
    const char* what;
    bool scanning, scanned;
    qint64 stalls, decoded;
    QList<ShutdownCulprit> culprits;
    QStringList shown, hidden;
    bool journal = false;  // the system's journal is read, not reports
  };
  const QList<ShutdownCulprit> one = {{"com.foo.renderer", "com.foo.renderer", 3, false}};
  // A scan under way hides the earlier results, so 4 stalls already known are not announced. The
  // sentence about detail appears when fewer shutdowns were decoded than found: 8 of 10 shows it,
  // 5 of 5 does not. The number in a culprit becomes "3 fois", and its last flag replaces the name
  // with the system wording.
  const Case cases[] = {
      {"never", false, false, 0, 0, {}, {}, {"Aucun arrêt lent ces 30 derniers jours."}},
      {"scanning", true, true, 4, 4, one, {"Je lis les rapports d'arrêt…"}, {"4 arrêts lents ces 30 derniers jours."}},
      {"scanning the journal", true, false, 0, 0, {}, {"Je lis le journal du système…"}, {"Je lis les rapports d'arrêt…"}, true},
      {"none", false, true, 0, 0, {}, {"Aucun arrêt lent ces 30 derniers jours."}, {}},
      {"ten, eight decoded", false, true, 10, 8, one,
       {"10 arrêts lents ces 30 derniers jours.", "Quitte ces apps avant d'éteindre, ou retire-les du démarrage.",
        "Détail sur les 8 arrêts les plus récents.", "Renderer", "3 fois"},
       {}},
      {"five, all decoded", false, true, 5, 5, one, {"5 arrêts lents ces 30 derniers jours."}, {"Détail sur les 5 arrêts les plus récents."}},
      {"one, nobody named", false, true, 1, 1, {}, {"1 arrêt lent ces 30 derniers jours.", "Aucune app précise n'est en cause."},
       {"Quitte ces apps avant d'éteindre, ou retire-les du démarrage."}},
      {"system component", false, true, 2, 2, {{"x", "x", 1, true}}, {"Un composant de macOS", "Rien à faire de ton côté", "1 fois"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartupEnv env = fixtureEnv();
    // Having a journal function at all is what selects the journal wording; no scan is started
    // here, so its answer plays no part.
    if (c.journal) env.journal = [](const QStringList&) { return std::optional<QString>(); };
    Screen s(env);
    s.model.setStalls(c.stalls, c.decoded, c.culprits);
    s.model.setStallsScanned(c.scanned);
    s.model.setStallsScanning(c.scanning);
    s.make();
    const QStringList shown = texts(s.page());
    // Expected texts pass through Lk before the comparison, so the table can keep the wording of
    // the sources.
    for (const QString& t : c.shown) EXPECT_TRUE(shown.contains(Lk(t))) << t.toStdString();
    for (const QString& t : c.hidden) EXPECT_FALSE(shown.contains(Lk(t))) << t.toStdString();
    // The first-scan button needs both flags off. The one for scanning again depends on `scanned`
    // alone, so it stays during a new scan, as in the "scanning" case.
    EXPECT_EQ(bool(s.button("scanStalls")), !c.scanning && !c.scanned);
    EXPECT_EQ(bool(s.button("rescanStalls")), c.scanned);
    EXPECT_EQ(bool(s.page()->findChild<QWidget*>(QStringLiteral("stallsScanning"))), c.scanning);
  }
}

TEST(StartupScreen, LoadingShowsOnlyTheScanningCard) {
  Screen s;
  s.model.setLoading(true);
  s.make();
  EXPECT_EQ(cardOrder(s.page()), QStringList{"loadingCard"});
  EXPECT_TRUE(texts(s.page()).contains(QStringLiteral("Je regarde ce qui se lance tout seul…")));
}

// Has no expectations of its own: it builds full pages for the pictures, and without a render
// folder it still runs the code that lays them out.
TEST(StartupScreen, Render) {
  Screen s;
  BackgroundAgent missing = made("com.foo.updater");
  missing.programMissing = true;
  missing.appPath = QStringLiteral("/Applications/Foo.app");
  missing.interval = 3600;
  BackgroundAgent broken = made("com.example.sync.agent", {BackgroundAgent::State::broken, 78});
  broken.keepAlive = true;
  BackgroundAgent fine = made("com.example.backup.helper", {BackgroundAgent::State::running, 0});
  fine.interval = 600;
  s.model.setAgents({missing, broken, fine});
  s.model.setLoginItems({{"Nextcloud"}, {"Dupont, Durand Sync"}});
  s.model.setStalls(10, 8, {{"com.foo.renderer-helper", "com.foo.renderer-helper", 4, false}, {"Backup Agent", "Backup Agent", 1, false}});
  s.model.setStallsScanned(true);
  s.make();
  // Opens the folded part too, so that the healthy agent is in the picture beside the two with
  // problems.
  s.view->setShowAllAgents(true);
  render(s.view.get(), "startup", {900, 1250});

  QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));  // as the program sets it
  // What a Linux session shows: units, system and user autostart entries (one switched off),
  // and a journal that cannot be read; in both languages.
  for (const bool english : {false, true}) {
    // The language is shared by the whole process. It is put back at the end of each round,
    // otherwise later tests would compare French texts with an English page.
    const bool was = I18n::english.load();
    I18n::english = english;
    Screen session;
    BackgroundAgent failed = made("backup.timer", {BackgroundAgent::State::broken, 2});
    failed.unit = true;
    failed.description = QStringLiteral("Nightly backup");
    failed.interval = 86400;
    BackgroundAgent sync = made("org.example.Sync.service", {BackgroundAgent::State::running, 0});
    sync.unit = true;
    sync.description = QStringLiteral("File sync");
    BackgroundAgent plain = made("pipewire-pulse.service", {BackgroundAgent::State::idle, 0});
    plain.unit = true;
    // A description equal to the identifier gives the page no better name to show than the unit's
    // own.
    plain.description = plain.id;
    session.model.setAgents({failed, sync, plain});
    session.model.setLoginItems({{"Network", "/etc/xdg/autostart/nm-applet.desktop", "network-wireless", true, false},
                               {"Keyring", "/u/.config/autostart/keyring.desktop", "dialog-password", true, true},
                               {"Nextcloud", "/u/.config/autostart/nextcloud.desktop", "folder", false, false}});
    // Both flags are set together because that is the state a failed scan leaves behind.
    session.model.setStallsScanned(true);
    session.model.setStallsUnreadable(true);
    session.make();
    session.view->setShowAllAgents(true);
    render(session.view.get(), english ? "startup-linux-en" : "startup-linux-fr", {900, 1150});
    I18n::english = was;
  }
}

// Uses names far too long for the page and checks that they are shortened rather than pushing
// buttons and switches out of the window.
TEST(StartupScreen, LongNamesKeepThePageAtTheWindowsWidth) {
  // The detail area of the narrowest window: 1040 less the sidebar.
  constexpr int width = 1040 - 232;
  // "Nextcloud" has nine letters and replaces nine, so the name stays 200 characters long while
  // its beginning can be recognised.
  const QString longName = QString(200, u'x').replace(0, 9, QStringLiteral("Nextcloud"));
  Screen s;
  BackgroundAgent wide = made("org.example.agent");
  wide.unit = true;
  wide.description = longName;
  BackgroundAgent broken = made("org.example.other", {BackgroundAgent::State::broken, 1});
  broken.unit = true;
  broken.description = longName;
  s.model.setAgents({wide, broken, made("org.example.third")});
  s.model.setLoginItems({{longName, "/u/.config/autostart/long.desktop", "", false, false}, {"Short"}});
  s.model.setStalls(2, 2, {{longName, longName, 2, false}});
  s.model.setStallsScanned(true);
  s.make();
  StartupView* v = s.view.get();
  v->setAttribute(Qt::WA_DontShowOnScreen);
  v->resize(width, 700);
  v->show();
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "every agent shown" : "problems only");
    v->setShowAllAgents(all);
    // Layout changes are posted rather than applied at once. Without delivering them the positions
    // measured below would be those from before the change.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_LE(s.page()->width(), width - 48);
    QList<QWidget*> controls;
    for (QAbstractButton* b : s.page()->findChildren<QAbstractButton*>()) controls << b;
    // Guards the loop below, which would pass without checking anything if no control were found.
    ASSERT_GE(controls.size(), 5);  // "Actualiser", "Ne plus ouvrir" twice, switches, "Voir les…"/"Réduire"
    for (QWidget* c : controls) {
      // A control's own position is relative to its parent, so it is mapped into the view before
      // being compared with the window's edges.
      const QRect at(c->mapTo(v, QPoint(0, 0)), c->size());
      EXPECT_LE(at.right(), width - 24) << c->objectName().toStdString();
      EXPECT_GE(at.left(), 0) << c->objectName().toStdString();
    }
    // Agent names show as much as fits, a short one whole, and a badge right after its name.
    for (TextLine* n : s.page()->findChildren<TextLine*>(QStringLiteral("agentName"))) {
      // A name under 20 characters must appear whole. A longer one has to keep a useful beginning,
      // so a line squeezed down to a few letters fails.
      if (n->text().size() < 20) EXPECT_EQ(n->shown(), n->text());
      else EXPECT_TRUE(n->shown().startsWith(QStringLiteral("Nextcloudxxxxxxxxxx"))) << n->shown().toStdString();
    }
    // The long name is shortened, the full name in its tooltip.
    auto* name = s.page()->findChild<TextLine*>(QStringLiteral("loginName"));
    ASSERT_TRUE(name);
    // text() keeps the full name and shown() gives what is drawn, here ending in an ellipsis. The
    // long entry is the first login item, so it is the one found.
    EXPECT_EQ(name->text(), longName);
    EXPECT_TRUE(name->shown().endsWith(QChar(0x2026)));
    EXPECT_TRUE(name->toolTip().contains(longName));
  }
  render(v, "startup-long-names", {width, 700});
}

// Every task this system knows, as a machine that has all their tools offers them.
QList<MaintenanceTask> allTasks() {
  Maintenance::Machine everything;
  everything.has = [](const QString&) { return true; };
  everything.canElevate = everything.resolverRuns = everything.trimmable = true;
  return Maintenance::tasksFor(everything);
}

// Checks both directions: clicks on the boxes change the model's selection, and phases set on the
// model change the button and the outcome. Setting the phase directly avoids running any task.
TEST(MaintenanceCardView, TicksButtonAndOutcome) {
  Maintenance m({}, allTasks());
  MaintenanceCard card(m);
  ASSERT_EQ(card.checkboxes().size(), 4);
  QList<bool> ticks;
  for (Checkbox* b : card.checkboxes()) ticks << b->isOn();
  EXPECT_EQ(ticks, (QList<bool>{true, true, true, false}));
  EXPECT_TRUE(card.button()->isEnabled());
  EXPECT_EQ(card.button()->title(), QStringLiteral("Lancer l'entretien"));

  // The first three boxes start ticked, so one click each clears the selection, and a run with
  // nothing selected is not offered.
  for (int i = 0; i < 3; ++i) card.checkboxes()[i]->click();
  EXPECT_FALSE(m.anySelected());
  EXPECT_FALSE(card.button()->isEnabled());
  card.checkboxes()[3]->click();
  EXPECT_TRUE(m.tasks()[3].selected);
  EXPECT_TRUE(card.button()->isEnabled());

  using P = Maintenance::Phase;
  m.setPhase({P::running, {}});
  EXPECT_EQ(card.button()->title(), QStringLiteral("En cours…"));
  // The fourth task is still selected, so it is the running phase alone that disables the button.
  EXPECT_FALSE(card.button()->isEnabled());
  // isHidden() is used because the card is not shown here: isVisible() would be false whatever the
  // outcome's own state.
  EXPECT_TRUE(card.outcome()->isHidden());

  m.setPhase({P::failed, QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé.")});
  EXPECT_FALSE(card.outcome()->isHidden());
  EXPECT_EQ(card.outcomeLabel()->text(), QStringLiteral("macOS a refusé l'entretien. Rien n'a été changé."));
  EXPECT_EQ(card.outcomeSymbol()->symbol(), "exclamationmark.triangle.fill"_sym);
  EXPECT_EQ(card.outcomeSymbol()->color(), Palette::warn);
  EXPECT_EQ(card.button()->title(), QStringLiteral("Lancer l'entretien"));
  // A failure keeps the selection and gives the button back, so the run can be tried again.
  EXPECT_TRUE(card.button()->isEnabled());

  m.setPhase({P::done, QStringLiteral("Entretien fait : 1 tâche.")});
  EXPECT_EQ(card.outcomeSymbol()->symbol(), "checkmark.circle.fill"_sym);
  EXPECT_EQ(card.outcomeSymbol()->color(), Palette::good);

  m.setPhase({P::idle, {}});  // after a cancelled prompt
  EXPECT_TRUE(card.outcome()->isHidden());
}

TEST(MaintenanceCardView, RefusedRunAndNoTaskHere) {
  // Without an administrator prompt to ask, the run says the system refused.
  Maintenance m(Maintenance::Env::with(QString(), QStringLiteral("/nonexistent/helper")), allTasks());
  QWidget frame;
  auto* col = new QVBoxLayout(&frame);
  col->setContentsMargins(24, 24, 24, 24);
  auto* card = new MaintenanceCard(m, &frame);
  EXPECT_FALSE(card->isHidden());
  col->addWidget(card);
  col->addStretch(1);
  card->button()->click();
  // The click returns before the run has ended, so the failed phase is waited for before the
  // outcome is looked at.
  ASSERT_TRUE(waitFor([&] { return m.phase().kind == Maintenance::Phase::failed; }));
  EXPECT_FALSE(card->outcome()->isHidden());
  render(&frame, "maintenance-card", {760, 560});

  // A machine with nothing to run shows no card at all.
  Maintenance none({}, {});
  auto* empty = new MaintenanceCard(none, &frame);
  // With an empty task list the card hides itself, so whoever places it needs no test of their
  // own.
  EXPECT_TRUE(empty->isHidden());
  drainPool();
}

}  // namespace

// Space on "Rouvrir au démarrage" leaves the keyboard on that entry's row, on the button now in
// its place ("Ne plus ouvrir"), not at the top of the page.
TEST(StartupScreen, TheKeyboardStaysOnTheEntrySwitchedOnAgain) {
  StartupEnv env = fixtureEnv();
  // "Applet" comes second on purpose: once it is on again both rows have a "removeLogin" button,
  // and focus falling back to the top would land on "Mine".
  QList<LoginItem> listed = {{"Mine", "/u/mine.desktop"}, {"Applet", "/etc/xdg/autostart/applet.desktop", "network-wireless", true, true}};
  env.logins.relist = true;
  env.logins.list = [&listed] { return LoginItems::Listing{listed, std::nullopt}; };
  env.logins.restore = [&](const LoginItem&) {
    listed[1].off = false;
    return std::optional<QString>();
  };
  StartupModel model(env);
  model.setLastScan(QDateTime::currentDateTime());
  model.setLoginItems(listed);
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* view = new StartupView(model, Section::startup, &window);
  col->addWidget(view);
  window.resize(900, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  // Focus is reported for the active window, so the test stops here when the window cannot become
  // active instead of failing later on a null focus widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* back = view->page()->findChild<SecondaryButton*>(QStringLiteral("restoreLogin"));
  ASSERT_TRUE(back);
  back->setFocus(Qt::TabFocusReason);
  QTest::keyClick(back, Qt::Key_Space);
  // Several turns let work posted by one event be handled in the next, such as rebuilding the row
  // and moving the focus.
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
  // Deferred deletions are delivered explicitly, so the focus is read after replaced widgets are
  // gone. `back` may be one of them and is not used past this point.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QWidget* now = QApplication::focusWidget();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->objectName(), QStringLiteral("removeLogin"));
  // The object name is the same on both rows; the accessible description says which entry the
  // button belongs to.
  EXPECT_EQ(now->accessibleDescription(), QStringLiteral("Applet"));
}
