#include "Core/Plist.h"

namespace Plist {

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
