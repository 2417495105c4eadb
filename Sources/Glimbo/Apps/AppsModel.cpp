#include "Apps/AppsModel.h"

AppsModel::AppsModel() = default;

