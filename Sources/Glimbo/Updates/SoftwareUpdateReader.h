#pragma once
// The system's update tool's list of updates. Any thread.
#include <QList>
#include <QString>

#include "Updates/UpdatesModel.h"

namespace SoftwareUpdateReader {
QList<SystemUpdate> parseSoftwareUpdate(const QString& output);
}  // namespace SoftwareUpdateReader
