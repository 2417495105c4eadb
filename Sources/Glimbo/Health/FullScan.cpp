#include "Health/FullScan.h"

#include "Activity/ActivityModel.h"
#include "Apps/AppsModel.h"
#include "Updates/UpdatesModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Clock.h"
#include "Core/ScanActivity.h"
#include "Files/FilesModel.h"
#include "MacInfo/MacInfoModel.h"
#include "Privacy/PrivacyModel.h"
#include "Startup/StartupModel.h"

namespace {
// The privacy and machine-information models load themselves (each ignores a call while busy, in
// the demonstration mode or while its data is recent); a model that has no load yet is skipped.
template <typename Model>
void loadIfAble(Model* model) {
  if constexpr (requires { model->load(); }) {
    if (model) model->load();
  }
}
}  // namespace

FullScan::FullScan() = default;

FullScan::FullScan(const Models& models, QObject* parent) : QObject(parent), models_(models) {}

void FullScan::start() {
  const Models m = models_.value_or(Models{});
  startedAt = Clock::now();
  ScanActivity::shared().reset();
  if (m.cleaner) {
    const auto kind = m.cleaner->phase().kind;
    if (kind != Cleaner::Phase::scanning && kind != Cleaner::Phase::cleaning) m.cleaner->scan();
  }
  if (m.files && !m.files->scanning()) m.files->scan();
  if (m.apps && !m.apps->loading()) m.apps->load();
  if (m.updates) m.updates->scan();
  loadIfAble(m.privacy);
  loadIfAble(m.mac);
  if (m.activity) m.activity->scanExtensions();
  if (m.startup && !m.startup->loading()) m.startup->load();
  Q_EMIT started();
}
