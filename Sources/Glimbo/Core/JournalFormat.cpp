/*
 * Turns the journal's entries into compact JSON bytes and back, touching no file itself.
 * JournalWriter::writeNow decodes what is on the disk, merges it with the entries in memory and
 * encodes the result, so the two directions must agree on every key, date form and kind name.
 * Reading goes from the array to each entry and then to its items, and an empty optional returned
 * at a lower level is passed up until decode gives up the whole text. Ordinary items and files the
 * program made share one list in memory but lie in two arrays in the JSON.
 */
#include "Core/JournalFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// Internet date-time, whole seconds: "2025-03-14T09:26:53Z" (an offset is accepted when reading).
QString dateText(const QDateTime& d) {
  // The conversion to UTC must come before the literal Z: 10:26:53 at +01:00 is written as
  // 09:26:53Z. Fractions of a second are dropped, so a date read back can be slightly earlier than
  // the one in memory.
  return d.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + u'Z';
}

// The pattern is tested first because Qt::ISODate also takes other forms, such as a date alone.
// The pattern checks digits only, so a month 13 passes it and is refused by isValid().
std::optional<QDateTime> parseDate(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  static const QRegularExpression form(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
  const QString s = v.toString();
  if (!form.match(s).hasMatch()) return std::nullopt;
  const QDateTime d = QDateTime::fromString(s, Qt::ISODate);
  if (!d.isValid()) return std::nullopt;
  return d.toUTC();
}

// A JSON number that is a whole number within the signed 64-bit range.
std::optional<qint64> parseInteger(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  // toInteger returns its default when the number does not fit: 1.5 gives 0 and then 1, which
  // differ, while 42 gives 42 twice. A real 0 also gives the same value twice and is accepted.
  const qint64 a = v.toInteger(0), b = v.toInteger(1);
  if (a != b) return std::nullopt;  // not a whole number in range: each default came back
  return a;
}

// Guards the optional fields: absent or null leaves the member at its default, whereas a value
// that is there but malformed makes the caller refuse the entry.
bool present(const QJsonObject& o, QLatin1String key) {
  const auto it = o.constFind(key);
  return it != o.constEnd() && !it->isNull();  // a null counts as absent
}

std::optional<JournalEntry::Item> decodeItem(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  const QJsonObject o = v.toObject();
  JournalEntry::Item item;
  const QJsonValue original = o.value(QLatin1String("original"));
  const std::optional<qint64> size = parseInteger(o.value(QLatin1String("size")));
  if (!original.isString() || !size) return std::nullopt;
  item.original = original.toString();
  item.size = *size;
  if (present(o, QLatin1String("inTrash"))) {
    const QJsonValue t = o.value(QLatin1String("inTrash"));
    if (!t.isString()) return std::nullopt;
    item.inTrash = t.toString();
  }
  if (present(o, QLatin1String("trashID"))) {
    const std::optional<qint64> id = parseInteger(o.value(QLatin1String("trashID")));
    // File numbers are unsigned in memory, so a negative one would turn into a huge number in the
    // cast below.
    if (!id || *id < 0) return std::nullopt;
    item.trashID = quint64(*id);
  }
  if (present(o, QLatin1String("restoredAt"))) {
    item.restoredAt = parseDate(o.value(QLatin1String("restoredAt")));
    if (!item.restoredAt) return std::nullopt;
  }
  return item;
}

// Reads one element of the "made" array. Size stays 0 and inTrash stays unset; it is the made
// member that tells such an item from the others.
std::optional<JournalEntry::Item> decodeMade(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  const QJsonObject o = v.toObject();
  const QJsonValue original = o.value(QLatin1String("original"));
  const QJsonValue content = o.value(QLatin1String("content"));
  if (!original.isString() || !content.isString()) return std::nullopt;
  // Strict decoding: by default Qt skips invalid characters, which would yield content other than
  // what was written, and undoing relies on that content.
  const auto bytes = QByteArray::fromBase64Encoding(content.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) return std::nullopt;
  JournalEntry::Item item;
  item.original = original.toString();
  item.made = JournalEntry::Made{*bytes, false};
  if (present(o, QLatin1String("removed"))) {
    const QJsonValue removed = o.value(QLatin1String("removed"));
    if (!removed.isBool()) return std::nullopt;
    item.made->removed = removed.toBool();
  }
  if (present(o, QLatin1String("restoredAt"))) {
    item.restoredAt = parseDate(o.value(QLatin1String("restoredAt")));
    if (!item.restoredAt) return std::nullopt;
  }
  return item;
}

std::optional<JournalEntry> decodeEntry(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  const QJsonObject o = v.toObject();
  JournalEntry e;
  const QJsonValue id = o.value(QLatin1String("id"));
  // QUuid also reads the form in braces, 38 characters long; the length test keeps to the 36
  // characters that encode writes.
  if (!id.isString() || id.toString().size() != 36) return std::nullopt;
  e.id = QUuid::fromString(id.toString());
  // fromString returns the null id on failure too, so a null result is accepted only when the text
  // itself spells that id.
  if (e.id.isNull() && id.toString() != QLatin1String("00000000-0000-0000-0000-000000000000")) return std::nullopt;
  const std::optional<QDateTime> date = parseDate(o.value(QLatin1String("date")));
  const QJsonValue kind = o.value(QLatin1String("kind"));
  const std::optional<JournalEntry::Kind> k = kind.isString() ? journalKindFromRaw(kind.toString()) : std::nullopt;
  const QJsonValue title = o.value(QLatin1String("title"));
  const std::optional<qint64> freed = parseInteger(o.value(QLatin1String("freed")));
  const QJsonValue items = o.value(QLatin1String("items"));
  // These fields are required. An unknown kind is refused like a missing one, which makes the
  // whole file unreadable to this decoder, and writeNow then sets the file aside.
  if (!date || !k || !title.isString() || !freed || !items.isArray()) return std::nullopt;
  e.date = *date;
  e.kind = *k;
  e.title = title.toString();
  // Both languages' titles, from newer files; a form this reader does not know keeps the one.
  if (const QJsonValue both = o.value(QLatin1String("titles")); both.isObject()) {
    const QJsonValue fr = both.toObject().value(QLatin1String("fr"));
    const QJsonValue en = both.toObject().value(QLatin1String("en"));
    if (fr.isString() && en.isString()) {
      e.titleFr = fr.toString();
      e.titleEn = en.toString();
    }
  }
  e.freed = *freed;
  for (const QJsonValue& iv : items.toArray()) {
    std::optional<JournalEntry::Item> item = decodeItem(iv);
    if (!item) return std::nullopt;
    e.items.append(std::move(*item));
  }
  if (present(o, QLatin1String("made"))) {
    const QJsonValue made = o.value(QLatin1String("made"));
    if (!made.isArray()) return std::nullopt;
    for (const QJsonValue& mv : made.toArray()) {
      std::optional<JournalEntry::Item> item = decodeMade(mv);
      if (!item) return std::nullopt;
      e.items.append(std::move(*item));
    }
  }
  if (present(o, QLatin1String("restoredAt"))) {
    e.restoredAt = parseDate(o.value(QLatin1String("restoredAt")));
    if (!e.restoredAt) return std::nullopt;
  }
  if (present(o, QLatin1String("pending"))) {
    const std::optional<qint64> owner = parseInteger(o.value(QLatin1String("pending")));
    // Zero means a complete entry, which encode expresses by leaving the key out, so a written
    // owner must be positive.
    if (!owner || *owner <= 0) return std::nullopt;
    e.pendingOwner = *owner;
  }
  return e;
}

}  // namespace

