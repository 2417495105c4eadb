/*
 * Tests what the updates page says and how its buttons act, using a real model over a World. The
 * static text functions are checked first, then a view shown offscreen is followed through a
 * check, a confirmation, an upgrade and its log. The view follows the model as events are
 * processed, so the tests let the event loop run after each click before they look for sheets or
 * rows. Labels are compared through L, so they follow the language in use.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include "Kit/PrimaryButton.h"
#include "Kit/SecondaryButton.h"
#include "Updates/FeedReader.h"
#include "Updates/UpdatesView.h"
#include "Core/I18n.h"
#include "SheetSupport.h"
#include "UpdatesTestSupport.h"

using namespace UpdatesTest;

namespace {

AppUpdate cask(const QString& token) {
  return AppUpdate{token, std::nullopt, QStringLiteral("1.0"), QStringLiteral("1.1"), AppUpdate::Source::cask(token)};
}
// The path is passed in because it decides whether the row's button has anything to open.
AppUpdate feedRow(const QString& name, std::optional<QString> path) {
  return AppUpdate{name, path, QStringLiteral("2.0"), QStringLiteral("2.1"), {}};
}

// Looks the buttons up afresh by object name, in row order. Callers ask again after the model
// changes, because pointers from an earlier list may belong to rows that are gone. A row without
// such a button would give a null pointer.
QList<SecondaryButton*> rowButtons(const UpdatesView& view) {
  QList<SecondaryButton*> out;
  for (QWidget* r : view.rows()) out << r->findChild<SecondaryButton*>(QStringLiteral("rowAction"));
  return out;
}

// Renders the view offscreen at scale 2 into a PNG for a look (not compared).
void render(QWidget& w, const QString& name) {
  // Showing the view has an effect beyond the picture: it starts a check if none was made yet.
  w.resize(760, 900);
  w.show();
  QApplication::processEvents();
  // The pixmap is sized in device pixels, 1520 by 1800 for a view of 760 by 900. The ratio of 2
  // lets the painting go on in the view's own units.
  QPixmap pm(w.size() * 2);
  pm.setDevicePixelRatio(2);
  // The dark fill stands in for the window background, which the DrawChildren flag alone does not
  // paint.
  pm.fill(QColor(0x1c, 0x16, 0x20));
  w.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
  pm.save(QStringLiteral("/tmp/glimbo-updates-%1.png").arg(name));
}

TEST(UpdatesView, SummaryTexts) {
  World w;
  UpdatesModel m(w.env);
  EXPECT_EQ(UpdatesView::appsText(m), L("Pas encore vérifié."));
  EXPECT_EQ(UpdatesView::systemText(m), L("Pas encore vérifié."));
  // Loading a demo counts as a finished check, even with empty lists, so the texts move from "not
  // checked" to "up to date". The 24 is the number of checked apps that the demo reports.
  m.loadDemo({}, {});
  EXPECT_EQ(UpdatesView::appsText(m), L("Tout est à jour parmi les %@ apps que je peux vérifier.", 24));
  EXPECT_EQ(UpdatesView::systemText(m), L("macOS est à jour."));
  m.loadDemo({}, {{QStringLiteral("Safari 18.1")}});
  EXPECT_EQ(UpdatesView::systemText(m), L("Une mise à jour de macOS est disponible."));
  EXPECT_EQ(UpdatesView::countText(1), L("1 app a une nouvelle version."));
  EXPECT_EQ(UpdatesView::countText(2), L("%@ apps ont une nouvelle version.", 2));
  // Both kinds of row share the wording about versions; the source decides only the ending.
  EXPECT_EQ(UpdatesView::detailsText(cask(QStringLiteral("arc"))), QStringLiteral("1.0 installée, 1.1 disponible · Homebrew"));
  EXPECT_EQ(UpdatesView::detailsText(feedRow(QStringLiteral("Quill"), std::nullopt)),
            QStringLiteral("2.0 installée, 2.1 disponible · mise à jour intégrée"));

  // Feeds found but none answered: the connection sentence; nothing to check at all: it says so.
  const QString key = QString::fromLatin1(FeedReader::feedKey());
  // An address is found but no body is registered for it, so one feed is known and none is
  // checked. That is what separates a connection problem from having no source at all.
  makeApp(w.apps, QStringLiteral("Quill.app"), {{key, QStringLiteral("https://quill.example/feed")}});
  UpdatesModel offline(w.env);
  offline.scan();
  ASSERT_TRUE(waitUntil([&] { return !offline.scanning() && !offline.systemScanning(); }));
  EXPECT_EQ(UpdatesView::appsText(offline),
            L("Impossible de vérifier les mises à jour de tes apps. Vérifie ta connexion, puis clique sur Vérifier."));
  // A second World is needed because the first now holds an application with a feed.
  World empty;
  UpdatesModel none(empty.env);
  none.scan();
  ASSERT_TRUE(waitUntil([&] { return !none.scanning() && !none.systemScanning(); }));
  EXPECT_EQ(UpdatesView::appsText(none),
            L("Je n'ai trouvé ici aucune source de mises à jour pour tes apps : ni annonce de mise à jour, ni Flatpak, ni Homebrew."));
}

TEST(UpdatesView, ShownWithoutACheckStartsOneAndListsWhatTheFeedsSay) {
  World w;
  const QString key = QString::fromLatin1(FeedReader::feedKey());
  makeApp(w.apps, QStringLiteral("Quill.app"),
          {{key, QStringLiteral("https://quill.example/feed")}, {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")}});
  // Neither side has a build, so the displays 2.1 and 2.3 decide that there is an update.
  w.feeds.bodies[QStringLiteral("https://quill.example/feed")] = feedOf(QStringLiteral("2.3"), QString());
  UpdatesModel m(w.env);
  UpdatesView view(m);
  // No call to scan is made in this test: showing the view is what starts it.
  render(view, QStringLiteral("checking"));
  EXPECT_TRUE(m.scanning());
  EXPECT_EQ(view.checkButton()->title(), L("Vérification…"));
  EXPECT_FALSE(view.checkButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !m.scanning() && !m.systemScanning(); }));
  // The view has updated its rows by the time the wait ends, with no further call from the test.
  ASSERT_EQ(view.rows().size(), 1);
  EXPECT_EQ(view.appsSummary()->text(), L("1 app a une nouvelle version."));
  EXPECT_EQ(view.checkButton()->title(), L("Vérifier"));
  EXPECT_TRUE(view.dividers().isEmpty());  // the last row has no divider
  // Coming back to the screen shows the last results without a new check.
  view.hide();
  view.show();
  // Showing the view starts a check only when there are no results yet; otherwise each return to
  // the page would ask the feeds again.
  EXPECT_FALSE(m.scanning());
}

TEST(UpdatesView, RowsButtonsAndTheUpgradeFlow) {
  World w;
  // The sleep keeps the upgrade running while the buttons and the log are examined below. It must
  // outlast the pause of 250 ms made there.
  w.fakeBrew("echo '==> Upgrading arc'; sleep 0.5; echo 'arc was upgraded'\n");
  UpdatesModel m(w.env);
  // The demo is loaded before the view is shown, so its rows stand as the results of a check and
  // are not replaced by a new one.
  m.loadDemo({cask(QStringLiteral("arc")), cask(QStringLiteral("vlc")), feedRow(QStringLiteral("Quill"), std::nullopt)},
             {{QStringLiteral("macOS Sequoia 15.1")}});
  UpdatesView view(m);
  render(view, QStringLiteral("rows"));
  ASSERT_EQ(view.rows().size(), 3);
  // Dividers stand between rows, so three rows have two.
  EXPECT_EQ(view.dividers().size(), 2);
  EXPECT_EQ(view.appsSummary()->text(), L("%@ apps ont une nouvelle version.", 3));
  QList<SecondaryButton*> buttons = rowButtons(view);
  EXPECT_EQ(buttons[2]->title(), L("Ouvrir pour mettre à jour"));
  buttons[2]->click();  // a feed row without a path: nothing to open, nothing breaks

  // Dismissing the confirmation, by "Annuler" or Escape, leaves nothing started.
  for (const bool byEscape : {false, true}) {
    rowButtons(view)[0]->click();
    Sheet* confirm = Sheet::openIn(&view);
    ASSERT_TRUE(confirm) << byEscape;
    EXPECT_TRUE(sheets::coversWindow(confirm, &view));
    EXPECT_EQ(sheets::text(confirm, "confirmationTitle"), L("Mettre à jour %@ ?", QStringLiteral("arc")));
    EXPECT_EQ(sheets::text(confirm, "confirmationText"),
              L("Homebrew télécharge la nouvelle version et remplace l'ancienne. Ferme l'app avant si elle est ouverte."));
    if (byEscape) sheets::escape(confirm);
    else sheets::button(confirm, L("Annuler"))->click();
    // Lets the closing of the sheet finish before the page is searched for it.
    QApplication::processEvents();
    EXPECT_FALSE(Sheet::openIn(&view)) << byEscape;
    // The row waiting for confirmation must be forgotten, or it could linger after the user has
    // declined.
    EXPECT_FALSE(view.toUpgrade()) << byEscape;
    EXPECT_FALSE(m.upgrading()) << byEscape;
    EXPECT_FALSE(m.showLog()) << byEscape;
  }

  rowButtons(view)[0]->click();
  // Asserted first, since the next line would otherwise click through a null pointer.
  ASSERT_TRUE(sheets::button(Sheet::openIn(&view), L("Mettre à jour")));
  sheets::button(Sheet::openIn(&view), L("Mettre à jour"))->click();
  QApplication::processEvents();
  EXPECT_EQ(m.upgrading(), std::optional<QString>(QStringLiteral("arc")));
  EXPECT_FALSE(view.toUpgrade());
  // The log opens in the window, over the page, not in a window of its own.
  Sheet* log = Sheet::openIn(&view);
  ASSERT_TRUE(log);
  // The confirmation and the log use the same kind of sheet, so the name of the content is what
  // shows that one has given way to the other.
  EXPECT_EQ(log->content()->objectName(), QStringLiteral("logSheet"));
  EXPECT_TRUE(sheets::coversWindow(log, &view));
  EXPECT_EQ(log->panelRect().width(), 560);
  EXPECT_TRUE(log->findChild<QLabel*>(QStringLiteral("logTitle"))->text() == L("Journal de Homebrew"));
  // While an upgrade runs, both cask buttons are disabled because the model takes one at a time,
  // and only the running one changes its label. The feed row does not depend on Homebrew, so its
  // button stays enabled.
  buttons = rowButtons(view);
  EXPECT_EQ(buttons[0]->title(), L("Mise à jour…"));
  EXPECT_EQ(buttons[1]->title(), L("Mettre à jour"));
  EXPECT_FALSE(buttons[0]->isEnabled());
  EXPECT_FALSE(buttons[1]->isEnabled());
  EXPECT_TRUE(buttons[2]->isEnabled());
  // A condition that is never true turns waitUntil into a pause that keeps processing events. Its
  // false result is expected and ignored.
  waitUntil([] { return false; }, 250);  // the veil fades in
  QPixmap sheet(view.size() * 2);
  sheet.setDevicePixelRatio(2);
  sheet.fill(QColor(0x1c, 0x16, 0x20));
  view.render(&sheet);
  sheet.save(QStringLiteral("/tmp/glimbo-updates-log.png"));

  ASSERT_TRUE(waitUntil([&] { return !m.upgrading(); }));
  EXPECT_EQ(view.rows().size(), 2);  // the upgraded cask left the list
  // Success does not close the log: it stays open, with the full output, until the user closes it.
  log = Sheet::openIn(&view);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->findChild<QPlainTextEdit*>(QStringLiteral("logText"))->toPlainText(), m.log());
  log->findChild<QAbstractButton*>(QStringLiteral("logClose"))->click();
  QApplication::processEvents();
  // Closing the sheet must also clear the model's flag, which is what says whether the log is to
  // be shown.
  EXPECT_FALSE(m.showLog());
  EXPECT_FALSE(Sheet::openIn(&view));

  // Escape closes the log too; the upgrade goes on without it.
  rowButtons(view)[0]->click();
  // The same script runs for vlc and still prints a line about arc. That is harmless, since the
  // row to remove comes from the token being upgraded and not from the output.
  sheets::button(Sheet::openIn(&view), L("Mettre à jour"))->click();
  QApplication::processEvents();
  ASSERT_EQ(m.upgrading(), std::optional<QString>(QStringLiteral("vlc")));
  ASSERT_TRUE(Sheet::openIn(&view));
  sheets::escape(Sheet::openIn(&view));
  QApplication::processEvents();
  EXPECT_FALSE(m.showLog());
  EXPECT_FALSE(Sheet::openIn(&view));
  // Closing the log leaves the process alone. The wait below then confirms that the upgrade ends
  // normally and takes its row away, leaving the feed row.
  EXPECT_TRUE(m.upgrading());
  ASSERT_TRUE(waitUntil([&] { return !m.upgrading(); }));
  EXPECT_EQ(view.rows().size(), 1);
  EXPECT_FALSE(Sheet::openIn(&view)) << "a success does not open the log again";
}

}  // namespace
