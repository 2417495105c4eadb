#pragma once
// The journal screen: every removal grouped by day, what went to the Trash and what was deleted
// for good, and a button per entry that puts back whatever is still in the Trash.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

#include "Core/Clock.h"
#include "Core/Journal.h"
#include "Kit/KitPageBody.h"

class QVBoxLayout;

class JournalView : public QWidget {
  Q_OBJECT
 public:
  explicit JournalView(Journal& journal, QWidget* parent = nullptr);

  struct Group {
    QString label;
    QList<JournalEntry> entries;
  };
  // Entries by day label, in journal order (newest day first); equal labels share one group.
  static QList<Group> groups(const QList<JournalEntry>& entries, const QDateTime& now = Clock::now());
  // "Aujourd'hui", "Hier", or the weekday, day and month with a capital first letter.
  static QString dayLabel(const QDate& day, const QDate& today);
  // The grey line under an entry's title: time, item count, then what can still come back, or
  // what came back and that the rest is gone for good. `lost` counts the items that can never
  // come back (deleted for good, or their Trash copy gone since).
  static QString subtitle(const JournalEntry& entry, const QString& time, int restorable, int lost = 0);
  // The items of an entry that can never come back: deleted for good, or whose Trash copy is gone
  // or is no longer the one moved there (tests the disk).
  static int lostItems(const JournalEntry& entry);
  // The line shown after a restore that put `count` items back.
  static QString restoreMessage(int count);
  // A time of day in the system's short style.
  static QString timeText(const QDateTime& date);

  static constexpr int shownItems = 40;
  // How long an entry's item list takes to open or close.
  static constexpr int unfoldMs = 200;

  const QSet<QUuid>& expanded() const { return expanded_; }
  const std::optional<QString>& message() const { return message_; }
  // Opens or closes an entry's item list.
  void toggle(const QUuid& id);
  // Puts back, off the window's thread, what can be of the entry (the "Restaurer" button); false
  // when the entry is unknown or already being put back. `restored` follows with the count.
  bool restore(const QUuid& id);
  // What could be put back when the journal last changed or the screen last appeared.
  QList<JournalEntry::Item> restorable(const QUuid& id) const { return restorable_.value(id); }

 Q_SIGNALS:
  void restored(int count);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Tests the disk once per Trash item of every entry; the rows reuse the result.
  void recompute();
  // Rebuilds the page from the entries and the cached restorable items.
  void rebuild();
  QWidget* makeRow(const JournalEntry& entry);
  // The entry's row, kept from the last page when nothing it shows has changed, else made anew.
  QWidget* rowFor(const JournalEntry& entry);
  // The open item list of an entry's row, or null.
  QWidget* itemList(const QUuid& id) const;
  // Grows a widget from nothing to its height.
  void reveal(QWidget* w, int ms);

  Journal& journal_;
  QSet<QUuid> expanded_;
  std::optional<QString> message_;
  QHash<QUuid, QList<JournalEntry::Item>> restorable_;
  QHash<QUuid, int> lost_;
  QSet<QUuid> restoring_;  // entries whose put-back is under way
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  bool fresh_ = true;
  // The rows of the page on screen, with what each one shows, so that a change rebuilds only the
  // rows it touches.
  struct KeptRow {
    QPointer<QWidget> row;
    JournalEntry entry;
    QList<JournalEntry::Item> restorable;
    int lost = 0;
    bool open = false;
    bool english = false;
  };
  QHash<QUuid, KeptRow> rows_;
  QHash<QUuid, KeptRow> next_;  // filled while a page is built
};