QString JournalEntry::shownTitle() const {
  const QString& known = I18n::showsEnglish() ? titleEn : titleFr;
  return known.isEmpty() ? title : known;
}

// These names are part of the file format: changing one makes files already written with it
// undecodable. The return after the switch only serves a value outside the enumeration.
QString journalKindRaw(JournalEntry::Kind k) {
  switch (k) {
    case JournalEntry::Kind::cleanup: return QStringLiteral("cleanup");
    case JournalEntry::Kind::uninstall: return QStringLiteral("uninstall");
    case JournalEntry::Kind::file: return QStringLiteral("file");
    case JournalEntry::Kind::duplicates: return QStringLiteral("duplicates");
    case JournalEntry::Kind::restore: return QStringLiteral("restore");
  }
  return QStringLiteral("cleanup");
}

// Compares with journalKindRaw, so the names stand in one place, but the list of kinds here is
// separate: a kind missing from it would be written by encode and then refused by decode. The
// match is case-sensitive.
std::optional<JournalEntry::Kind> journalKindFromRaw(const QString& raw) {
  for (JournalEntry::Kind k : {JournalEntry::Kind::cleanup, JournalEntry::Kind::uninstall, JournalEntry::Kind::file,
                               JournalEntry::Kind::duplicates, JournalEntry::Kind::restore})
    if (journalKindRaw(k) == raw) return k;
  return std::nullopt;
}

