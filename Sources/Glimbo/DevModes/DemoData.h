#pragma once
// The demonstration's sample contents: a busy laptop with a nearly full disk, a month of history,
// an uninstalled video-call application, duplicate videos, broken updater agents,
// pending updates and a few privacy permissions. Dates count back from the given moment, by default
// the clock's (the demonstration's own once enter() fixed it); texts and file names follow
// Demo::english, titles the interface language.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "Activity/History.h"
#include "Activity/SystemMonitor.h"
#include "Apps/AppsModel.h"
#include "Cleaning/CleanCategory.h"
#include "Core/Clock.h"
#include "Core/Demo.h"
#include "Core/Journal.h"
#include "Files/FilesModel.h"
#include "Health/Boost.h"
#include "Health/FullScan.h"
#include "MacInfo/MacInfo.h"
#include "Onboarding/SettingsView.h"
#include "Startup/StartupModel.h"

namespace Demo {
// The models the samples go into, and the optimisation engine; the application hands over its own
// (its store lies above).
struct Models : FullScan::Models {
  Boost* boost = nullptr;
};
// Installed once by the application at start; load() without models asks it.
void setModels(std::function<Models()> provider);

// Puts the demonstration in place of the machine for the whole run: its own clock and time zone,
// freed total, health score and scan progress, full disk access taken as granted; the monitor, the history and the
// models read, check and keep nothing of this machine. leave() (tests) puts the machine back.
void enter();
void leave();

// Fills every model with the demonstration's sample contents; called once, with the switch on.
// Besides the given models: the live monitor, the self-updater and the journal.
void load();
void load(const Models& models);
// The activity model, the history, the updates model and the privacy model (the last step of load).
void loadScreens(const Models& models);

// ---- Builders: each returns new values and changes nothing ----
QList<JournalEntry> journal(const QDateTime& now = Clock::now());
// The application the journal says was uninstalled today: no other sample names it.
QString uninstalledApp();
QList<CleanCategory> cleanCategories();
QList<InstalledApp> installedApps(const QDateTime& now = Clock::now());
// The updater agents; `fixed` gives them after the optimisation repaired the two broken ones.
QList<BackgroundAgent> agents(bool fixed);
// Largest first.
QList<BigFile> bigFiles(const QDateTime& now = Clock::now());
MacInfo macInfo();
// What the sample machine offers the settings window: its updates read through Flatpak and
// PackageKit; the platform's and the build's own facts otherwise.
SettingsFacts settingsFacts();
// A folder of the sample home by its English name ("Downloads", "Videos", "Pictures", "Desktop", "Music"),
// as the desktop names it in the pictures' language: a French home has "Téléchargements".
QString userFolder(const char* english);
// A month of hourly samples, oldest first, the newest one hour before `now`.
QList<HistorySample> history(const QDateTime& now = Clock::now());

// ---- The machine states ----
// The bundle path to show for an application: the first of its names installed in one of the
// folders (each name tried in every folder before the next name), else /Applications/<name>.app.
QString appPath(const QString& name, const QStringList& altNames = {},
                const QStringList& folders = {QStringLiteral("/Applications"), QStringLiteral("/System/Applications")});
// The heaviest-application rows of a machine state, in its order.
QList<AppUsage> usages(const Monitor& state);
MonitorState monitorState(const Monitor& state);
// Shows the state on the shared live monitor (which then stops measuring).
void showMachine(const Monitor& state);
}  // namespace Demo
