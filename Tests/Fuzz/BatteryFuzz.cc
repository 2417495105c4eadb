// The battery registry's property-list output (XML or binary): refused or read into a sound record.
#include "Activity/BatteryHealth.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<BatteryHealth> b = BatteryHealth::parse(fuzz::bytes(data, size));
  if (!b) return 0;
  if (b->designCapacity <= 0) std::abort();
  (void)b->health();
  (void)b->advice();
  return 0;
}
