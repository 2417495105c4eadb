#include "Privacy/PrivacyModel.h"

PrivacyModel::PrivacyModel() = default;

