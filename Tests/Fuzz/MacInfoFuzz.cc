// The hardware reporter's JSON and the network programs' outputs: read into a description whose
// report can always be written.
#include "FuzzSupport.hh"
#include "MacInfo/MacInfoModel.h"
#include "MacInfo/MacInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  MacInfo info;
  (void)MacInfoRead::applyReporter(bytes, info);
  if (info.batteryMaxCapacity < 0) std::abort();
  (void)MacInfoModel::report(info);
  const QString text = QString::fromUtf8(bytes);
  (void)MacInfoRead::wifiDevice(text);
  (void)MacInfoRead::etherAddress(text);
  return 0;
}
