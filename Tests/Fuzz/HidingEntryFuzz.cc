// The hiding entry a journal row may write back: any text accepted as one, and any the program
// writes for a name, must read the same under the session's key-file rules (a repeated group
// merged into the first, the last of a key winning): one "[Desktop Entry]" group holding Type,
// Name and Hidden=true, no command, the name the program's own reader finds.
#include <QHash>
#include <QStringList>
#include <optional>

#include "FuzzSupport.hh"
#include "Platform/Autostart.h"
#include "Platform/DesktopEntry.h"

namespace {

using Groups = QHash<QByteArray, QHash<QByteArray, QByteArray>>;

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

QByteArray trimmedStart(const QByteArray& s) {
  qsizetype i = 0;
  while (i < s.size() && space(s[i])) ++i;
  return s.mid(i);
}

QByteArray trimmedEnd(QByteArray s) {
  while (!s.isEmpty() && space(s.back())) s.chop(1);
  return s;
}

// A key file as the session's library reads it; nothing where it would refuse the file.
std::optional<Groups> keyFile(const QByteArray& text) {
  Groups groups;
  std::optional<QByteArray> current;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    line = trimmedStart(line);
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      const qsizetype close = line.indexOf(']');
      if (close < 0 || !trimmedEnd(line.mid(close + 1)).isEmpty()) return std::nullopt;
      const QByteArray name = line.mid(1, close - 1);
      if (name.isEmpty() || name.contains('[')) return std::nullopt;
      current = name;
      groups[name];  // a repeated group goes on in the first
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0 || !current) return std::nullopt;
    const QByteArray key = trimmedEnd(line.left(eq));
    if (key.isEmpty()) return std::nullopt;
    groups[*current][key] = trimmedEnd(trimmedStart(line.mid(eq + 1)));  // the last one wins
  }
  return groups;
}

// A string value's escapes undone as the library does; nothing for an escape it refuses.
std::optional<QString> unescaped(const QByteArray& raw) {
  QByteArray out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (++i == raw.size()) return std::nullopt;
    switch (raw[i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return QString::fromUtf8(out);
}

void mustOnlyHide(const QByteArray& text) {
  const std::optional<Groups> read = keyFile(text);
  if (!read || read->size() != 1 || !read->contains("Desktop Entry")) std::abort();
  const QHash<QByteArray, QByteArray>& keys = read->value("Desktop Entry");
  for (auto it = keys.cbegin(); it != keys.cend(); ++it)
    if (it.key() != "Type" && it.key() != "Name" && it.key() != "Hidden") std::abort();  // no Exec, TryExec, …
  if (keys.value("Type") != "Application") std::abort();
  if (keys.value("Hidden") != "true" && keys.value("Hidden") != "1") std::abort();
  // The program's own reader finds the same keys and the same name.
  const auto entry = Platform::DesktopEntry::parse(text);
  if (!entry || entry->keys().size() != keys.size()) std::abort();
  const std::optional<QString> name = unescaped(keys.value("Name"));
  if (!name || *name != entry->value(QStringLiteral("Name"))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  if (Platform::onlyHides(bytes)) mustOnlyHide(bytes);
  // Whatever name it is given, what the program writes it takes back, and it only hides.
  const QByteArray written = Platform::hidingEntryText(QString::fromUtf8(bytes));
  if (!Platform::onlyHides(written)) std::abort();
  mustOnlyHide(written);
  return 0;
}
