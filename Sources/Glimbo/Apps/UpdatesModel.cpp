/*
 * Defines the default constructor, which leaves the model without a parent.
 */
#include "Apps/UpdatesModel.h"

UpdatesModel::UpdatesModel() = default;

