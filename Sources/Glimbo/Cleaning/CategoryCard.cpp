/*
 * Builds the card of one cleaning category and keeps it in step with the engine. The constructor
 * calls build() once, which creates only the parts that the category's state calls for; the others
 * stay null, so later code tests them before use. A click writes to the Cleaner first, then
 * refresh() reads the category back by its id and updates texts, ticks and the list. The card
 * keeps no copy of the category: shownExpanded_ records only what is on display, and its
 * difference from the engine's value is what starts the sliding in showList().
 */
#include "Cleaning/CategoryCard.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Cleaning/AITools.h"
#include "Cleaning/Cleaner.h"
#include "Core/BrowserInstallations.h"
#include "Core/Disk.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"

CategoryCard::CategoryCard(Cleaner& cleaner, const QString& categoryId, std::function<void()> onEmptyTrash, QWidget* parent)
    : Card(18, false, parent), cleaner_(cleaner), id_(categoryId), onEmptyTrash_(std::move(onEmptyTrash)) {
  setObjectName(QStringLiteral("categoryCard-") + categoryId);
  // The header's inner margin (room for the keyboard's ring around its texts) comes out of the
  // card's own spacing, so the texts keep their places from top to bottom.
  body()->setContentsMargins(0, inset() - ringRoom, 0, inset() - ringRoom);
  body()->setSpacing(12 - ringRoom);
  build();
}

// Looked up by id at each use instead of being kept as a pointer into the engine's list. Null when
// no category has this id, which callers must check.
const CleanCategory* CategoryCard::category() const {
  for (const CleanCategory& c : cleaner_.categories())
    if (c.id == id_) return &c;
  return nullptr;
}

// Defined here because turning a ChevronButton into its base class needs the full type, which the
// header only declares.
QAbstractButton* CategoryCard::listButton() const { return chevron_; }

QString CategoryCard::label(const QString& url, const QString& categoryId, const QString& home) {
  const QFileInfo fi(url);
  const QString name = fi.fileName();
  // For "/home/u/.cache/mozilla" this is ".cache › mozilla", which tells apart items of the same
  // name in different folders.
  const QString parentAndName = fi.dir().dirName() + QStringLiteral(" \u203A ") + name;
  // A browser's sandbox has a cache folder of its own, whose items are named like the user's.
  if (!home.isEmpty())
    if (const auto owner = BrowserInstallations::sandboxCacheOwner(url, home))
      return BrowserInstallations::name(BrowserInstallations::browserName(owner->first), owner->second) + QStringLiteral(" \u203A ") +
             name;
  // Reached only when no sandbox owner was found: the installation's name takes precedence over
  // the category's own way of labelling.
  switch (Cleaner::itemLabel(categoryId)) {
    case Cleaner::ItemLabel::parentAndName: return parentAndName;
    // A copy under a "versions" folder is shown by its version; the category's other items keep
    // their folder's name in front.
    case Cleaner::ItemLabel::toolCopy:
      return url.contains(QLatin1String("/versions/")) ? L("Ancienne version %@", name) : parentAndName;
    case Cleaner::ItemLabel::model: return AITools::modelLabel(url);
    case Cleaner::ItemLabel::name: break;
  }
  return name;
}

