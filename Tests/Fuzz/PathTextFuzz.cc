// Paths as the file system's bytes, shown as text and turned back: every byte comes back, so two
// different names never share a text and the file shown is the file acted on.
#include <QStringList>

#include "FuzzSupport.hh"
#include "Platform/PathBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  const QString text = Platform::decodePath(bytes);
  if (Platform::encodePath(text) != bytes) std::abort();
  // A name decoded on its own (a listing, the disk map) reads as it does inside its whole path.
  QStringList parts;
  for (const QByteArray& part : bytes.split('/')) {
    parts << Platform::decodePath(part);
    if (Platform::encodePath(parts.last()) != part) std::abort();
  }
  if (parts.join(u'/') != text) std::abort();
  return 0;
}
