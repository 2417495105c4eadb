// An application bundle's information property list, as the inventory, the leftover search and the
// update check read it; and the one parser's promise on the same bytes: whatever it accepts is
// nested at most Plist::kMaxDepth deep (measured here without recursion).
#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Apps/AppInventory.h"
#include "Core/Plist.h"
#include "Updates/FeedReader.h"
#include "Updates/UpdatesModel.h"
#include "Cleaning/Orphans.h"
#include "Kit/Icons.h"
#include "FuzzSupport.hh"

namespace {
int depth(plist_t root) {
  std::vector<std::pair<plist_t, int>> stack{{root, 1}};
  int deepest = 0;
  while (!stack.empty()) {
    const auto [node, level] = stack.back();
    stack.pop_back();
    const plist_type type = plist_get_node_type(node);
    if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
    deepest = std::max(deepest, level);
    if (type == PLIST_ARRAY) {
      for (uint32_t i = 0; i < plist_array_get_size(node); ++i) stack.push_back({plist_array_get_item(node, i), level + 1});
    } else {
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        // Only the values: asking for the keys asserts on a binary key holding a NUL byte.
        plist_t item = nullptr;
        plist_dict_next_item(node, it, nullptr, &item);
        if (!item) break;
        stack.push_back({item, level + 1});
      }
      free(it);
    }
  }
  return deepest;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  if (const Plist::Owned root = Plist::parse(bytes); root && depth(root.get()) > Plist::kMaxDepth) std::abort();
  const QString apps = fuzz::folder(QStringLiteral("Applications"));
  const QString bundle = apps + QStringLiteral("/Outil.app");
  fuzz::write(bundle + QStringLiteral("/Contents/Info.plist"), bytes);
  if (!AppInventory::read(bundle)) std::abort();  // a folder always opens
  (void)Orphans::bundleIdentifier(bundle);
  (void)Icons::hasOwnIcon(bundle);
  for (const FeedEntry& e : FeedReader::feedEntries({apps}, QString())) {
    if (e.feed.scheme() != QLatin1String("https")) std::abort();
  }
  return 0;
}
