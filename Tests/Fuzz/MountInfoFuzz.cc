// The kernel's mount table (/proc/self/mountinfo) and its "\ooo" escapes, and which of its mounts
// may hold a Trash.
#include "FuzzSupport.hh"
#include "Platform/Trash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text = fuzz::bytes(data, size);
  const QList<Platform::MountEntry> mounts = Platform::parseMountInfo(text);
  if (mounts.size() > text.count('\n') + 1) std::abort();
  for (const Platform::MountEntry& m : mounts) {
    // Unescaping only ever shortens a field.
    if (m.point.size() > text.size() || m.type.size() > text.size()) std::abort();
    (void)Platform::trashableMount(m);
  }
  return 0;
}
