/*
 * Checks the journal of removals from its JSON form up to its background writes. An entry is added
 * with what was moved, deleted or made, is kept newest first and saved to one file; restoring or
 * marking items dates them and writes again. Tests therefore often look twice, at the journal in
 * memory and at the file, read raw or through a second Journal on the same path. A removal can
 * also be recorded as pending by begin before its moves, then settled by done or nothingMoved, or
 * by the next load if its process is gone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Platform/Platform.h"
#include "Support.h"

namespace {
using testsupport::read;
using testsupport::write;

QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

struct Fixture {
  // QTemporaryDir replaces the XXXXXX and deletes the folder with the fixture. Declare a fixture
  // before its Journal: locals are destroyed in reverse order, so the journal ends while its
  // folder still exists.
  QTemporaryDir dir{Disk::home() + QStringLiteral("/journal-XXXXXX")};
  QString file() const { return dir.path() + QStringLiteral("/journal.json"); }
  QString operator()(const QString& rel) const { return dir.path() + u'/' + rel; }
  Moved trashed(const QString& rel, qsizetype bytes = 10) const {
    write((*this)(rel), QByteArray(bytes, 'x'));
    return *Disk::trashKeepingTrace((*this)(rel));
  }
};

// An entry with values that strain a format: quotes and accents in the title, a freed count and a
// trashID beyond 32 bits, and an item in the Trash beside one deleted for good, which has no
// optional fields. The id is fixed, so a test that needs several entries gives the copies their
// own.
JournalEntry sample() {
  JournalEntry e;
  e.id = QUuid::fromString(QStringLiteral("0f8e2a9b-1c3d-4e5f-a6b7-c8d9e0f1a2b3"));
  e.date = utc("2025-03-14T09:26:53Z");
  e.kind = JournalEntry::Kind::duplicates;
  e.title = QStringLiteral("Nettoyage (\"Caches\", é/ü)");
  e.freed = 9'000'000'000LL;
  JournalEntry::Item moved{QStringLiteral("/home/u/a b"), QStringLiteral("/home/u/.local/share/Trash/files/a b"), 4096,
                           quint64(1) << 40, utc("2025-03-15T10:00:00Z")};
  JournalEntry::Item deleted{QStringLiteral("/home/u/.cache/x"), std::nullopt, 123, std::nullopt, std::nullopt};
  e.items = {moved, deleted};
  return e;
}

QJsonArray parse(const QByteArray& b) { return QJsonDocument::fromJson(b).array(); }

}  // namespace

TEST(JournalFile, RoundTripAndExactForm) {
  JournalEntry plain = sample();
  plain.id = QUuid::createUuid();
  plain.items = {{QStringLiteral("/p"), std::nullopt, 0, std::nullopt, std::nullopt}};
  JournalEntry restored = sample();
  restored.restoredAt = utc("2025-03-15T10:00:00Z");
  const QList<JournalEntry> entries = {restored, plain};

  const QByteArray json = JournalFormat::encode(entries);
  EXPECT_FALSE(json.contains('\n'));
  EXPECT_FALSE(json.contains("null"));
  const std::optional<QList<JournalEntry>> back = JournalFormat::decode(json);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ((*back)[i].id, entries[i].id);
    EXPECT_EQ((*back)[i].date, entries[i].date);
    EXPECT_EQ((*back)[i].kind, entries[i].kind);
    EXPECT_EQ((*back)[i].title, entries[i].title);
    EXPECT_EQ((*back)[i].freed, entries[i].freed);
    EXPECT_EQ((*back)[i].items, entries[i].items);
    EXPECT_EQ((*back)[i].restoredAt, entries[i].restoredAt);
  }

  const QJsonObject first = parse(json)[0].toObject();
  EXPECT_EQ(first["id"].toString(), "0F8E2A9B-1C3D-4E5F-A6B7-C8D9E0F1A2B3");
  EXPECT_EQ(first["date"].toString(), "2025-03-14T09:26:53Z");
  EXPECT_EQ(first["kind"].toString(), "duplicates");
  EXPECT_EQ(first["restoredAt"].toString(), "2025-03-15T10:00:00Z");
  const QJsonObject deleted = first["items"].toArray()[1].toObject();
  // keys() is sorted, so the list can be compared as it stands: an item deleted for good has no
  // inTrash, trashID or restoredAt.
  EXPECT_EQ(QStringList(deleted.keys()), QStringList({"original", "size"}));
  EXPECT_EQ(first["items"].toArray()[0].toObject()["trashID"].toInteger(), qint64(1) << 40);
  EXPECT_FALSE(parse(json)[1].toObject().contains("restoredAt"));
}

// The files the program made (a hiding entry it wrote, or one it removed) are kept beside the
// entry's items, where an older reader, which reads "items" and passes over keys it does not know,
// never sees them; a file an older program wrote still reads as it did.
TEST(JournalFile, FilesTheProgramMadeKeepAListOfTheirOwn) {
  JournalEntry e = sample();
  e.kind = JournalEntry::Kind::file;
  // The ordinary item comes first and the two made ones after it, the order in which decoding has
  // to join the two lists for the comparison of items to hold. The last content is given a length
  // because it starts with a zero byte; it is not valid UTF-8 either, so it has to travel encoded.
  e.items = {e.items[0],
             {QStringLiteral("/home/u/.config/autostart/a.desktop"), std::nullopt, 0, std::nullopt, std::nullopt,
              JournalEntry::Made{"[Desktop Entry]\nHidden=true\n", false}},
             {QStringLiteral("/home/u/.config/autostart/b.desktop"), std::nullopt, 0, std::nullopt, utc("2025-03-15T11:00:00Z"),
              JournalEntry::Made{QByteArray("\0\xff", 2), true}}};
  const QByteArray json = JournalFormat::encode({e});
  const std::optional<QList<JournalEntry>> back = JournalFormat::decode(json);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1);
  EXPECT_EQ(back->first().items, e.items);
  const QJsonObject o = parse(json)[0].toObject();
  ASSERT_EQ(o["items"].toArray().size(), 1) << "an older reader sees only what it knows";
  EXPECT_EQ(o["items"].toArray()[0].toObject()["inTrash"].toString(), *e.items[0].inTrash);
  EXPECT_EQ(o["made"].toArray().size(), 2);

  // As the program wrote it before files it made were journalled.
  const QByteArray older = R"([{"id":"0F8E2A9B-1C3D-4E5F-A6B7-C8D9E0F1A2B3","date":"2025-03-14T09:26:53Z","kind":"file",)"
                           R"("title":"« Syncer » retiré du démarrage","freed":120,"items":[{"original":"/home/u/.config/autostart/s.desktop",)"
                           R"("inTrash":"/home/u/.local/share/Trash/files/s.desktop","size":120,"trashID":42}]}])";
  const std::optional<QList<JournalEntry>> old = JournalFormat::decode(older);
  ASSERT_TRUE(old);
  ASSERT_EQ(old->first().items.size(), 1);
  EXPECT_FALSE(old->first().items[0].made);
  EXPECT_EQ(old->first().items[0].trashID, 42u);
  EXPECT_EQ(JournalFormat::decode(JournalFormat::encode(*old)), old);
}

TEST(JournalFile, BadFilesAreRefusedWhole) {
  const QByteArray good = JournalFormat::encode({sample()});
  // Makes a damaged copy of the good file. QJson objects are copies, so the edit gets the entry
  // and its first item separately, and a changed item must be put back by hand. After an edit that
  // removes or replaces "items", the entry no longer matches the saved list, and its change is
  // left as it is.
  auto edited = [&](const std::function<void(QJsonObject&, QJsonObject&)>& edit) {
    QJsonArray arr = parse(good);
    QJsonObject e = arr[0].toObject();
    QJsonArray items = e["items"].toArray();
    QJsonObject item = items[0].toObject();
    edit(e, item);
    if (e.value("items") == QJsonValue(items)) {  // the edit left the list alone: take its item
      items[0] = item;
      e["items"] = items;
    }
    arr.append(e);  // a second, otherwise fine entry goes down with the bad one
    arr[0] = e;
    return QJsonDocument(arr).toJson();
  };
  struct Case {
    const char* name;
    QByteArray json;
  };
  // One fault refuses the whole file, as nullopt, instead of dropping a field or an entry. Some
  // rows are stricter than the Qt parsers: QUuid accepts an id in braces, and 1e20 is a valid JSON
  // number but lies above the signed 64-bit limit of about 9.2e18.
  const QList<Case> bad = {
      {"not JSON", "[{"},
      {"empty file", ""},
      {"object, not array", "{}"},
      {"unknown kind", edited([](auto& e, auto&) { e["kind"] = "purge"; })},
      {"missing title", edited([](auto& e, auto&) { e.remove("title"); })},
      {"missing items", edited([](auto& e, auto&) { e.remove("items"); })},
      {"missing size", edited([](auto&, auto& i) { i.remove("size"); })},
      {"fractional seconds", edited([](auto& e, auto&) { e["date"] = "2025-03-14T09:26:53.5Z"; })},
      {"date without zone", edited([](auto& e, auto&) { e["date"] = "2025-03-14T09:26:53"; })},
      {"impossible date", edited([](auto& e, auto&) { e["date"] = "2025-02-30T09:26:53Z"; })},
      {"freed as text", edited([](auto& e, auto&) { e["freed"] = "12"; })},
      {"freed not whole", edited([](auto& e, auto&) { e["freed"] = 1.5; })},
      {"size beyond 64 bits", edited([](auto&, auto& i) { i["size"] = 1e20; })},
      {"negative trashID", edited([](auto&, auto& i) { i["trashID"] = -1; })},
      {"inTrash not text", edited([](auto&, auto& i) { i["inTrash"] = 5; })},
      {"id with braces", edited([](auto& e, auto&) { e["id"] = "{0F8E2A9B-1C3D-4E5F-A6B7-C8D9E0F1A2B3}"; })},
      {"id not a UUID", edited([](auto& e, auto&) { e["id"] = "0F8E2A9B-1C3D-4E5F-A6B7-C8D9E0F1A2BZ"; })},
      {"item not an object", edited([](auto& e, auto&) { e["items"] = QJsonArray{1}; })},
      {"made not a list", edited([](auto& e, auto&) { e["made"] = "x"; })},
      {"made without content", edited([](auto& e, auto&) { e["made"] = QJsonArray{QJsonObject{{"original", "/p"}}}; })},
      {"made content not base64",
       edited([](auto& e, auto&) { e["made"] = QJsonArray{QJsonObject{{"original", "/p"}, {"content", "no*t"}}}; })},
      {"made removed as text",
       edited([](auto& e, auto&) { e["made"] = QJsonArray{QJsonObject{{"original", "/p"}, {"content", ""}, {"removed", "yes"}}}; })},
  };
  for (const Case& c : bad) EXPECT_FALSE(JournalFormat::decode(c.json).has_value()) << c.name;

  // Tolerated: unknown keys, nulls for absent values, key order, lower-case ids, an offset zone.
  const QList<Case> fine = {
      {"unknown key", edited([](auto& e, auto& i) { e["extra"] = 1, i["more"] = "x"; })},
      {"null optional", edited([](auto&, auto& i) { i["inTrash"] = QJsonValue(); })},
      {"lower-case id", edited([](auto& e, auto&) { e["id"] = "0f8e2a9b-1c3d-4e5f-a6b7-c8d9e0f1a2b3"; })},
      {"offset zone", edited([](auto& e, auto&) { e["date"] = "2025-03-14T10:26:53+01:00"; })},
      {"empty array", "[]"},
  };
  for (const Case& c : fine) EXPECT_TRUE(JournalFormat::decode(c.json).has_value()) << c.name;
  // 10:26:53 at +01:00 is 09:26:53 in UTC, so the zone must be applied and not just tolerated.
  EXPECT_EQ(JournalFormat::decode(edited([](auto& e, auto&) { e["date"] = "2025-03-14T10:26:53+01:00"; }))->first().date,
            utc("2025-03-14T09:26:53Z"));
}

// A title recorded in one language reads in the other after a switch: new entries keep both,
// older files (one title) keep theirs, and a "titles" of another form leaves the file readable.
TEST(JournalFile, TitlesReadInTheLanguageShown) {
  Fixture f;
  struct Restore {
    ~Restore() { I18n::english = false; }
  } restore;
  I18n::english = true;  // recorded while the program was English
  {
    Journal j(f.file());
    j.add(JournalEntry::Kind::cleanup, QStringLiteral("Trash emptied"), 10, {}, {{f("old"), 10}});
    // both takes a function instead of a text because L reads the language at the moment it runs;
    // a finished string would hold one language only.
    j.add(JournalEntry::Kind::cleanup, JournalTitle::both([] { return L("Cache de %@ vidé", "Firefox"); }), 10, {},
          {{f("cache"), 10}});
    ASSERT_EQ(j.entries().first().title, QStringLiteral("Firefox cache cleared"));
  }
  QJsonArray arr = parse(read(f.file()));
  // Index 1 is the older entry, since new ones go in front. Its "titles" becomes a list of
  // numbers, which must be passed over in favour of the plain title.
  QJsonObject odd = arr[1].toObject();
  odd["titles"] = QJsonArray{1, 2};
  arr[1] = odd;
  write(f.file(), QJsonDocument(arr).toJson(QJsonDocument::Compact));

  struct Case {
    bool english;
    const char* newer;
    const char* older;
  };
  for (const Case& c : {Case{false, "Cache de Firefox vidé", "Trash emptied"}, Case{true, "Firefox cache cleared", "Trash emptied"}}) {
    I18n::english = c.english;
    Journal j(f.file());
    ASSERT_EQ(j.entries().size(), 2) << c.english;
    EXPECT_EQ(j.entries()[0].shownTitle(), QString::fromUtf8(c.newer)) << c.english;
    EXPECT_EQ(j.entries()[1].shownTitle(), QString::fromUtf8(c.older)) << c.english;
  }
  EXPECT_EQ(parse(read(f.file()))[0].toObject()["title"].toString(), "Firefox cache cleared") << "older readers keep one title";
}

TEST(JournalFile, RestoredEntryLendsItsDateToItsTrashItems) {
  JournalEntry e = sample();
  // Only the entry carries a date here. Decoding must give it to the first item, which has a place
  // in the Trash, and not to the second, which was deleted for good and cannot come back.
  e.items[0].restoredAt.reset();
  e.restoredAt = utc("2025-04-01T00:00:00Z");
  const auto back = JournalFormat::decode(JournalFormat::encode({e}));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->first().items[0].restoredAt, e.restoredAt);
  EXPECT_FALSE(back->first().items[1].restoredAt.has_value());
}

TEST(JournalFile, UnreadableFileIsSetAsideBeforeTheFirstWrite) {
  Fixture f;
  write(f.file(), "{not json");
  Journal j(f.file());
  EXPECT_TRUE(j.entries().isEmpty());
  EXPECT_EQ(read(f.file()), "{not json");  // untouched until a change
  // The first change is what moves the bad file aside, and that must come before the new content
  // is written, or the old text would be overwritten.
  j.add(JournalEntry::Kind::cleanup, "t", 1, {}, {{f("x"), 1}});
  const QStringList aside = QDir(f.dir.path()).entryList({"journal.json.unreadable-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(read(f("") + aside.first()), "{not json");
  EXPECT_EQ(Journal(f.file()).entries().size(), 1);
  // The next write replaces the now good file in place.
  j.add(JournalEntry::Kind::cleanup, "t", 1, {}, {{f("y"), 1}});
  // Still one: the file read as bad at the start is good now, and setting it aside again would
  // take a readable journal out of its place.
  EXPECT_EQ(QDir(f.dir.path()).entryList({"journal.json.unreadable-*"}, QDir::Files).size(), 1);
  EXPECT_EQ(Journal(f.file()).entries().size(), 2);
}

TEST(Journal, AddRecordsMovedThenDeletedAndCaps) {
  Fixture f;
  Journal j(f.file());
  j.add(JournalEntry::Kind::cleanup, "rien", 0, {}, {});
  EXPECT_TRUE(j.entries().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(f.file()));

  const Moved m = f.trashed("a.txt");
  // The arguments after the count are what was moved, what was deleted, and sizes looked up by
  // original path. The second moved item names a Trash copy that does not exist, so it gets no
  // file number, and no size is given for it either. The 77 is stored as given, although the item
  // sizes add up to 15.
  j.add(JournalEntry::Kind::file, "Fichiers", 77, {m, Moved{f("b"), f("no-such-trash-copy")}}, {{f("gone"), 5}},
        {{m.original, 10}});
  ASSERT_EQ(j.entries().size(), 1);
  const JournalEntry& e = j.entries().first();
  EXPECT_EQ(e.freed, 77);
  ASSERT_EQ(e.items.size(), 3);
  EXPECT_EQ(e.items[0].size, 10);
  EXPECT_EQ(e.items[0].trashID, Platform::fileNumber(m.inTrash));
  EXPECT_EQ(e.items[1].size, 0);  // no size given
  EXPECT_FALSE(e.items[1].trashID.has_value());
  EXPECT_FALSE(e.items[2].inTrash.has_value());
  // The file keeps whole seconds, so the date is cut to them at once; otherwise an entry would
  // change by being read back.
  EXPECT_EQ(e.date.time().msec(), 0);
  EXPECT_EQ(Journal(f.file()).entries().first().items, e.items);

  // 400 entries read from a file stay until the next add, which keeps the newest 300.
  QList<JournalEntry> many;
  for (int i = 0; i < 400; ++i) {
    JournalEntry x = sample();
    x.id = QUuid::createUuid();
    x.freed = i;
    many.append(x);
  }
  write(f.file(), JournalFormat::encode(many));
  Journal big(f.file());
  EXPECT_EQ(big.entries().size(), 400);
  big.add(JournalEntry::Kind::cleanup, "n", 1, {}, {{f("z"), 1}});
  ASSERT_EQ(big.entries().size(), Journal::maxEntries);
  // Newest first, with freed running from 0 to 399 in the file: the new entry takes index 0, the
  // old 0 moves to 1, and index 299 holds 298. The 101 oldest, from 299 on, are dropped.
  EXPECT_EQ(big.entries()[1].freed, 0);
  EXPECT_EQ(big.entries().last().freed, 298);
  EXPECT_EQ(Journal(f.file()).entries().size(), Journal::maxEntries);
}

TEST(Journal, RestorableOnlyWhenNothingIsReplaced) {
  Fixture f;
  Journal j(f.file());
  // One item that can come back and four that cannot: the Trash copy is gone, the old place is
  // taken by a file, another file stands under the Trash name, or a dangling link holds the old
  // place.
  const Moved ok = f.trashed("ok");
  const Moved emptied = f.trashed("emptied");
  const Moved retaken = f.trashed("retaken");
  const Moved swapped = f.trashed("swapped");
  const Moved danglingTaken = f.trashed("dangling");
  j.add(JournalEntry::Kind::file, "t", 0, {ok, emptied, retaken, swapped, danglingTaken});
  ASSERT_TRUE(QFile::remove(emptied.inTrash));
  write(retaken.original, "new");
  // Another item took the same name in the Trash (written first so its number differs).
  write(swapped.inTrash + ".new", "other");
  ASSERT_TRUE(QFile::remove(swapped.inTrash));
  ASSERT_TRUE(QFile::rename(swapped.inTrash + ".new", swapped.inTrash));
  // A link to nowhere: an existence test that follows links would call the place free, so the link
  // itself has to be noticed.
  ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(danglingTaken.original)), 0);

  JournalEntry e = j.entries().first();
  // A hand-edited journal pointing outside the Trash.
  write(f("victim"), "mine");
  e.items.append({f("elsewhere"), f("victim"), 4, std::nullopt, std::nullopt});
  const QList<JournalEntry::Item> r = e.restorable();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r.first().original, ok.original);

  EXPECT_EQ(j.restore(j.entries().first()), 1);
  EXPECT_EQ(read(ok.original).size(), 10);
  EXPECT_EQ(read(retaken.original), "new");
  EXPECT_TRUE(j.entries().first().items[0].restoredAt.has_value());
  EXPECT_FALSE(j.entries().first().restoredAt.has_value());
  EXPECT_TRUE(Journal(f.file()).entries().first().items[0].restoredAt.has_value());
}

// A file the program made is undone only while undoing it loses nothing: one it wrote goes while it
// holds what it wrote, one it removed comes back where nothing stands, and only in the user's
// configuration folder, never through a link (the journal's file could have been edited).
TEST(Journal, AFileTheProgramMadeIsUndoneOnlyWhenNothingIsLost) {
  const QByteArray hiding = Platform::hidingEntryText(QStringLiteral("Applet"));
  // Places in the user's autostart folder, where the program makes its files, made ready as a
  // case needs; the folder is emptied between cases.
  struct Config {
    // Set before the constructor's body runs. Both the constructor and the destructor delete
    // everything in this folder, so no case meets files of the one before.
    QString root = Platform::autostartFolder();
    Config() {
      QDir(root).removeRecursively();
      QDir().mkpath(root);
    }
    ~Config() { QDir(root).removeRecursively(); }
    QString operator()(const QString& rel) const { return root + u'/' + rel; }
  };
  struct Case {
    const char* what;
    bool removed;  // the program removed the file it made
    std::function<QString(const Config&, const Fixture&)> at;
    bool undone;
    QByteArray after;  // what the place holds after the undo ("<missing>": nothing)
    QByteArray made = {};  // what the journal says the file held, when not the hiding entry
  };
  // Builds the function that prepares a place. A null text writes nothing and leaves the place
  // free, and the captures are by value because the function runs later, in the loop.
  const auto plain = [](const char* name, const QByteArray& text) {
    return [name, text](const Config& c, const Fixture&) {
      if (!text.isNull()) write(c(QString::fromUtf8(name)), text);
      return c(QString::fromUtf8(name));
    };
  };
  // Undoing depends on the place, its present content and the recorded text. A file that was
  // written is removed while it is no link and still equals the record. One that was removed is
  // written again under a .desktop name in the autostart folder, at a free place, when the
  // recorded text hides. A recorded text with an Exec line, or with a repeated group that sets
  // Hidden=false, is refused although it may hide at first.
  const Case cases[] = {
      {"written, unchanged: removed", false, plain("a.desktop", hiding), true, "<missing>"},
      {"written, changed since: kept", false, plain("a.desktop", "[Desktop Entry]\nHidden=true\nExec=mine\n"), false,
       "[Desktop Entry]\nHidden=true\nExec=mine\n"},
      {"written, gone since", false, plain("a.desktop", QByteArray()), false, "<missing>"},
      {"written, now a link to the same text", false,
       [&](const Config& c, const Fixture&) {
         // The text behind the link equals the record, so content alone would allow the removal;
         // being a link is what forbids it. Reading follows the link, hence the expected text.
         write(c("target"), hiding);
         QFile::link(c("target"), c("a.desktop"));
         return c("a.desktop");
       },
       false, hiding},
      {"removed, place free: written again", true, plain("b.desktop", QByteArray()), true, hiding},
      {"removed, place taken since", true, plain("b.desktop", "mine"), false, "mine"},
      {"removed, in a folder reached through a link", true,
       [](const Config& c, const Fixture&) {
         QDir().mkpath(c("real"));
         QFile::link(c("real"), c("linked"));
         return c("linked/b.desktop");
       },
       false, "<missing>"},
      {"removed, elsewhere in the home", true, [](const Config&, const Fixture& f) { return f("b.desktop"); }, false, "<missing>"},
      {"removed, a path that climbs", true, [](const Config& c, const Fixture&) { return c("x/../b.desktop"); }, false, "<missing>"},
      {"removed, elsewhere in the configuration folder", true,
       [](const Config&, const Fixture&) { return Platform::configFolder() + QStringLiteral("/b.desktop"); }, false,
       "<missing>"},
      {"removed, not a .desktop file", true, plain("b.service", QByteArray()), false, "<missing>"},
      {"removed, an entry that would start a program", true, plain("b.desktop", QByteArray()), false, "<missing>",
       "[Desktop Entry]\nType=Application\nExec=/tmp/run-me\n"},
      {"removed, hiding yet starting a program", true, plain("b.desktop", QByteArray()), false, "<missing>",
       "[Desktop Entry]\nHidden=true\nExec=/tmp/run-me\n"},
      {"removed, hiding first and starting a program in a repeated group", true, plain("b.desktop", QByteArray()), false,
       "<missing>", hiding + "[Desktop Entry]\nHidden=false\nExec=sh -c \"touch /tmp/run-me\"\n"},
      {"written, hiding first and starting in a repeated group: kept", false,
       plain("a.desktop", hiding + "[Desktop Entry]\nHidden=false\n"), false, hiding + "[Desktop Entry]\nHidden=false\n",
       hiding + "[Desktop Entry]\nHidden=false\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Config config;
    // Lets "x/../b.desktop" resolve on disk, so its refusal comes from the form of the path and
    // not from a folder that is absent.
    QDir().mkpath(config("x"));
    Journal j(f.file());
    const QString at = c.at(config, f);
    Journal::Removed what;
    what.made = {{at, JournalEntry::Made{c.made.isNull() ? hiding : c.made, c.removed}}};
    j.add(JournalEntry::Kind::file, "t", what);
    ASSERT_EQ(j.entries().size(), 1);
    const JournalEntry e = j.entries().first();
    EXPECT_EQ(e.restorable().size(), c.undone ? 1 : 0);
    EXPECT_EQ(j.restore(e), c.undone ? 1 : 0);
    EXPECT_EQ(read(at), c.after);
    EXPECT_EQ(j.entries().first().restoredAt.has_value(), c.undone);
    EXPECT_EQ(Journal(f.file()).entries().first().items[0].restoredAt.has_value(), c.undone) << "kept in the file";
    EXPECT_TRUE(j.restorable(j.entries().first()).isEmpty()) << "undone once";
  }
}

// Switched off, on, and off again: the same hiding entry stands where both "off" rows wrote it, and
// only the newest row offers to undo it.
TEST(Journal, OnlyTheNewestRowOfAFileTheProgramMadeUndoesIt) {
  Fixture f;
  QDir().mkpath(Platform::autostartFolder());
  const QString at = Platform::autostartFolder() + QStringLiteral("/made-newest.desktop");
  const auto removeAtEnd = qScopeGuard([&at] { QFile::remove(at); });
  const QByteArray hiding = Platform::hidingEntryText(QStringLiteral("Applet"));
  Journal j(f.file());
  Journal::Removed wrote, removed;
  wrote.made = {{at, JournalEntry::Made{hiding, false}}};
  removed.made = {{at, JournalEntry::Made{hiding, true}}};
  // Disk and journal change in turn, as switching off, on and off again would do. In the end the
  // file again equals what the first row recorded, so comparing that row with the disk is not
  // enough to tell that its undo has passed to a newer one.
  write(at, hiding);
  j.add(JournalEntry::Kind::file, "off", wrote);
  QFile::remove(at);
  j.add(JournalEntry::Kind::file, "on", removed);
  write(at, hiding);
  j.add(JournalEntry::Kind::file, "off again", wrote);
  ASSERT_EQ(j.entries().size(), 3);
  const JournalEntry oldest = j.entries()[2], newest = j.entries()[0];
  EXPECT_EQ(oldest.restorable().size(), 1) << "its file is as it wrote it";
  EXPECT_TRUE(j.restorable(oldest).isEmpty()) << "but a newer row holds its undo";
  EXPECT_EQ(j.undoMade(oldest), 0);
  EXPECT_EQ(read(at), hiding);
  EXPECT_EQ(j.restorable(newest).size(), 1);
  EXPECT_EQ(j.restore(newest), 1);
  EXPECT_EQ(read(at), "<missing>");
}

TEST(Journal, MarkRestoredTouchesOnlyTheNewestItemReallyBack) {
  Fixture f;
  Journal j(f.file());
  // Two items share one original path: the first goes to the Trash, then a new file of that name
  // follows it, so a path alone does not tell which record is meant.
  const Moved older = f.trashed("same");
  j.add(JournalEntry::Kind::cleanup, "old", 10, {older}, {}, {{older.original, 10}});
  const Moved newer = f.trashed("same");
  const Moved notBack = f.trashed("notback");
  j.add(JournalEntry::Kind::cleanup, "new", 30, {newer, notBack}, {{f("deleted"), 7}},
        {{newer.original, 10}, {notBack.original, 12}});
  // Restored through Disk, so the journal does not know yet. Its file is removed next, which lets
  // the file's return prove that markRestored writes.
  ASSERT_EQ(Disk::restore({newer}), 1);
  QFile::remove(f.file());
  j.markRestored({newer.original, notBack.original, f("never-recorded")});
  EXPECT_TRUE(QFileInfo::exists(f.file()));  // written even when little changed
  const JournalEntry& n = j.entries()[0];
  EXPECT_TRUE(n.items[0].restoredAt.has_value());
  EXPECT_FALSE(n.items[1].restoredAt.has_value());
  EXPECT_FALSE(n.restoredAt.has_value());
  EXPECT_FALSE(j.entries()[1].items[0].restoredAt.has_value());
  EXPECT_EQ(n.freedNow(), 20);

  // Once the second Trash item is back the entry is restored; the deleted item still counts.
  ASSERT_EQ(Disk::restore({notBack}), 1);
  j.markRestored({notBack.original});
  // The entry takes the date of the item that completed it. 30 less 10 and 12 leaves 8; the total
  // is 7, the size of the deleted item, while the older entry's 10 still lie in the Trash and do
  // not enter it.
  EXPECT_EQ(j.entries()[0].restoredAt, j.entries()[0].items[1].restoredAt);
  EXPECT_EQ(j.entries()[0].freedNow(), 8);
  EXPECT_EQ(j.totalFreed(), 7);
}

TEST(Journal, FreedNowOfAnEntryAllBack) {
  JournalEntry e = sample();
  // Two items of 4096 bytes, both back, out of a freed count of 9,000,000,000. The difference is
  // far from 0, so an entry entirely back must be recognised as such and not worked out by
  // subtraction.
  e.items = {e.items[0], e.items[0]};
  e.refreshRestored();
  EXPECT_EQ(e.restoredAt, e.items[0].restoredAt);
  EXPECT_EQ(e.freedNow(), 0);
  e.items[1].restoredAt.reset();
  e.refreshRestored();
  EXPECT_FALSE(e.restoredAt.has_value());
  // One item of 4096 bytes is back against 100 freed; the difference would be -3996, which is held
  // at 0.
  e.freed = 100;
  EXPECT_EQ(e.freedNow(), 0);  // never below 0
}

TEST(Journal, DemonstrationRestoreMovesAndWritesNothing) {
  Fixture f;
  Journal j(f.file());
  const Moved m = f.trashed("demo");
  j.add(JournalEntry::Kind::cleanup, "t", 10, {m}, {{f("del"), 3}});
  const QByteArray before = read(f.file());
  // From here the journal shows samples: restore still counts and marks the item, but moves no
  // file and saves nothing.
  j.showSamples(j.entries());
  const int n = j.restore(j.entries().first());
  const bool marked = j.entries().first().restoredAt.has_value();
  // The Trash copy remains and its old place is free, so an empty answer comes from the journal's
  // own state and not from the disk.
  const bool nothingLeft = j.restorable(j.entries().first()).isEmpty();
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(marked);
  EXPECT_TRUE(nothingLeft);
  EXPECT_TRUE(QFileInfo::exists(m.inTrash));
  EXPECT_FALSE(QFileInfo::exists(m.original));
  EXPECT_EQ(read(f.file()), before);
}

TEST(Journal, DataFolderMigratesOnlyIntoANewFolder) {
  QTemporaryDir base;
  write(base.path() + "/Murel/journal.json", "[]");
  write(base.path() + "/Murel/sub/history.json", "{}");
  EXPECT_EQ(Platform::prepareDataFolder(base.path()), base.path() + "/Glimbo");
  EXPECT_EQ(read(base.path() + "/Glimbo/journal.json"), "[]");
  EXPECT_EQ(read(base.path() + "/Glimbo/sub/history.json"), "{}");
  EXPECT_TRUE(QFileInfo::exists(base.path() + "/Murel/journal.json"));

  QTemporaryDir both;
  write(both.path() + "/Murel/journal.json", "[legacy]");
  write(both.path() + "/Glimbo/keep", "k");
  // The newer folder already exists here, even though it has no journal, so nothing is brought
  // over: merging could mix old records into data in use.
  Platform::prepareDataFolder(both.path());
  EXPECT_FALSE(QFileInfo::exists(both.path() + "/Glimbo/journal.json"));

  QTemporaryDir none;
  Platform::prepareDataFolder(none.path());
  EXPECT_TRUE(QFileInfo(none.path() + "/Glimbo").isDir());
  EXPECT_EQ(Platform::dataFolder(), Platform::appDataFolder() + "/Glimbo");
}

// A removal interrupted between its moves and its record: the pending entry written before the
// moves is completed from the Trash's records by the next start, with only what really moved.
TEST(Journal, InterruptedRemovalIsCompletedFromTheTrashRecords) {
  Fixture fx;
  write(fx("keep me/stays"), "x");
  const QString moved = fx("moved\nname");  // a newline must survive the record and the match
  const QString stays = fx("keep me/stays");
  write(moved, QByteArray(50, 'm'));
  {
    Journal j(fx.file());
    // The three cover different fates: one is moved below, one stays, and one has no file at all.
    // Neither done nor nothingMoved is called on this removal, just as when the program dies in
    // between.
    const Journal::Removal removal = j.begin(JournalEntry::Kind::cleanup, QStringLiteral("Nettoyage (caches)"),
                                             {{moved, 50}, {stays, 1}, {fx("gone for good"), 7}});
    ASSERT_FALSE(removal.id().isNull());
    EXPECT_TRUE(j.entries().isEmpty());  // not shown while it runs
    ASSERT_EQ(j.pending().size(), 1);
    // This process still runs: reading the file again leaves its pending entry alone.
    Journal again(fx.file());
    EXPECT_TRUE(again.entries().isEmpty());
    EXPECT_EQ(again.pending().size(), 1);
  }
  ASSERT_TRUE(Disk::trashKeepingTrace(moved));
  // The crash: the file says the entry belongs to a process that no longer exists.
  QJsonArray arr = parse(read(fx.file()));
  QJsonObject o = arr.at(0).toObject();
  ASSERT_TRUE(o.contains(QLatin1String("pending")));
  // Above the highest process number Linux hands out, 4,194,304, so no running process can own the
  // entry.
  o.insert(QLatin1String("pending"), QJsonValue(qint64(999'999'999)));
  arr.replace(0, o);
  write(fx.file(), QJsonDocument(arr).toJson(QJsonDocument::Compact));

  // Loading is enough to settle the entry: its owner is gone, the Trash record confirms the 50
  // bytes that moved, and the 1 and 7 announced for the other two do not enter freed.
  Journal next(fx.file());
  EXPECT_TRUE(next.pending().isEmpty());
  ASSERT_EQ(next.entries().size(), 1);
  const JournalEntry e = next.entries().first();
  EXPECT_EQ(e.pendingOwner, 0);
  EXPECT_EQ(e.freed, 50);
  ASSERT_EQ(e.items.size(), 1);  // neither the item still in place nor the one in no Trash record
  EXPECT_EQ(e.items.first().original, moved);
  ASSERT_EQ(e.restorable().size(), 1);
  EXPECT_EQ(next.restore(e), 1);
  EXPECT_EQ(read(moved), QByteArray(50, 'm'));
  EXPECT_FALSE(parse(read(fx.file())).at(0).toObject().contains(QLatin1String("pending")));
}

TEST(Journal, CompleteReplacesThePendingEntryOrDropsItWhenNothingMoved) {
  Fixture fx;
  Journal j(fx.file());
  j.begin(JournalEntry::Kind::file, QStringLiteral("a"), {{fx("a"), 1}}).nothingMoved();
  EXPECT_TRUE(j.pending().isEmpty());
  EXPECT_TRUE(j.entries().isEmpty());
  EXPECT_TRUE(parse(read(fx.file())).isEmpty());

  const Moved m = fx.trashed(QStringLiteral("b"));
  const Journal::Removal removal = j.begin(JournalEntry::Kind::file, QStringLiteral("b"), {{m.original, 10}});
  // done replaces what begin announced: the title, sizes and moved items are those of the finished
  // removal, under the id the pending entry had.
  removal.done({.title = QStringLiteral("b mis à la Corbeille"), .freed = 10, .moved = {m}, .sizes = {{m.original, 10}}});
  EXPECT_TRUE(j.pending().isEmpty());
  ASSERT_EQ(j.entries().size(), 1);
  EXPECT_EQ(j.entries().first().id, removal.id());  // the same entry, now complete
  const QJsonArray onDisk = parse(read(fx.file()));
  ASSERT_EQ(onDisk.size(), 1);
  EXPECT_FALSE(onDisk.at(0).toObject().contains(QLatin1String("pending")));
}

namespace {
// Holds every write of the platform in the test hook until released, counting the writes and how
// many ran at once. Never blocks for good: a forgotten release times out.
struct HeldWrites {
  // entered counts the writes that reached the hook, and gate is what they wait for. The counters
  // are atomic because the hook can run on the writer's thread while the test reads them.
  QSemaphore entered, gate;
  std::atomic<int> writes{0}, running{0}, most{0};
  std::atomic<bool> hold{true};
  HeldWrites() {
    Platform::setWriteFailureForTesting([this](const QString&) {
      ++writes;
      // running rises before the wait and falls after it, so two writes overlapping would leave
      // most at 2.
      most = std::max(most.load(), ++running);
      entered.release();
      if (hold) gate.tryAcquire(1, 10'000);
      --running;
      return false;
    });
  }
  void release() {
    // Later writes skip the gate once hold is false; the permits free those already waiting at it.
    hold = false;
    gate.release(100);
  }
  ~HeldWrites() {
    // The hook uses this object, so held writes are let go first, and the hook is then taken out
    // before the members disappear.
    release();
    Platform::setWriteFailureForTesting({});
  }
};
}  // namespace

TEST(JournalWrites, ALargeJournalIsWrittenBehindTheCallerOneWriteAtATimeTheNewestLast) {
  Fixture fx;
  Journal j(fx.file());
  // A limit of -1 puts even the smallest journal above the size written in the caller's own
  // thread.
  j.setInlineBytesForTesting(-1);  // as a journal of many megabytes
  // Declared after the journal, so it is destroyed first and lets the writer go before the journal
  // ends.
  HeldWrites held;
  const auto add = [&j, &fx](const char* title) {
    j.add(JournalEntry::Kind::cleanup, QString::fromLatin1(title), 1, {}, {{fx(QString::fromLatin1(title)), 1}});
  };
  add("first");
  // The caller is back while the writer still holds its write.
  ASSERT_TRUE(held.entered.tryAcquire(1, 5'000));
  // The first write is known to be inside the hook by now, so these three cannot join it. They
  // pile up behind it and the last state stands for all of them, which makes two writes for four
  // adds.
  add("second");
  add("third");
  add("fourth");
  EXPECT_EQ(j.entries().size(), 4);  // known at once, written later
  held.release();
  j.flush();
  // The three states that waited were written once, as the newest of them.
  EXPECT_EQ(held.writes.load(), 2);
  EXPECT_EQ(held.most.load(), 1);
  QStringList titles;
  for (const QJsonValue& e : parse(read(fx.file()))) titles << e.toObject().value(QLatin1String("title")).toString();
  EXPECT_EQ(titles, (QStringList{"fourth", "third", "second", "first"}));
  EXPECT_FALSE(j.saveFailed());
}

TEST(JournalWrites, ThePendingEntryIsOnDiskBeforeTheMovesAndFailuresAreStillHeard) {
  Fixture fx;
  Journal j(fx.file());
  j.setInlineBytesForTesting(-1);
  // Whatever waits to be written, begin returns once its entry is in the file.
  j.add(JournalEntry::Kind::cleanup, QStringLiteral("before"), 1, {}, {{fx("x"), 1}});
  const Journal::Removal removal = j.begin(JournalEntry::Kind::file, QStringLiteral("moving"), {{fx("a"), 5}});
  const QUuid id = removal.id();
  const QJsonArray onDisk = parse(read(fx.file()));
  ASSERT_EQ(onDisk.size(), 2);
  const auto written = std::find_if(onDisk.begin(), onDisk.end(), [&id](const QJsonValue& e) {
    return QUuid::fromString(e.toObject().value(QLatin1String("id")).toString()) == id;
  });
  ASSERT_NE(written, onDisk.end());
  EXPECT_TRUE(written->toObject().contains(QLatin1String("pending")));

  // A write that fails behind the caller is reported when it ends, and its recovery too.
  Platform::setWriteFailureForTesting([](const QString&) { return true; });
  EXPECT_TRUE(testsupport::waitForSignal(&j, &Journal::saveFailedChanged, [&] {
    // done returns before its write has ended, so the failure reaches the caller through the
    // signal and not as a result.
    removal.done({.title = QStringLiteral("moved"), .deleted = {{fx("a"), 5}}});
  }));
  EXPECT_TRUE(j.saveFailed());
  Platform::setWriteFailureForTesting({});
  // An empty set marks nothing but still writes, and a write carries the whole journal, so the
  // entry whose own write failed is saved with it.
  EXPECT_TRUE(testsupport::waitForSignal(&j, &Journal::saveFailedChanged, [&] { j.markRestored(QSet<QString>{}); }));
  EXPECT_FALSE(j.saveFailed());
  EXPECT_EQ(parse(read(fx.file())).size(), 2);
}

TEST(JournalWrites, ABeginForWorkOffTheWindowReturnsAtOnceAndItsWorkWaitsForTheRecord) {
  Fixture fx;
  Journal j(fx.file());
  j.setInlineBytesForTesting(-1);
  HeldWrites held;
  // Unlike begin, this does not wait for the file. The id is known at once, but moves may start
  // only after waitUntilWritten, or a crash could leave them without a record.
  const Journal::Removal b = j.beginLater(JournalEntry::Kind::file, QStringLiteral("moving"), {{fx("a"), 5}});
  ASSERT_FALSE(b.id().isNull());
  // The caller is back while the write is held; the work's wait is not.
  ASSERT_TRUE(held.entered.tryAcquire(1, 5'000));
  std::atomic<bool> through{false};
  std::thread work([&] {
    b.waitUntilWritten();
    through = true;
  });
  // Gives the thread time to get through if nothing held it back. The check after it is an EXPECT
  // because an early return would destroy a joinable std::thread, which ends the program.
  QThread::msleep(100);
  EXPECT_FALSE(through.load());
  // Must come before join: the thread waits for the write, and the write waits for this.
  held.release();
  work.join();
  EXPECT_TRUE(through.load());
  const QJsonArray onDisk = parse(read(fx.file()));
  ASSERT_EQ(onDisk.size(), 1);
  EXPECT_EQ(QUuid::fromString(onDisk.at(0).toObject().value(QLatin1String("id")).toString()), b.id());
  EXPECT_TRUE(onDisk.at(0).toObject().contains(QLatin1String("pending")));
  b.done({.title = QStringLiteral("moved"), .deleted = {{fx("a"), 5}}});
  j.flush();
}
