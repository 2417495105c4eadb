/*
 * Registers the two embedded resource sets once, however many threads ask at the same time.
 */
#include "Kit/KitResources.h"

#include <QtGlobal>
#include <mutex>

// Kept outside the namespace, since Q_INIT_RESOURCE cannot be used inside one.
static void registerKitResources() {
  Q_INIT_RESOURCE(pictures);
  Q_INIT_RESOURCE(fonts);
}

namespace KitResources {
void ensure() {
  static std::once_flag once;
  std::call_once(once, registerKitResources);
}
}  // namespace KitResources
