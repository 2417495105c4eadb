#include "Activity/ActivityModel.h"

ActivityModel::ActivityModel() = default;

