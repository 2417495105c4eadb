#pragma once
// The journal's entries and the form of its file ("journal.json"): compact JSON, newest first.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "Core/I18n.h"

// One removal operation and what it removed.
struct JournalEntry {
  enum class Kind { cleanup, uninstall, file, duplicates, restore };

  // A file the program made itself (a setting it wrote, such as an entry that hides another), as
  // written: undone by removing it, or, once the program removed it again, by writing it back.
  struct Made {
    QByteArray content;
    bool removed = false;
    bool operator==(const Made&) const = default;
  };

  struct Item {
    QString original;
    std::optional<QString> inTrash;  // absent when deleted for good (or made)
    qint64 size = 0;
    std::optional<quint64> trashID;  // file number of the Trash copy
    std::optional<QDateTime> restoredAt;
    std::optional<Made> made;  // a file the program made, not one it removed
    bool operator==(const Item&) const = default;
    // It can be put back or undone, while the disk allows.
    bool undoable() const { return inTrash || made; }
  };

  QUuid id;
  QDateTime date;
  Kind kind = Kind::cleanup;
  QString title;  // in the language shown when it was recorded
  // The title in each language, where the entry was recorded with both (older files have none).
  QString titleFr, titleEn;
  qint64 freed = 0;
  QList<Item> items;
  std::optional<QDateTime> restoredAt;
  // Written before the moves by this process (its number): the items are what is about to move.
  // 0 once the entry is complete.
  qint64 pendingOwner = 0;
  bool operator==(const JournalEntry&) const = default;

  // The title in the language shown now, where the entry knows it; else as recorded.
  QString shownTitle() const;

  // Defined with the journal (Journal.cpp), whose rules they follow.
  // Items that can be put back or undone now (tests the disk).
  QList<Item> restorable() const;
  // Whether the program's own file can be undone now: removed while it still holds what was
  // written, written again where nothing stands; only in the user's configuration folder, never
  // through a link.
  static bool madeUndoable(const Item& item);
  qint64 freedNow() const;
  void refreshRestored();
};

// A journal title as a removal gives it: in the language shown, and in both languages when the
// caller wrote it with both() (a plain text is taken as it stands, in one language).
struct JournalTitle {
  QString text;
  QString fr, en;
  JournalTitle(const QString& shown = {}) : text(shown) {}  // NOLINT: a plain title converts
  JournalTitle(const char* shown) : text(QString::fromUtf8(shown)) {}  // NOLINT
  // `make` writes the title with L(); it is called once per language.
  template <typename F>
  static JournalTitle both(F&& make) {
    auto [fr, en] = I18n::inBoth(make);
    JournalTitle t(I18n::showsEnglish() ? en : fr);
    t.fr = std::move(fr);
    t.en = std::move(en);
    return t;
  }
};

QString journalKindRaw(JournalEntry::Kind k);
std::optional<JournalEntry::Kind> journalKindFromRaw(const QString& raw);

namespace JournalFormat {
// Decoding refuses a bad file whole. Files the program made are kept in a list of their own
// ("made"), after the entry's other items, which a reader that does not know them passes over.
QByteArray encode(const QList<JournalEntry>& entries);
std::optional<QList<JournalEntry>> decode(const QByteArray& json);
}  // namespace JournalFormat
