// The system update tool's listing text.
#include "Updates/SoftwareUpdateReader.h"
#include "Updates/UpdatesModel.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)SoftwareUpdateReader::parseSoftwareUpdate(QString::fromUtf8(fuzz::bytes(data, size)));
  return 0;
}
