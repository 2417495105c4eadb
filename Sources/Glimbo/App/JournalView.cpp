#include "App/JournalView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantAnimation>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Core/Changes.h"
#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/PutBack.h"
#include "Platform/Files.h"
#include "Kit/Kit.h"

namespace {

// A wrapping plain-text label.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(font);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

Symbol kindSymbol(JournalEntry::Kind kind) {
  switch (kind) {
    case JournalEntry::Kind::cleanup: return "sparkles"_sym;
    case JournalEntry::Kind::uninstall: return "app.badge.checkmark"_sym;
    case JournalEntry::Kind::file: return "doc"_sym;
    case JournalEntry::Kind::duplicates: return "doc.on.doc"_sym;
    case JournalEntry::Kind::restore: return "arrow.uturn.backward"_sym;
  }
  return {};
}

}  // namespace

JournalView::JournalView(Journal& journal, QWidget* parent) : QWidget(parent), journal_(journal) {
  setObjectName(QStringLiteral("journalView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  body_.setHolder(page_);
  connect(&journal_, &Journal::changed, this, [this] {
    recompute();
    rebuild();
  });
  // The Trash emptied by another program: what can still be put back changes under the user's eyes.
  connect(&Changes::shared(), &Changes::changed, this, [this](Changes::Kinds kinds) {
    if (!(kinds & Changes::trash) || !isVisible()) return;
    recompute();
    rebuild();
  });
  recompute();
  rebuild();
}

void JournalView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The constructor has just computed; later appearances look at the Trash again.
  if (fresh_) {
    fresh_ = false;
    return;
  }
  recompute();
  rebuild();
}

void JournalView::recompute() {
  restorable_.clear();
  lost_.clear();
  for (const JournalEntry& e : journal_.entries()) {
    restorable_.insert(e.id, journal_.restorable(e));
    // The samples' Trash copies are made up: only what they deleted is lost.
    lost_.insert(e.id, journal_.showsSamples() ? int(std::count_if(e.items.begin(), e.items.end(), [](const JournalEntry::Item& i) {
                                                   return !i.inTrash && !i.restoredAt;
                                                 }))
                                               : lostItems(e));
  }
}

int JournalView::lostItems(const JournalEntry& entry) {
  int lost = 0;
  for (const JournalEntry::Item& i : entry.items) {
    if (i.restoredAt) continue;
    // A file the program made is lost once it can no longer be undone (changed or taken since).
    if (i.made) {
      if (!JournalEntry::madeUndoable(i)) ++lost;
      continue;
    }
    if (!i.inTrash || !Platform::existsNoFollow(*i.inTrash)) {
      ++lost;
      continue;
    }
    if (i.trashID) {
      const std::optional<quint64> now = Journal::fileID(*i.inTrash);
      if (!now || *now != *i.trashID) ++lost;
    }
  }
  return lost;
}

QString JournalView::dayLabel(const QDate& day, const QDate& today) {
  if (day == today) return L("Aujourd'hui");
  if (day == today.addDays(-1)) return L("Hier");
  const bool en = I18n::english.load(std::memory_order_relaxed);
  const QLocale locale = en ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::French, QLocale::France);
  QString text = locale.toString(day, en ? QStringLiteral("dddd, MMMM d") : QStringLiteral("dddd d MMMM"));
  if (!text.isEmpty()) text[0] = text.at(0).toUpper();
  return text;
}

QList<JournalView::Group> JournalView::groups(const QList<JournalEntry>& entries, const QDateTime& now) {
  QList<Group> out;
  const QDate today = now.toLocalTime().date();
  for (const JournalEntry& e : entries) {
    const QString label = dayLabel(e.date.toLocalTime().date(), today);
    auto it = std::find_if(out.begin(), out.end(), [&](const Group& g) { return g.label == label; });
    if (it != out.end()) it->entries.append(e);
    else out.append(Group{label, {e}});
  }
  return out;
}

QString JournalView::timeText(const QDateTime& date) {
  // The locale's short time, less any seconds (the C locale's short form keeps them).
  static const QRegularExpression seconds(QStringLiteral("[^hHmaApPt ]?s+"));
  // The demonstration's clock reads in its own language, not in this machine's locale.
  const QLocale locale = Demo::active ? QLocale(I18n::english ? QStringLiteral("en_US") : QStringLiteral("fr_FR")) : QLocale::system();
  const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
  return locale.toString(date.toLocalTime().time(), format);
}

