// The access and review cards of the privacy screen, and the helpers they share with others.
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "Activity/ActivityModel.h"
#include "Core/Demo.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "Platform/Platform.h"
#include "Privacy/BrowserCatalog.h"
#include "Privacy/FlowLayout.h"
#include "Privacy/Grants.h"
#include "Privacy/PrivacyModel.h"
#include "Privacy/PrivacyView.h"
#include "Privacy/PrivacyViewParts.h"

using namespace PrivacyParts;

// ---- Readable names and extension pages ----

QString PrivacyView::lisible(const QString& identifier) {
  // Only text with a dot and no space is taken for an identifier, so "Photo Tool 2.0" comes back
  // unchanged. "com.example.my-app" keeps its last piece, "my-app", and becomes "My App".
  if (!identifier.contains(u'.') || identifier.contains(u' ')) return identifier;
  const QStringList pieces = identifier.split(u'.', Qt::SkipEmptyParts);
  // Text made only of dots leaves no pieces; the whole of it is used then, since `last()` must not
  // be called on an empty list.
  QString last = pieces.isEmpty() ? identifier : pieces.last();
  // Removed before the split, which would otherwise turn it into a separate word, "Setapp".
  last.remove(QStringLiteral("-setapp"));
  QStringList words;
  for (QString word : last.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts)) {
    // Only the first letter changes, so capitals further on survive: "photoTool" becomes
    // "PhotoTool".
    word.replace(0, 1, word.left(1).toUpper());
    words << word;
  }
  return words.join(u' ');
}

bool PrivacyView::canOpenExtensions(const ChromiumBrowser& browser) {
  const QUrl page(browser.extensionsPage, QUrl::StrictMode);
  if (!page.isValid() || page.scheme().isEmpty()) return false;
  // The demonstration's browsers are installed on its own machine, whatever this one has.
  if (Demo::active) return true;
  const std::optional<BrowserApp> app = BrowserApps::find(browser.bundleID);
  // The command is built without arguments just to learn whether there is one; nothing is started
  // here.
  return app && app->command(browser.bundleID, {}, BrowserApps::searchPath());
}

bool PrivacyView::openExtensions(const ChromiumBrowser& browser) {
  if (!canOpenExtensions(browser)) return false;
  const std::optional<BrowserApp> app = BrowserApps::find(browser.bundleID);
  // The browser's own command, or its sandbox's, with the page as its last argument: no shell
  // reads the address.
  const std::optional<QStringList> command =
      app ? app->command(browser.bundleID, {QUrl(browser.extensionsPage, QUrl::StrictMode).toString()}, BrowserApps::searchPath())
          : std::nullopt;
  // In the demonstration canOpenExtensions answers yes without looking for the browser, so a
  // browser absent from this machine ends the call here.
  if (!command) return false;
  return Platform::startDetached(command->first(), command->mid(1));
}

// ---- Access card ----

QStringList PrivacyView::serviceKeys() {
  // This order is also the order of the rows in the access card and of the titles in the sentence
  // below them.
  QStringList keys;
  for (const PortalGrants::Service& s : PortalGrants::services()) keys << s.key;
  return keys;
}

QString PrivacyView::unheldSentence(const QList<PrivacyGrant>& grants) {
  QStringList titles;
  for (const QString& key : serviceKeys()) {
    // A limited grant counts as held too. With grants for the camera alone, the sentence names the
    // microphone and screen capture, in lower case and separated by a comma.
    const bool held = std::any_of(grants.begin(), grants.end(), [&](const PrivacyGrant& g) { return g.service == key; });
    if (!held) titles << Grants::title(key).toLower();
  }
  // The empty string tells accessCard to add no label.
  if (titles.isEmpty()) return {};
  return L("Aucune app pour : %@.", titles.join(QStringLiteral(", ")));
}