QByteArray JournalFormat::encode(const QList<JournalEntry>& entries) {
  QJsonArray arr;
  for (const JournalEntry& e : entries) {
    QJsonObject o;
    o.insert(QLatin1String("id"), e.id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QLatin1String("date"), dateText(e.date));
    o.insert(QLatin1String("kind"), journalKindRaw(e.kind));
    o.insert(QLatin1String("title"), e.title);
    // Both titles or neither, as the reader ignores a lone one; the plain title is written in
    // either case.
    if (!e.titleFr.isEmpty() && !e.titleEn.isEmpty())
      o.insert(QLatin1String("titles"), QJsonObject{{QLatin1String("fr"), e.titleFr}, {QLatin1String("en"), e.titleEn}});
    o.insert(QLatin1String("freed"), QJsonValue(e.freed));
    // Order is kept within each array but not between them: an entry holding A, a made file M,
    // then B is read back as A, B, M.
    QJsonArray items, made;
    for (const JournalEntry::Item& i : e.items) {
      QJsonObject io;
      if (i.made) {
        io.insert(QLatin1String("original"), i.original);
        io.insert(QLatin1String("content"), QString::fromLatin1(i.made->content.toBase64()));
        if (i.made->removed) io.insert(QLatin1String("removed"), true);
        if (i.restoredAt) io.insert(QLatin1String("restoredAt"), dateText(*i.restoredAt));
        made.append(io);
        continue;
      }
      io.insert(QLatin1String("original"), i.original);
      if (i.inTrash) io.insert(QLatin1String("inTrash"), *i.inTrash);
      io.insert(QLatin1String("size"), QJsonValue(i.size));
      // The reader takes signed 64-bit integers only. A file number of 2^63 or more is therefore
      // left out, and the item comes back without a trashID instead of making the file unreadable.
      if (i.trashID && *i.trashID <= quint64(std::numeric_limits<qint64>::max()))
        io.insert(QLatin1String("trashID"), QJsonValue(qint64(*i.trashID)));
      if (i.restoredAt) io.insert(QLatin1String("restoredAt"), dateText(*i.restoredAt));
      items.append(io);
    }
    // Written even when empty, because decodeEntry requires the array; "made" is optional there
    // and can be omitted.
    o.insert(QLatin1String("items"), items);
    if (!made.isEmpty()) o.insert(QLatin1String("made"), made);
    if (e.restoredAt) o.insert(QLatin1String("restoredAt"), dateText(*e.restoredAt));
    if (e.pendingOwner > 0) o.insert(QLatin1String("pending"), QJsonValue(e.pendingOwner));
    arr.append(o);
  }
  return QJsonDocument(arr).toJson(QJsonDocument::Compact);
}

std::optional<QList<JournalEntry>> JournalFormat::decode(const QByteArray& json) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  // Empty input is a parse error, not an empty journal: encode writes [] for a list without
  // entries.
  if (err.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  QList<JournalEntry> out;
  for (const QJsonValue& v : doc.array()) {
    std::optional<JournalEntry> e = decodeEntry(v);
    // Skipping just the bad entry would lose it for good, since the writer replaces the file with
    // what was decoded and merged.
    if (!e) return std::nullopt;
    // An entry marked restored whose items are not: its Trash items take the entry's date.
    if (e->restoredAt && std::none_of(e->items.begin(), e->items.end(), [](const auto& i) { return i.restoredAt.has_value(); }))
      for (JournalEntry::Item& i : e->items)
        if (i.inTrash) i.restoredAt = e->restoredAt;
    out.append(std::move(*e));
  }
  return out;
}