QString JournalView::subtitle(const JournalEntry& entry, const QString& time, int restorable, int lost) {
  QStringList parts{time};
  const qsizetype n = entry.items.size();
  parts << (n == 1 ? L("1 élément") : L("%@ éléments", n));
  // What came back, and when last.
  qsizetype back = 0;
  std::optional<QDateTime> lastBack;
  for (const JournalEntry::Item& i : entry.items)
    if (i.restoredAt) {
      ++back;
      if (!lastBack || *i.restoredAt > *lastBack) lastBack = i.restoredAt;
    }
  // Put back in part, with nothing left to come back: the rest is gone for good, whether it was
  // deleted or its Trash copy went since (emptied, removed by another program).
  const bool restNeverBack = back > 0 && restorable == 0 && lost == n - back;
  if (entry.restoredAt || restNeverBack) {
    // Items deleted for good never come back: beside items back from the Trash, the entry reads as
    // restored in part.
    const qsizetype trashed =
        std::count_if(entry.items.begin(), entry.items.end(), [](const JournalEntry::Item& i) { return i.inTrash.has_value(); });
    const qsizetype whole = entry.restoredAt ? trashed : back;
    const QString at = timeText(entry.restoredAt ? *entry.restoredAt : *lastBack);
    if (whole == n || whole == 0) parts << L("restauré à %@", at);
    else if (whole == 1) parts << L("1 sur %@ restauré à %@, le reste supprimé pour de bon", n, at);
    else parts << L("%@ sur %@ restaurés à %@, le reste supprimé pour de bon", whole, n, at);
  }
  else if (restorable == 1) parts << L("1 restaurable");
  else if (restorable > 1) parts << L("%@ restaurables", restorable);
  return parts.join(QStringLiteral(" · "));
}

QString JournalView::restoreMessage(int count) { return PutBack::backText(count); }

QWidget* JournalView::itemList(const QUuid& id) const {
  if (!body_.widget()) return nullptr;
  const QString key = id.toString(QUuid::WithoutBraces);
  for (QWidget* row : body_.widget()->findChildren<QWidget*>(QStringLiteral("journalRow")))
    if (row->property("entryId").toString() == key) return row->findChild<QWidget*>(QStringLiteral("journalItems"));
  return nullptr;
}

void JournalView::toggle(const QUuid& id) {
  const bool animated = isVisible() && !Kit::still();
  if (expanded_.contains(id)) {
    expanded_.remove(id);
    QWidget* list = animated ? itemList(id) : nullptr;
    if (!list) {
      rebuild();
      return;
    }
    // The list folds away first; the page is then rebuilt without it.
    QVariantAnimation* anim = Spring::easeOut(list, "unfold", list->height(), 0, unfoldMs,
                                              [list](const QVariant& v) { list->setMaximumHeight(v.toInt()); });
    connect(anim, &QVariantAnimation::finished, this, [this, id] {
      if (!expanded_.contains(id)) rebuild();
    });
    return;
  }
  expanded_.insert(id);
  rebuild();
  if (!animated) return;
  if (QWidget* list = itemList(id)) reveal(list, unfoldMs);
}

void JournalView::reveal(QWidget* w, int ms) {
  const int full = w->hasHeightForWidth() && w->width() > 0 ? w->heightForWidth(w->width()) : w->sizeHint().height();
  w->setMaximumHeight(0);
  QVariantAnimation* anim =
      Spring::easeOut(w, "unfold", 0, full, ms, [w](const QVariant& v) { w->setMaximumHeight(v.toInt()); });
  connect(anim, &QVariantAnimation::finished, w, [w] { w->setMaximumHeight(QWIDGETSIZE_MAX); });
}

bool JournalView::restore(const QUuid& id) {
  const auto& entries = journal_.entries();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& e) { return e.id == id; });
  if (it == entries.end() || restoring_.contains(id)) return false;
  const JournalEntry entry = *it;  // the journal changes under the put-back
  // The program's own files first: one it wrote may stand where a Trash item goes back.
  const int undone = journal_.undoMade(entry);
  // Looked at again now (the Trash may have changed since the row was drawn); the put-back checks
  // each place once more as it moves.
  QList<Moved> items;
  for (const JournalEntry::Item& i : journal_.restorable(entry))
    if (i.inTrash) items.append(Moved{i.original, *i.inTrash});
  restoring_.insert(id);
  PutBack::run(this, journal_, items, [this, id, undone](const PutBack::Outcome& o) {
    restoring_.remove(id);
    const bool hadMessage = message_.has_value();
    message_ = restoreMessage(undone + int(o.back.size()));
    // The journal normally announces its change; look again in any case so the row is current.
    recompute();
    rebuild();
    // A first message slides in; a later one replaces the text in place.
    if (!hadMessage && isVisible() && !Kit::still())
      if (auto* note = body_.widget()->findChild<QWidget*>(QStringLiteral("journalMessage"))) reveal(note, Spring::easeOutMs);
    Q_EMIT restored(undone + int(o.back.size()));
  });
  return true;
}

