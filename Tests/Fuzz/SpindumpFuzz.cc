// The decoded text of a slow-shutdown report: the programs it names.
#include "FuzzSupport.hh"
#include "Startup/StallReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QHash<QString, qint64> counts;
  for (const QString& name : StallReader::culpritsIn(QString::fromUtf8(fuzz::bytes(data, size)))) {
    if (name.isEmpty()) std::abort();
    ++counts[name];
  }
  if (StallReader::rankCulprits(counts).size() > 5) std::abort();
  return 0;
}
