/*
 * Builds a card of figures and advice for each measured browser and keeps the column of cards in
 * step with the model. A BrowserCard reads the model once, in its constructor, and does not update
 * itself afterwards; ActivityExtras replaces all its cards when browsersChanged arrives. While the
 * parent is hidden the change is only noted in stale_, and screenShown() makes up for it.
 */
#include "Activity/BrowserCard.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <cmath>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"

namespace {
// The value is reparented to the row, so the row deletes it along with itself. The stretch between
// the two pushes the value to the trailing edge.
QWidget* figureRow(const QString& label, QWidget* value, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 7, 0, 7);
  row->setSpacing(12);
  row->addWidget(Kit::label(label, 13, Theme::regular, Palette::textSoft, false, w), 0, Qt::AlignVCenter);
  row->addStretch(1);
  value->setParent(w);
  row->addWidget(value, 0, Qt::AlignVCenter);
  return w;
}

// The minimum width is the measured text rounded up plus 2, capped at 360: a text 120.3 wide gets
// 123, one 500 wide gets 360 and has to wrap.
QLabel* valueLabel(const QString& text) {
  QLabel* l = Kit::label(text, 13, Theme::regular, Qt::white, true);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // On one line while it fits; a long value wraps, aligned to the trailing edge.
  l->setMinimumWidth(qMin(int(std::ceil(QFontMetricsF(l->font()).horizontalAdvance(text))) + 2, 360));
  return l;
}
}  // namespace

QString BrowserCard::processesText(const BrowserLoad& load) {
  if (load.renderers < 1) return QString::number(load.processes);
  return L("%@, dont %@ pour les pages", load.processes, load.renderers);
}

QString BrowserCard::extensionsText(const BrowserLoad& load, int extensionCount) {
  // Tested first, so "Aucune" is shown even when extension processes were measured.
  if (extensionCount == 0) return L("Aucune");
  if (load.extensionProcesses < 1) return L("%@ installées", extensionCount);
  return L("%@ installées, %@ en mémoire", extensionCount, Fmt::bytes(load.extensionMem, true));
}

// Eight names or fewer are all written out; ten give the first eight followed by "et 2 autres".
QString BrowserCard::extensionNames(const QStringList& names) {
  // The dot holds to the name before it (a no-break space), so a wrapped line never starts with it.
  const QString separator = QStringLiteral("\u00A0· ");
  // A name of a few words stays on one line ("Google Docs hors connexion"); a longer one may wrap.
  QStringList whole;
  // The limit is 32 UTF-16 units. QString(n) makes a copy because replace() changes the string it
  // is called on, and n is const.
  for (const QString& n : names.mid(0, 8)) whole << (n.size() <= 32 ? QString(n).replace(u' ', QChar(0x00A0)) : n);
  QString text = whole.join(separator);
  // "et 2 autres" stays on one line too.
  if (names.size() > 8) text += separator + L("et %@ autres", names.size() - 8).replace(u' ', QChar(0x00A0));
  return text;
}

// The first case that holds wins: 21 tabs with 15 extensions gives the sentence on tabs only. An
// unknown tab count falls through to the extensions, so the advice can change once the tabs are
// counted.
QString BrowserCard::advice(const BrowserLoad& load, std::optional<qint64> tabs, int extensionCount) {
  if (tabs && *tabs >= 21)
    return L("%@ onglets ouverts, c'est beaucoup : chacun garde sa page en mémoire. Ferme ceux dont tu n'as plus besoin, ou active l'économiseur de mémoire dans les réglages de %@ (Performances).",
             *tabs, load.browser.name);
  if (extensionCount >= 11)
    return L("%@ extensions tournent en permanence. Retire celles que tu n'utilises plus : c'est de la mémoire récupérée tout de suite.",
             extensionCount);
  return L("Chaque onglet et chaque extension occupe sa part de mémoire. Fermer les onglets inutiles est le geste le plus efficace.");
}