void JournalView::rebuild() {
  next_.clear();
  body_.rebuild(18, [this](QVBoxLayout* col) {
    const QFont body13 = Theme::font(13);
    QWidget* trailing = nullptr;
    // The bytes deleted for good since the first entry; what only went to the Trash is not counted.
    if (const qint64 gone = journal_.totalFreed(); gone >= 1) {
      trailing = textLabel(L("%@ traités depuis l'installation", Fmt::bytes(gone)), body13, Palette::textSoft, nullptr);
      trailing->setObjectName(QStringLiteral("journalTotal"));
    }
    col->addWidget(new SectionHeader(Section::journal, trailing, body_.widget()));
    col->addWidget(new HelpNote(L("Tout ce que Glimbo a fait est noté ici. Ce qui est parti à la Corbeille peut être remis à sa place tant que la Corbeille n'a pas été vidée."),
                                Palette::textSoft, body_.widget()));
    if (message_) {
      auto* note = new HelpNote(*message_, Palette::good, body_.widget());
      note->setObjectName(QStringLiteral("journalMessage"));
      col->addWidget(note);
    }

    if (journal_.entries().isEmpty()) {
      auto* card = new Card(20, false, body_.widget());
      card->addWidget(new EmptyState(L("Rien pour l'instant"),
                                     L("Les nettoyages, désinstallations et fichiers jetés apparaîtront ici."),
                                     std::nullopt, {}, card));
      col->addWidget(card);
    } else {
      for (const Group& g : groups(journal_.entries())) {
        auto* label = new QWidget(body_.widget());
        auto* ll = new QVBoxLayout(label);
        ll->setContentsMargins(0, 4, 0, 0);
        auto* text = new TextLine(g.label, Theme::font(13, Theme::semibold), Palette::textFaint, Qt::ElideRight, label);
        text->setObjectName(QStringLiteral("journalDay"));
        ll->addWidget(text);
        col->addWidget(label);

        auto* card = new Card(6, false, body_.widget());
        card->body()->setSpacing(0);
        for (qsizetype i = 0; i < g.entries.size(); ++i) {
          card->addWidget(rowFor(g.entries.at(i)));
          if (i + 1 < g.entries.size()) {
            // The divider line at 0.10 under its light overlay at 0.05.
            auto* separator = new Divider(card, Theme::white(0.148));
            separator->setObjectName(QStringLiteral("journalSeparator"));
            card->addWidget(separator);
          }
        }
        col->addWidget(card);
      }
    }
    // Kept rows were taken from the hidden old page: they show with the new one. Rows not taken
    // again leave with the old page.
    for (const KeptRow& k : std::as_const(next_))
      if (k.row) k.row->show();
    rows_ = std::move(next_);
    next_.clear();
  });
  body_.widget()->show();
  // A stretch after the first body keeps the page at the top; the next ones take its place before it.
  if (page_->count() == 1) page_->addStretch(1);
}

QWidget* JournalView::rowFor(const JournalEntry& entry) {
  KeptRow now{nullptr, entry, restorable_.value(entry.id), lost_.value(entry.id), expanded_.contains(entry.id),
              I18n::english.load(std::memory_order_relaxed)};
  const auto it = rows_.constFind(entry.id);
  if (it != rows_.constEnd() && it->row && it->entry == now.entry && it->restorable == now.restorable &&
      it->lost == now.lost && it->open == now.open && it->english == now.english) {
    now.row = it->row;
    rows_.remove(entry.id);
  } else {
    now.row = makeRow(entry);
  }
  QWidget* row = now.row;
  next_.insert(entry.id, std::move(now));
  return row;
}

