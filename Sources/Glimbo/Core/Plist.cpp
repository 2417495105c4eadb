#include "Core/Plist.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Plist {
namespace {

// A binary list's nodes, shared references counted each time: the library copies a node for
// every reference, so a small file can stand for an enormous tree.
constexpr std::uint64_t kMaxNodes = 1u << 20;

std::uint64_t bigEndian(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

bool nests(QByteArrayView name) {
  return name.compare("dict", Qt::CaseInsensitive) == 0 || name.compare("array", Qt::CaseInsensitive) == 0;
}

// The XML form, cut into tags as the library cuts it: only the double quote quotes, inside a tag
// and a processing instruction; comments and character data end at their first end mark. The
// open and close tags of dictionaries and arrays are counted. Whatever another reader could cut
// differently is refused rather than guessed: a single quote, a '<' or a '[' inside a tag (an
// internal DTD subset), and anything left unterminated.
bool xmlShallow(QByteArrayView text, int maxDepth) {
  const qsizetype n = text.size();
  const char* p = text.data();
  // The position after `end`, searched from `from` (quoted stretches passed over when asked);
  // -1 when it never comes.
  const auto after = [&](qsizetype from, QByteArrayView end, bool quotes) -> qsizetype {
    for (qsizetype i = from; i < n; ++i) {
      if (quotes && p[i] == '"') {
        i = text.indexOf('"', i + 1);
        if (i < 0) return -1;
        continue;
      }
      if (text.sliced(i).startsWith(end)) return i + end.size();
    }
    return -1;
  };
  int depth = 0;
  for (qsizetype i = 0; i < n;) {
    if (p[i] != '<') {
      ++i;
      continue;
    }
    const QByteArrayView rest = text.sliced(i);
    if (rest.startsWith("<!--") || rest.startsWith("<![CDATA[") || rest.startsWith("<?")) {
      i = rest.startsWith("<!--")  ? after(i + 4, "-->", false)
          : rest.startsWith("<?") ? after(i + 2, "?>", true)
                                   : after(i + 9, "]]>", false);
      if (i < 0) return false;
      continue;
    }
    qsizetype j = i + 1;
    const bool closing = j < n && p[j] == '/';
    if (closing) ++j;
    const qsizetype nameStart = j;
    while (j < n && p[j] != '>' && p[j] != '<' && p[j] != '/' && p[j] != ' ' && p[j] != '\t' && p[j] != '\n' &&
           p[j] != '\r')
      ++j;
    const QByteArrayView name = text.sliced(nameStart, j - nameStart);
    for (; j < n && p[j] != '>'; ++j) {
      if (p[j] == '"') {
        j = text.indexOf('"', j + 1);
        if (j < 0) return false;
      } else if (p[j] == '\'' || p[j] == '<' || p[j] == '[') {
        return false;
      }
    }
    if (j >= n) return false;
    if (nests(name)) {
      const bool empty = p[j - 1] == '/';
      if (closing) depth = depth > 0 ? depth - 1 : 0;
      else if (!empty && ++depth > maxDepth) return false;
    }
    i = j + 1;
  }
  return true;
}

// The binary form: its object table walked from the top object without recursion.
bool binaryShallow(QByteArrayView data, int maxDepth) {
  const auto* d = reinterpret_cast<const unsigned char*>(data.data());
  const auto n = std::uint64_t(data.size());
  if (n < 8 + 32) return false;
  const unsigned char* trailer = d + n - 32;
  const int offsetSize = trailer[6], refSize = trailer[7];
  const std::uint64_t objects = bigEndian(trailer + 8, 8), top = bigEndian(trailer + 16, 8),
                      table = bigEndian(trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
  if (objects == 0 || top >= objects || table < 8 || table >= n - 32) return false;
  if ((n - 32 - table) / std::uint64_t(offsetSize) < objects) return false;

  struct Visit {
    std::uint64_t object;
    int depth;  // of the containers around it
  };
  std::vector<Visit> stack{{top, 0}};
  std::uint64_t nodes = 1;
  while (!stack.empty()) {
    const Visit v = stack.back();
    stack.pop_back();
    const std::uint64_t at = bigEndian(d + table + v.object * std::uint64_t(offsetSize), offsetSize);
    if (at < 8 || at >= table) return false;
    const int type = d[at] >> 4;
    // Arrays, sets and dictionaries hold references; everything else is a leaf.
    if (type != 0xA && type != 0xC && type != 0xD) continue;
    if (v.depth + 1 > maxDepth) return false;
    std::uint64_t count = d[at] & 0xF, pos = at + 1;
    if (count == 0xF) {  // the count follows as an integer object
      if (pos >= table || (d[pos] >> 4) != 0x1 || (d[pos] & 0xF) > 3) return false;
      const int bytes = 1 << (d[pos] & 0xF);
      if (pos + 1 + std::uint64_t(bytes) > table) return false;
      count = bigEndian(d + pos + 1, bytes);
      pos += 1 + std::uint64_t(bytes);
    }
    const std::uint64_t room = (table - pos) / std::uint64_t(refSize);
    const std::uint64_t refs = type == 0xD ? (count > room / 2 ? room + 1 : count * 2) : count;
    if (refs > room) return false;
    if (refs > kMaxNodes - nodes) return false;
    nodes += refs;
    for (std::uint64_t r = 0; r < refs; ++r) {
      const std::uint64_t object = bigEndian(d + pos + r * std::uint64_t(refSize), refSize);
      if (object >= objects) return false;
      stack.push_back({object, v.depth + 1});
    }
  }
  return true;
}

}  // namespace

bool shallow(const QByteArray& data, int maxDepth) {
  // The library reads the binary form after its signature, anything else as XML.
  if (data.startsWith("bplist00")) return binaryShallow(data, maxDepth);
  return xmlShallow(data, maxDepth);
}

Owned parse(const QByteArray& data, qsizetype maxBytes) {
  if (data.isEmpty() || data.size() > maxBytes || quint64(data.size()) > std::numeric_limits<uint32_t>::max()) return {};
  if (!shallow(data)) return {};
  plist_t root = nullptr;
  plist_from_memory(data.constData(), uint32_t(data.size()), &root);
  return Owned(root);
}

std::optional<QString> string(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  // Read by pointer and length: a string holding a NUL byte makes the copying getter abort.
  uint64_t length = 0;
  const char* value = plist_get_string_ptr(node, &length);
  if (!value) return std::nullopt;
  return QString::fromUtf8(value, qsizetype(length));
}

std::optional<QString> string(plist_t dict, const char* key) { return string(plist_dict_get_item(dict, key)); }

std::optional<bool> boolean(plist_t dict, const char* key) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node || plist_get_node_type(node) != PLIST_BOOLEAN) return std::nullopt;
  uint8_t value = 0;
  plist_get_bool_val(node, &value);
  return value != 0;
}

}  // namespace Plist
