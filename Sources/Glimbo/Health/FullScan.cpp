#include "Health/FullScan.h"

FullScan::FullScan() = default;
#include "Core/ScanActivity.h"

void FullScan::start() { ScanActivity::shared().reset(); }
