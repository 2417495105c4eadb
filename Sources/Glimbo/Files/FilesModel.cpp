#include "Files/FilesModel.h"

FilesModel::FilesModel() = default;