QWidget* PrivacyView::accessCard() {
  Card* card = cardWithStack(body_.widget(), "accessCard");
  card->addWidget(titleBlock(L("Qui a accès à quoi"),
                             L("Les apps que tu as autorisées. Je ne change rien : pour retirer un accès, passe par les Réglages."),
                             card));
  // Three states are told apart: a list that was read, a reading still under way, and no answer.
  // An empty list belongs to the first: it gives no rows, and the sentence then names every
  // service.
  if (const std::optional<QList<PrivacyGrant>>& grants = model_.grants()) {
    QVBoxLayout* rows = nullptr;
    QWidget* list = vstack(card, 0, &rows);
    list->setObjectName(QStringLiteral("serviceList"));
    bool anyChange = false;
    // This pass has to finish before the first row is built, because each row needs to know
    // whether any other has a button to line up with. The lookups stop at the first service that
    // has a command.
    for (const QString& key : serviceKeys())
      anyChange = anyChange || PortalGrants::settingsCommand(key).has_value();
    for (const QString& key : serviceKeys()) {
      QList<PrivacyGrant> of;
      for (const PrivacyGrant& g : *grants)
        if (g.service == key) of << g;
      // A service without grants gets no row; unheldSentence names it below the list.
      if (of.isEmpty()) continue;
      // Rules between the rows only: the card's own closes the list.
      if (rows->count() > 0) rows->addWidget(new Divider(list));
      rows->addWidget(serviceRow(key, of, anyChange));
    }
    // `list` already belongs to the card, so when it holds no rows it is deleted rather than left
    // as a child outside the layout.
    if (rows->count() > 0) card->addWidget(list);
    else delete list;
    if (const QString unheld = unheldSentence(*grants); !unheld.isEmpty()) {
      QLabel* l = body13(unheld, Palette::textFaint, card);
      l->setObjectName(QStringLiteral("unheldServices"));
      card->addWidget(l);
    }
  } else if (model_.measuring()) {
    card->addWidget(new ScanningView(L("Je lis les autorisations…"), card));
  } else {
    // Nothing answered for the permissions: say so, without a button that could not help.
    auto* note = new HelpNote(L("Ton bureau ne m'a pas donné cette liste : son service d'autorisations ne répond pas."),
                              Palette::textSoft, card);
    note->setObjectName(QStringLiteral("grantsUnavailable"));
    card->addWidget(note);
  }
  return card;
}

QWidget* PrivacyView::serviceRow(const QString& key, const QList<PrivacyGrant>& grants, bool alignCounts) {
  // Read once for the whole row: the chevron, the state given to KeyRows and the presence of the
  // chips all follow this value, so they agree with each other.
  const bool open = openServices_.contains(key);
  auto* w = new QWidget(body_.widget());
  w->setObjectName(QStringLiteral("serviceRow"));
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 10, 0, 10);
  col->setSpacing(8);

  QHBoxLayout* line = nullptr;
  QWidget* top = hrow(w, 12, &line);
  auto* fold = new PlainButton(top);
  fold->setObjectName(QStringLiteral("serviceFold"));
  fold->row()->addWidget(new TurningChevron(open, TurningChevron::disclosure(), fold), 0, Qt::AlignVCenter);
  fold->row()->addWidget(Kit::label(Grants::title(key), 13, Theme::semibold, Qt::white, false, fold), 0, Qt::AlignVCenter);
  fold->row()->addStretch(1);
  QLabel* count = Kit::label(grants.size() == 1 ? L("1 app") : L("%@ apps", grants.size()), 13, Theme::regular,
                             Palette::textSoft, false, fold);
  count->setObjectName(QStringLiteral("serviceCount"));
  fold->row()->addWidget(count, 0, Qt::AlignVCenter);
  // `key` is captured by value: accessCard passes a reference into a temporary list that is gone
  // by the time of a click.
  connect(fold, &QAbstractButton::clicked, this, [this, key] { toggleService(key); });
  KeyRows::make(fold, [this, key] { toggleService(key); }, [open] { return open; }, Grants::title(key) + QStringLiteral(", ") + count->text());
  line->addWidget(fold, 1);
  const std::optional<QStringList> command = PortalGrants::settingsCommand(key);
  // With a command the button is visible. Without one it is still created, but hidden, if another
  // service has a command; if none has, there is no button and no space kept for it.
  if (command || alignCounts) {
    auto* change = new SecondaryButton(L("Modifier"), std::nullopt, {}, [command] {
      if (command) Platform::startDetached(command->first(), command->mid(1));
    }, top);
    change->setObjectName(QStringLiteral("serviceChange"));
    // One per permission: a screen reader says which after the button's word.
    change->setAccessibleDescription(Grants::title(key));
    line->addWidget(change, 0, Qt::AlignVCenter);
    if (!command) {
      // This desktop has no page for that permission: no button, but the counts stay in line.
      QSizePolicy keep = change->sizePolicy();
      // A hidden widget normally gives its place in the layout back; keeping it stops this row's
      // count from moving right of the others.
      keep.setRetainSizeWhenHidden(true);
      change->setSizePolicy(keep);
      change->hide();
    }
  }
  col->addWidget(top);

  if (open) {
    QList<FlowItem> items;
    for (const PrivacyGrant& g : grants)
      items << FlowItem{g.id(), lisible(g.name) + (g.limited ? u' ' + L("(limité)") : QString()), g.path};
    auto* chips = new FlowRow(items, w);
    chips->layout()->setContentsMargins(19, 0, 0, 0);
    col->addWidget(chips);
  }
  return w;
}

