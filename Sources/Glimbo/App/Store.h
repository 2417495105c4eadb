#pragma once
#include <QMetaObject>

#include "Core/Sections.h"

class QObject;
class Cleaner;
class AppsModel;
class StartupModel;
class FilesModel;
class MacInfoModel;
class FullScan;
class ActivityModel;
class UpdatesModel;
class PrivacyModel;
class Boost;
class CarteModel;

// The one container of the main models, created on first use from any thread, never released.
class Store {
 public:
  static Store& shared();
  Cleaner* const cleaner;
  AppsModel* const apps;
  StartupModel* const startup;
  FilesModel* const files;
  MacInfoModel* const mac;
  ActivityModel* const activity;
  UpdatesModel* const updates;
  PrivacyModel* const privacy;
  FullScan* const fullScan;  // handed every model above
  Boost* const boost;        // the optimisation engine, over the models above and the full scan

  // The models that follow the change signal (any may be null).
  struct Followers {
    Cleaner* cleaner = nullptr;
    AppsModel* apps = nullptr;
    StartupModel* startup = nullptr;
    FilesModel* files = nullptr;
    PrivacyModel* privacy = nullptr;
    UpdatesModel* updates = nullptr;
    CarteModel* carte = nullptr;
  };
  Followers followers() const;
  // Every model showing a kind of data marks itself stale when another announces a change of that
  // kind; the connection lives as long as `context`.
  static QMetaObject::Connection followChanges(const Followers& models, QObject* context);
  // The screen on view reloads its model at once when it is stale (an outcome on show stays).
  static void reloadShown(const Followers& models, Section shown);

 private:
  Store();
};

// The one start of the background services of a normal run.
namespace AppServices {
void start();
// What start() did, for tests: how many times it woke the monitor and armed its timers.
struct Trace {
  int wakes = 0;
  int agentScans = 0;
  int alertTimers = 0;
  int rescanTimers = 0;
  int historyStarts = 0;
  int notificationRequests = 0;
};
Trace& trace();
// Tests only: forget that start() ran (its flag, its trace, and the timers it armed).
void resetForTesting();
}  // namespace AppServices
