#include "MacInfo/MacInfoModel.h"

MacInfoModel::MacInfoModel() = default;
void MacInfoModel::reload() {}