// ---- Review card ----

bool PrivacyView::ExtGroup::broad() const {
  // One extension with broad access is enough to flag the group, even if its copies in other
  // browsers or profiles have less.
  return std::any_of(liste.begin(), liste.end(), [](const BrowserExtension& e) { return e.broad; });
}

QList<PrivacyView::ExtGroup> PrivacyView::groups(const QList<BrowserExtension>& extensions) {
  QList<ExtGroup> out;
  // Maps a name to its position in `out`. Positions stay valid while the list grows, whereas
  // pointers to its elements could dangle after a reallocation.
  QHash<QString, qsizetype> at;
  for (const BrowserExtension& e : extensions) {
    auto it = at.constFind(e.name);
    if (it == at.constEnd()) {
      at.insert(e.name, out.size());
      out << ExtGroup{e.name, {e}};
    } else {
      // Names must match exactly, including case: "Notes" found in two browsers makes one group
      // with two entries.
      out[*it].liste << e;
    }
  }
  // Sorting has to wait until the grouping is done, since it makes the positions held in `at`
  // stale.
  std::stable_sort(out.begin(), out.end(), [](const ExtGroup& a, const ExtGroup& b) {
    const bool ba = a.broad(), bb = b.broad();
    // When just one of the two is broad, returning `ba` puts that one first; names are compared
    // only within the same kind.
    if (ba != bb) return ba;
    return a.nom.toLower() < b.nom.toLower();
  });
  return out;
}

QList<PrivacyView::ExtGroup> PrivacyView::shownGroups(const QList<ExtGroup>& groups, bool showAll) {
  if (showAll) return groups;
  QList<ExtGroup> out;
  // Folded, the list holds at most six groups, all broad: 8 broad groups out of 10 give 6 rows,
  // and no broad group gives no row at all. Because `groups` has sorted them, the six are the
  // first by name.
  for (const ExtGroup& g : groups)
    if (g.broad() && out.size() < 6) out << g;
  return out;
}

QString PrivacyView::summary(const QList<ExtGroup>& groups) {
  if (groups.isEmpty()) return L("Aucune extension trouvée.");
  // Groups are counted, not single extensions, so one installed in three browsers counts once in
  // both numbers.
  const auto flagged = std::count_if(groups.begin(), groups.end(), [](const ExtGroup& g) { return g.broad(); });
  const qsizetype n = groups.size();
  if (n == 1) return flagged == 0 ? L("1 extension, qui ne lit pas tes pages.")
                                  : L("1 extension, qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais.");
  if (flagged == 0) return L("%@ extensions, aucune ne lit tes pages.", n);
  if (flagged == 1)
    return L("%@ extensions, dont 1 qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais.", n);
  return L("%@ extensions, dont %@ qui peuvent lire les pages que tu visites. Garde seulement celles que tu reconnais.", n,
           qint64(flagged));
}

QString PrivacyView::detail(const ExtGroup& group) {
  QStringList browsers;
  for (const BrowserExtension& e : group.liste)
    if (!browsers.contains(e.browser)) browsers << e.browser;
  std::sort(browsers.begin(), browsers.end());
  QString text = browsers.join(QStringLiteral(", "));
  // More entries than distinct browsers means that some browser has the extension several times.
  // The number shown is the total of entries: two in browser A and one in browser B give "A, B · 3
  // profils".
  if (group.liste.size() > browsers.size()) text += QStringLiteral(" \u00B7 ") + L("%@ profils", group.liste.size());
  return text;
}

