/*
 * Turns an update feed into the one release to offer. items() streams the XML once and collects
 * each closed item with its versions, channel and minimum system; latest() then filters that list
 * and keeps the highest version left. Values longer than maxText are dropped while reading, so the
 * comparison never sees them.
 */
#include "Updates/AppcastParser.h"

#include <QOperatingSystemVersion>
#include <QXmlStreamReader>

#include "Updates/Versions.h"

const QString& AppcastParser::prefix() {
  static const QString p = QStringLiteral("sparkle:");
  return p;
}

QString AppcastParser::runningSystem() {
  const QOperatingSystemVersion os = QOperatingSystemVersion::current();
  // Unknown parts come back negative and are raised to 0: 14, 2 and -1 give "14.2.0".
  const auto part = [](int v) { return QString::number(std::max(v, 0)); };
  return part(os.majorVersion()) + u'.' + part(os.minorVersion()) + u'.' + part(os.microVersion());
}

QList<AppcastParser::Item> AppcastParser::items(const QByteArray& feed) {
  const QString shortName = prefix() + QStringLiteral("shortVersionString");
  const QString versionName = prefix() + QStringLiteral("version");
  const QString channelName = prefix() + QStringLiteral("channel");
  const QString minOSName = prefix() + QStringLiteral("minimumSystemVersion");

  QList<Item> out;
  std::optional<Item> cur;
  QString text;
  // Names are matched as written (prefix included): a feed that binds the framework's namespace
  // to another prefix is not recognised. External entities are never fetched by this reader.
  QXmlStreamReader xml(feed);
  xml.setNamespaceProcessing(false);
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      // Cleared at both ends of an element, so indentation between elements never leaks into a
      // value.
      text.clear();
      const QStringView name = xml.qualifiedName();
      if (name == u"item") {
        cur = Item{};
      } else if (name == u"enclosure" && cur) {
        const QXmlStreamAttributes attrs = xml.attributes();
        const auto value = [&](const QString& attr) -> std::optional<QString> {
          const QStringView v = attrs.value(attr);
          if (!attrs.hasAttribute(attr) || v.size() > maxText) return std::nullopt;
          return v.toString();
        };
        // Attributes only fill gaps, while the child elements handled below overwrite, so an
        // element wins whichever comes first in the item.
        if (!cur->short_) cur->short_ = value(shortName);
        if (!cur->version) cur->version = value(versionName);
      }
    } else if (token == QXmlStreamReader::Characters) {
      // CDATA sections are character data like any other; beyond the longest value nothing is kept.
      if (text.size() <= 2 * maxText) text += xml.text().left(2 * maxText + 1);
    } else if (token == QXmlStreamReader::EndElement) {
      const QString t = text.trimmed();
      const QStringView name = xml.qualifiedName();
      // Empty or overlong text leaves the field as it was, so an enclosure value read earlier
      // survives.
      if (cur && !t.isEmpty() && t.size() <= maxText) {
        if (name == shortName) cur->short_ = t;
        else if (name == versionName) cur->version = t;
        else if (name == channelName) cur->channel = t;
        else if (name == minOSName) cur->minOS = t;
      }
      // An item counts only at its closing tag; one cut off by a parse error stays in cur and is
      // dropped.
      if (name == u"item") {
        if (cur) out << *cur;
        cur.reset();
      }
      text.clear();
    }
  }
  return out;
}

std::optional<FeedRelease> AppcastParser::latest(const QByteArray& feed, const QString& systemVersion) {
  std::optional<Item> best;
  // The build version stands in only when there is no display version: 2.0 with build 150 competes
  // as 2.0.
  const auto key = [](const Item& i) { return i.short_ ? *i.short_ : i.version ? *i.version : QStringLiteral("0"); };
  for (const Item& i : items(feed)) {
    if (i.channel || (!i.short_ && !i.version)) continue;
    if (i.minOS && Versions::compare(*i.minOS, systemVersion) == Versions::Order::descending) continue;
    // Ties keep the earlier item.
    if (!best || Versions::compare(key(*best), key(i)) == Versions::Order::ascending) best = i;
  }
  if (!best) return std::nullopt;
  return FeedRelease{best->short_, best->version};
}