void CategoryCard::build() {
  const CleanCategory* c = category();
  // An unknown category leaves an empty card with every part null.
  if (!c) return;
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("categoryHeader"));
  header_ = header;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
  row->setSpacing(0);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(Kit::label(Lk(c->title), 15, Theme::semibold, Qt::white));
  // Where no settings page grants the access, the Trash is unreadable because of its owner or
  // its permissions: the card says so, and offers no button that could not help.
  const bool pane = Disk::hasFullDiskAccessSettings();
  // A folder left unread is said, never shown as clean.
  const QString unread =
      c->unread.isEmpty() ? QString()
                          : u' ' + L("Glimbo n'a pas regardé dans %@ : on y arrive par un lien ou un dossier qu'un autre compte ou une autre app pourrait changer.",
                                     Disk::tildePath(c->unread.first()));
  // Lack of access replaces the explanation altogether; otherwise the first unread folder, if
  // there is one, is added to it. With several unread folders only the first is named.
  const QString explanation =
      !c->needsAccess ? Lk(c->explanation) + unread
      : pane ? L("Glimbo n'a pas le droit de regarder dans ta Corbeille. Donne-lui l'accès complet au disque pour la vider d'ici.")
             : L("Glimbo ne peut pas lire ta Corbeille (%@). Vérifie que ce dossier t'appartient et que tu as le droit de le lire, puis analyse à nouveau.",
                 QFileInfo(cleaner_.env().trash).path());
  explanation_ = Kit::label(explanation, 13, Theme::regular, Palette::textSoft, true);
  explanation_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  texts->addWidget(explanation_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  row->addSpacerItem(new QSpacerItem(16, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  auto* controls = new QHBoxLayout;
  controls->setSpacing(14);
  row->addLayout(controls);

  // Without access the contents are unknown, so no size, check box or list is created: an amount
  // here would pass for a real one.
  if (c->needsAccess) {
    if (pane) {
      access_ = new SecondaryButton(L("Donner l'accès"), std::nullopt, {}, [] { Disk::openFullDiskAccessSettings(); }, header);
      controls->addWidget(access_, 0, Qt::AlignVCenter);
    }
  } else {
    size_ = Kit::label(QString(), 13, Theme::regular, Palette::textSoft);
    size_->setObjectName(QStringLiteral("categorySize"));
    controls->addWidget(size_, 0, Qt::AlignVCenter);
    // The Trash is emptied by its own button, through the callback, and gets no check box; the
    // other modes get the check box below.
    if (c->mode == CleanMode::emptyTrash && !c->items.isEmpty()) {
      empty_ = new SecondaryButton(L("Vider la Corbeille…"), std::nullopt, {}, [this] {
        if (onEmptyTrash_) onEmptyTrash_();
      }, header);
      controls->addWidget(empty_, 0, Qt::AlignVCenter);
    }
    if (!c->items.isEmpty()) {
      chevron_ = new ChevronButton(header);
      chevron_->setObjectName(QStringLiteral("categoryListButton"));
      connect(chevron_, &QAbstractButton::clicked, this, &CategoryCard::toggleList);
      // The header takes the keyboard for it, as a row does.
      chevron_->setFocusPolicy(Qt::NoFocus);
      header->setProperty("keyRingRadius", 10);
      // The row reads shownExpanded_, the state on display, and opens the list through the same
      // toggleList() as the chevron.
      KeyRows::make(header, [this] { toggleList(); }, [this] { return shownExpanded_; }, Lk(c->title));
      controls->addWidget(chevron_, 0, Qt::AlignVCenter);
    }
    if (c->mode != CleanMode::emptyTrash) {
      check_ = new Checkbox(Cleaner::ticked(*c), Palette::framboise, header);
      check_->setObjectName(QStringLiteral("categoryCheckbox"));
      // The engine is written first; refresh() then brings the item boxes and the amount in line
      // with the new tick.
      connect(check_, &Checkbox::toggled, this, [this](bool on) {
        cleaner_.setTicked(id_, on);
        refresh();
      });
      controls->addWidget(check_, 0, Qt::AlignVCenter);
    }
  }
  addWidget(header);

  // The chevron was created under these same two conditions, so it is not null in this block.
  if (!c->items.isEmpty() && !c->needsAccess) {
    buildList(*c);
    // Set before the refresh() below, which then finds no difference and does not animate a list
    // that is already in its place.
    shownExpanded_ = c->expanded;
    list_->setVisible(c->expanded);
    chevron_->setTurned(c->expanded, false);
  }
  refresh();
}

void CategoryCard::buildList(const CleanCategory& c) {
  list_ = new QWidget(this);
  list_->setObjectName(QStringLiteral("categoryItems"));
  auto* col = new QVBoxLayout(list_);
  col->setContentsMargins(ringRoom, 0, ringRoom, ringRoom);
  col->setSpacing(6);
  // Only this mode lets items be chosen one by one; in the others the rows are for reading.
  const bool selectable = c.mode == CleanMode::trash;
  // Items that can be ticked are all shown, since a hidden one could not be unticked. Plain ones
  // stop at 15: with 40 items, 15 rows are built and the last line counts the 25 others.
  const qsizetype shown = selectable ? c.items.size() : std::min<qsizetype>(c.items.size(), shownPlainItems);
  for (qsizetype i = 0; i < shown; ++i) {
    const CleanItem& item = c.items.at(i);
    auto* line = new QWidget(list_);
    auto* r = new QHBoxLayout(line);
    r->setContentsMargins(0, 0, 0, 0);
    if (selectable) {
      r->setSpacing(10);
      auto* box = new Checkbox(Cleaner::ticked(c, item), Palette::framboise, line);
      // The id is copied for the handler, which outlives the reference to the item.
      const QUuid itemId = item.id;
      connect(box, &Checkbox::toggled, this, [this, itemId](bool on) {
        cleaner_.setItemSelected(id_, itemId, on);
        // A row ticked under an unticked category ticks it, the last one unticked unticks it: the
        // card follows even shown alone.
        refresh();
      });
      // Boxes are added in item order and none is skipped, so box i belongs to item i; refresh()
      // relies on it.
      itemChecks_ << box;
      r->addWidget(box, 0, Qt::AlignVCenter);
    }
    const QString text = label(item.url, c.id, cleaner_.env().home);
    auto* name = new TextLine(text, Theme::font(13, Theme::regular), Palette::textSoft, Qt::ElideMiddle, line);
    Kit::setPlainToolTip(name, text);
    // A low minimum of four ellipsis widths lets a long name shrink and be elided instead of
    // widening the card.
    name->setMinimumWidth(QFontMetrics(name->font()).horizontalAdvance(QStringLiteral("…")) * 4);
    r->addWidget(name, 1);
    auto* size = Kit::label(Fmt::bytes(item.size), 13, Theme::semibold, Palette::textFaint);
    itemSizes_ << size;
    r->addWidget(size, 0, Qt::AlignVCenter);
    col->addWidget(line);
    ++rows_;
  }
  if (!selectable && c.items.size() > shownPlainItems) {
    more_ = Kit::label(L("et %@ autres", c.items.size() - shownPlainItems), 13, Theme::regular, Palette::textFaint);
    more_->setObjectName(QStringLiteral("categoryMore"));
    col->addWidget(more_);
  }
  addWidget(list_);
}

void CategoryCard::refresh() {
  const CleanCategory* c = category();
  if (!c) return;
  if (size_) {
    // total() adds up the selected items only: with items of 300 and 200 bytes and the second
    // unticked, the amount shown is 300.
    if (!c->items.isEmpty()) size_->setText(Fmt::bytes(c->total()));
    else size_->setText(c->mode == CleanMode::emptyTrash ? L("Déjà vide") : L("Déjà propre"));
    // The header is a keyboard row only if it was built with items; its spoken name carries the
    // amount, so it is renewed along with it.
    if (KeyRows::isRow(header_)) header_->setAccessibleName(Lk(c->title) + QStringLiteral(", ") + size_->text());
  }
  if (check_) {
    // Named by its category and amount, as the row is; the explanation is its hint.
    check_->setAccessibleName(Lk(c->title) + QStringLiteral(", ") + (size_ ? size_->text() : QString()));
    check_->setHint(explanation_ ? explanation_->text() : QString());
    check_->setOn(Cleaner::ticked(*c));
    // Nothing to clean: nothing to tick.
    check_->setEnabled(!c->items.isEmpty());
  }
  // Boxes and items are paired by position, and the double bound keeps the index inside both lists
  // should their lengths differ.
  for (qsizetype i = 0; i < itemChecks_.size() && i < c->items.size(); ++i)
    itemChecks_[i]->setOn(Cleaner::ticked(*c, c->items.at(i)));
  // Acts only on a difference, so repeated refreshes do not restart the movement.
  if (list_ && c->expanded != shownExpanded_) showList(c->expanded, true);
}

void CategoryCard::toggleList() {
  const CleanCategory* c = category();
  if (!c) return;
  // Only the engine is changed here; refresh() sees that the display differs and calls showList().
  // If a notice has already refreshed the card, the second call finds nothing to do.
  cleaner_.setExpanded(id_, !c->expanded);
  // The engine's change notice refreshes the screen; a card shown alone follows here.
  refresh();
}

void CategoryCard::showList(bool expanded, bool animated) {
  // Recorded first, so that the handlers of an animation still under way see the newest wish.
  shownExpanded_ = expanded;
  if (chevron_) chevron_->setTurned(expanded, animated);
  if (!list_) return;
  // One effect is created and then reused; the list owns it once it is set.
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(list_->graphicsEffect());
  if (!fade) {
    fade = new QGraphicsOpacityEffect(list_);
    list_->setGraphicsEffect(fade);
  }
  // The size hint comes from the layout, so it is the full height even while the maximum height is
  // being lowered.
  const int full = list_->sizeHint().height();
  // Slides down from the card's header while fading in, and back up while fading out.
  auto apply = [this, fade, full](const QVariant& v) {
    // Values outside 0 to 1 are cut, so the height is never negative nor above full. Halfway, a
    // list of 200 pixels is capped at 100 with an opacity of 0.5.
    const qreal t = std::clamp(v.toReal(), 0.0, 1.0);
    list_->setMaximumHeight(qRound(full * t));
    fade->setOpacity(t);
  };
  const qreal from = expanded ? 0 : 1;
  const qreal to = expanded ? 1 : 0;
  // Shown before the movement starts, since a hidden list would display none of it; when closing,
  // hiding waits for the end.
  if (expanded) list_->show();
  if (!animated) {
    apply(to);
    list_->setVisible(expanded);
    return;
  }
  QVariantAnimation* a = Spring::animate(list_, "reveal", from, to, Spring::expand, apply);
  // The list may have been reopened while it was closing, so the current state is checked before
  // hiding it.
  if (a && !expanded) connect(a, &QVariantAnimation::finished, list_, [this] {
    if (!shownExpanded_) list_->hide();
  });
  // Once open, the height cap is lifted so that the layout can size the list freely, and the
  // effect is switched off because full opacity needs none.
  if (a && expanded) connect(a, &QVariantAnimation::finished, list_, [this] {
    list_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (auto* f = qobject_cast<QGraphicsOpacityEffect*>(list_->graphicsEffect())) f->setEnabled(false);
  });
  // An earlier opening may have left the effect switched off; without this the next fade would not
  // be seen.
  fade->setEnabled(true);
}