QWidget* PrivacyView::reviewCard() {
  Card* card = cardWithStack(body_.widget(), "reviewCard");
  const QList<ExtGroup> all = groups(activity_.extensions());
  const QList<ExtGroup> shown = shownGroups(all, showAllExt_);
  QWidget* head = titleBlock(L("Extensions de navigateur"), summary(all), card);
  head->setObjectName(QStringLiteral("reviewHeader"));
  card->addWidget(head);

  // `shown` can be empty while `all` is not, when the list is folded and no group is broad; the
  // buttons below still appear so that it can be unfolded.
  if (!shown.isEmpty()) {
    QVBoxLayout* rows = nullptr;
    QWidget* list = vstack(card, 0, &rows);
    list->setObjectName(QStringLiteral("extensionList"));
    for (const ExtGroup& g : shown) {
      QHBoxLayout* row = nullptr;
      QWidget* r = hrow(list, 12, &row);
      r->setObjectName(QStringLiteral("extensionRow"));
      r->setMinimumHeight(36);
      // The name has the stretch and is cut on the right when space runs out, which leaves the
      // browsers' text its own width.
      row->addWidget(new TextLine(g.nom, Theme::font(13), Qt::white, Qt::ElideRight, r), 1, Qt::AlignVCenter);
      QLabel* d = Kit::label(detail(g), 13, Theme::regular, Palette::textFaint, false, r);
      d->setObjectName(QStringLiteral("extensionDetail"));
      row->addWidget(d, 0, Qt::AlignVCenter);
      rows->addWidget(r);
      // Unlike in the access card, a rule also follows the last row and separates the list from
      // what comes below.
      rows->addWidget(new Divider(list));
    }
    card->addWidget(list);
  }

  if (!all.isEmpty()) {
    QHBoxLayout* buttons = nullptr;
    QWidget* b = hrow(card, 8, &buttons);
    b->setObjectName(QStringLiteral("reviewButtons"));
    bool any = false;
    // Once unfolded, `shown` is as long as `all`, so the flag is tested as well; without it there
    // would be no button to fold the list again.
    if (shown.size() < all.size() || showAllExt_) {
      any = true;
      auto* fold = new SecondaryButton(showAllExt_ ? L("Réduire") : L("Voir les %@", all.size()), std::nullopt, {},
                                       [this] { setShowAllExt(!showAllExt_); }, b);
      fold->setObjectName(QStringLiteral("extensionsFold"));
      buttons->addWidget(fold, 0, Qt::AlignVCenter);
    }
    buttons->addStretch(1);
    for (const ChromiumBrowser& browser : ChromiumBrowser::all()) {
      const QList<BrowserExtension>& exts = activity_.extensions();
      // Extensions are tied to a browser by its name, so the names in the catalogue and in the
      // extension records have to be identical.
      const bool holds = std::any_of(exts.begin(), exts.end(), [&](const BrowserExtension& e) { return e.browser == browser.name; });
      // A browser whose command is not here cannot open its page: no button that would do nothing.
      if (!holds || !canOpenExtensions(browser)) continue;
      // The browser is copied into the lambda because the click comes long after the loop variable
      // is gone.
      auto* open = new SecondaryButton(L("Ouvrir %@", browser.name), std::nullopt, {}, [browser] { openExtensions(browser); }, b);
      open->setObjectName(QStringLiteral("openExtensions"));
      buttons->addWidget(open, 0, Qt::AlignVCenter);
      any = true;
    }
    // A row without any button would only leave a gap.
    if (any) card->addWidget(b);
    else delete b;
  }

  // Profiles do not depend on the extensions: this part appears even when no extension was found.
  if (!model_.profiles().isEmpty()) {
    auto* part = new QWidget(card);
    part->setObjectName(QStringLiteral("profilesPart"));
    auto* col = new QVBoxLayout(part);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(2);
    col->addWidget(Kit::label(L("Profils installés : %@", model_.profiles().join(QStringLiteral(", "))), 13, Theme::semibold,
                              Qt::white, true, part));
    col->addWidget(body13(L("Un profil règle ton Mac à ta place. Garde seulement ceux que ton travail ou ton école t'a demandés."),
                          Palette::textFaint, part));
    card->addWidget(part);
  }
  return card;
}