BrowserCard::BrowserCard(ActivityModel& model, const BrowserLoad& load, QWidget* parent)
    : Card(20, false, parent), model_(model), load_(load) {
  setObjectName(QStringLiteral("browserCard-") + load.browser.bundleID);
  const ChromiumBrowser& b = load.browser;
  QStringList names;
  // Extensions are matched by the browser's name, while tab counts and errors are keyed by its
  // bundleID. Names are not merged, so an extension listed for two profiles counts twice.
  for (const BrowserExtension& e : model.extensions())
    if (e.browser == b.name) names << e.name;
  const int extensionCount = int(names.size());
  // Empty means not counted, which differs from 0: a count of 0 is shown as a figure, an empty one
  // leads to the button or to "Non disponible".
  std::optional<qint64> tabs;
  if (auto it = model.tabs().constFind(b.bundleID); it != model.tabs().constEnd()) tabs = it.value();
  std::optional<QString> tabError;
  if (auto it = model.tabErrors().constFind(b.bundleID); it != model.tabErrors().constEnd()) tabError = it.value();

  auto* content = new QWidget(this);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);

  auto* title = new QHBoxLayout;
  title->setSpacing(12);
  if (const std::optional<QString> at = model.location(b)) {
    QPixmap icon;
    if (const auto name = model.iconName(*at)) {
      // A name that starts with a slash is an icon file; any other is looked up in the icon theme.
      // If that gives no pixmap, the icon for the location itself is used below.
      const QIcon themed = name->startsWith(u'/') ? QIcon(*name) : QIcon::fromTheme(*name);
      icon = Icons::flatten(themed, 32);
    }
    if (icon.isNull()) icon = Icons::forFile(*at, 32);
    auto* pic = new QLabel(content);
    pic->setObjectName(QStringLiteral("browserIcon"));
    pic->setFixedSize(28, 28);
    pic->setScaledContents(true);
    pic->setPixmap(icon);
    title->addWidget(pic, 0, Qt::AlignVCenter);
  }
  title->addWidget(Kit::label(L("Pourquoi %@ est lourd", b.name), 17, Theme::semibold, Qt::white, false, content), 0,
                   Qt::AlignVCenter);
  title->addStretch(1);
  col->addLayout(title);

  auto* figures = new QVBoxLayout;
  figures->setSpacing(0);
  figures->addWidget(figureRow(L("Mémoire au total"), valueLabel(Fmt::bytes(load.mem, true)), content));
  figures->addWidget(figureRow(L("Processus"), valueLabel(processesText(load)), content));
  figures->addWidget(figureRow(L("Extensions"), valueLabel(extensionsText(load, extensionCount)), content));
  // The count if known, else the button if this browser's tabs can be counted, else a plain text.
  // count_ stays null except in the second case.
  QWidget* tabValue = nullptr;
  if (tabs) {
    QLabel* n = Kit::label(QString::number(*tabs), 13, Theme::regular, Qt::white);
    n->setObjectName(QStringLiteral("tabCount"));
    tabValue = n;
  } else if (model_.canCountTabs(b)) {
    count_ = new SecondaryButton(L("Compter mes onglets"), "number"_sym, {}, [this] {
      // The card may be rebuilt while the model counts; the browser is passed by value.
      model_.countTabs(load_.browser);
    });
    count_->setObjectName(QStringLiteral("countTabs"));
    tabValue = count_;
  } else {
    QLabel* na = Kit::label(L("Non disponible"), 13, Theme::regular, Palette::textFaint);
    na->setObjectName(QStringLiteral("tabsUnavailable"));
    tabValue = na;
  }
  figures->addWidget(figureRow(L("Onglets ouverts"), tabValue, content));
  col->addLayout(figures);

  // The same condition as the button's, so the notice about the permission appears exactly when
  // the button that triggers it does.
  if (!tabs && model_.canCountTabs(b)) {
    QLabel* notice = Kit::label(
        L("Pour compter tes onglets, macOS va te demander si Glimbo peut piloter %@. Je ne lis ni tes pages ni ton historique : seulement le nombre d'onglets.",
          b.name),
        13, Theme::regular, Palette::textFaint, true, content);
    notice->setObjectName(QStringLiteral("permissionNotice"));
    col->addWidget(notice);
  }
  if (tabError) {
    auto* note = new HelpNote(*tabError, Palette::warn, content);
    note->setObjectName(QStringLiteral("tabError"));
    col->addWidget(note);
  }
  if (extensionCount >= 1) {
    QLabel* list = Kit::label(extensionNames(names), 13, Theme::regular, Palette::textSoft, true, content);
    list->setObjectName(QStringLiteral("extensionNames"));
    col->addWidget(list);
  }
  // The local variable hides the static function of the same name, hence the qualified call.
  auto* advice = new HelpNote(BrowserCard::advice(load, tabs, extensionCount), Palette::textSoft, content);
  advice->setObjectName(QStringLiteral("advice"));
  col->addWidget(advice);
  addWidget(content);
}

ActivityExtras::ActivityExtras(ActivityModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("activityExtras"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(22);
  connect(&model_, &ActivityModel::browsersChanged, this, &ActivityExtras::rebuild);
  // The first build takes the same path as a later change: under a hidden parent it makes no card
  // and only sets stale_.
  rebuild();
}

// To be called once the parent is visible; before that, rebuild() would only mark the cards stale
// again.
void ActivityExtras::screenShown() {
  if (stale_) rebuild();
}

// The parent's visibility is tested rather than this widget's own, because this widget hides
// itself when it has no cards and would then never build any again.
void ActivityExtras::rebuild() {
  // Hidden with its screen, the cards would change unseen; and the screen hides as its window is
  // destroyed, when no widget may be made under it. Built when the screen shows again.
  if (parentWidget() && !parentWidget()->isVisible()) {
    stale_ = true;
    return;
  }
  stale_ = false;
  // A pressed button may sit on an old card: the cards go once the event has finished.
  for (BrowserCard* c : cards_) {
    // deleteLater() leaves the old card alive until control returns to the event loop, so it is
    // hidden and taken out of the layout now; otherwise it would stand beside its replacement.
    c->hide();
    column_->removeWidget(c);
    c->deleteLater();
  }
  cards_.clear();
  for (const BrowserLoad& l : model_.browsers()) {
    auto* card = new BrowserCard(model_, l, this);
    cards_ << card;
    column_->addWidget(card);
  }
  // Without cards the screen shows nothing here, not even the space between its cards.
  if (cards_.isEmpty()) hide();
  else if (parentWidget()) show();
}