QWidget* JournalView::makeRow(const JournalEntry& entry) {
  const bool open = expanded_.contains(entry.id);
  const QList<JournalEntry::Item> restorable = restorable_.value(entry.id);
  const QFont f13 = Theme::font(13);
  const QFont f13s = Theme::font(13, Theme::semibold);

  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("journalRow"));
  row->setProperty("entryId", entry.id.toString(QUuid::WithoutBraces));
  KeyFocus::markRow(row, entry.id.toString());
  auto* col = new QVBoxLayout(row);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* kind = new SymbolView(kindSymbol(entry.kind), 13, Palette::textSoft, row);
  kind->setBox({24, 16});
  top->addWidget(kind, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new TextLine(entry.shownTitle(), f13s, Qt::white, Qt::ElideRight, row);
  title->setObjectName(QStringLiteral("journalTitle"));
  texts->addWidget(title);
  auto* sub = new TextLine(subtitle(entry, timeText(entry.date), int(restorable.size()), lost_.value(entry.id)), f13, Palette::textFaint,
                       Qt::ElideRight, row);
  sub->setObjectName(QStringLiteral("journalSubtitle"));
  texts->addWidget(sub);
  top->addLayout(texts, 1);

  if (entry.freed >= 1) {
    const qint64 now = entry.freedNow();
    QFont f = f13;
    f.setStrikeOut(now == 0);
    auto* bytes = new TextLine(Fmt::bytes(now != 0 ? now : entry.freed), f, now != 0 ? QColor(Qt::white) : Palette::textFaint,
                           Qt::ElideNone, row);
    bytes->setObjectName(QStringLiteral("journalBytes"));
    top->addWidget(bytes, 0, Qt::AlignVCenter);
  }
  const QUuid id = entry.id;
  if (!restorable.isEmpty()) {
    auto* restoreButton = new SecondaryButton(L("Restaurer"), "arrow.uturn.backward"_sym, {}, {}, row);
    restoreButton->setObjectName(QStringLiteral("journalRestore"));
    // One per entry: a screen reader says which after the button's word.
    restoreButton->setAccessibleDescription(entry.shownTitle());
    connect(restoreButton, &QAbstractButton::clicked, this, [this, id] { restore(id); });
    top->addWidget(restoreButton, 0, Qt::AlignVCenter);
  }
  auto* chevron = new SecondaryButton(QString(), open ? "chevron.up"_sym : "chevron.down"_sym, {}, {}, row);
  chevron->setObjectName(QStringLiteral("journalToggle"));
  chevron->setAccessibleDescription(entry.shownTitle());
  connect(chevron, &QAbstractButton::clicked, this, [this, id] { toggle(id); });
  top->addWidget(chevron, 0, Qt::AlignVCenter);
  col->addLayout(top);

  if (open) {
    auto* items = new QWidget(row);
    items->setObjectName(QStringLiteral("journalItems"));
    auto* list = new QVBoxLayout(items);
    list->setContentsMargins(36, 0, 0, 0);
    list->setSpacing(4);
    for (qsizetype i = 0; i < entry.items.size() && i < shownItems; ++i) {
      const JournalEntry::Item& item = entry.items.at(i);
      auto* line = new QHBoxLayout;
      line->setSpacing(8);
      // A file the program made is neither in the Trash nor deleted: a file of its own.
      auto* mark = new SymbolView(item.made ? "doc"_sym : item.inTrash ? "trash"_sym : "xmark.circle"_sym, 13, Palette::textFaint, row);
      mark->setBox({14, 16});
      line->addWidget(mark, 0, Qt::AlignVCenter);
      auto* path = new TextLine(Disk::tildePath(item.original), f13, Palette::textSoft, Qt::ElideMiddle, row);
      path->setObjectName(QStringLiteral("journalItem"));
      line->addWidget(path, 1);
      if (item.size >= 1) line->addWidget(new TextLine(Fmt::bytes(item.size), f13, Palette::textFaint, Qt::ElideNone, row));
      list->addLayout(line);
    }
    if (entry.items.size() > shownItems) {
      auto* more = new TextLine(L("et %@ autres", entry.items.size() - shownItems), f13, Palette::textFaint, Qt::ElideRight, row);
      more->setObjectName(QStringLiteral("journalMore"));
      list->addWidget(more);
    }
    auto* legend = textLabel(L("Corbeille : restaurable tant qu'elle n'est pas vidée. Croix : supprimé pour de bon (fichiers qui se recréent seuls)."),
                             f13, Palette::textFaint, row);
    legend->setWordWrap(true);
    legend->setContentsMargins(0, 4, 0, 0);
    list->addWidget(legend);
    col->addWidget(items);
  }
  return row;
}
