#pragma once
// The screenshot runs: every screen rendered to a PNG file without a person at the keyboard,
// with this machine's data (and a summary of it in data.txt) or with the demonstration data.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "Core/Demo.h"
#include "Core/Sections.h"

class ActivityModel;
class AppsModel;
class Cleaner;
class FilesModel;
class FullScan;
class MacInfoModel;
class PrivacyModel;
class QWidget;
class StartupModel;
class SystemMonitor;
class UpdatesModel;
struct MacInfo;
class Boost;

namespace Snapshot {

// The store's models, as the application hands them over.
struct Models {
  Cleaner* cleaner = nullptr;
  AppsModel* apps = nullptr;
  StartupModel* startup = nullptr;
  FilesModel* files = nullptr;
  MacInfoModel* mac = nullptr;
  FullScan* fullScan = nullptr;
  ActivityModel* activity = nullptr;
  UpdatesModel* updates = nullptr;
  PrivacyModel* privacy = nullptr;
  Boost* boost = nullptr;
};

// What only the application layer can build or reach; it installs these at start.
struct Hooks {
  // The main window's content opened on a screen (none: the dashboard); the caller owns it.
  std::function<QWidget*(std::optional<Section>)> content;
  std::function<Models()> models;
};
Hooks& hooks();

// Height in points of a main-window picture of the screen when the run gives none.
int screenHeight(Section section);

// One run's pictures: each view rendered opaque, dark, at scale 2, into the folder as PNG.
class Output {
 public:
  explicit Output(QString folder);

  const QString& folder() const { return folder_; }
  // Renders the view and writes it as `name`.png, replacing a file of that name; takes the view
  // and deletes it. A failure is remembered (see failures) and the run goes on.
  bool save(QWidget* view, const QString& name);
  // The main-window content on the screen, 1040 points wide and `height` (or the screen's own
  // height) high; handed to save by the caller.
  QWidget* screen(Section section, std::optional<int> height = std::nullopt) const;
  // The main-window content at 1200 × 780, saved at once as "site-" + name.
  void fenetre(Section section, const QString& name);
  // The optimisation screen alone at 1040 × 700, saved at once.
  void boost(const QString& name);

  // Pictures that could not be written, each with the reason.
  const QStringList& failures() const { return failures_; }
  void fail(const QString& what) { failures_ << what; }

  // Told each picture's name as the run reaches it, before anything is drawn; false leaves the
  // picture out (tests look at the models' state picture by picture without drawing).
  void setWatcher(std::function<bool(const QString& name)> watcher) { watcher_ = std::move(watcher); }

 private:
  QString folder_;
  QStringList failures_;
  std::function<bool(const QString&)> watcher_;
};

// The values data.txt reports, gathered from the models.
struct Data {
  qint64 memUsed = 0, memTotal = 0;
  double cpu = 0;
  qint64 swap = 0;
  qint64 diskFree = 0, diskTotal = 0;
  int score = 0;
  QList<std::pair<QString, qint64>> apps;     // heaviest applications: name, memory
  QList<std::pair<QString, qint64>> cleaner;  // category id, ticked bytes
  int installed = 0;
  QStringList logins;
  std::optional<QString> loginError;
  QList<std::pair<QString, bool>> agents;  // id, enabled
  int bigFiles = 0, duplicates = 0, extracted = 0, old = 0;
  QStringList broken;  // id, a space, the state
  qint64 stalls = 0;
  QList<std::pair<QString, qint64>> culprits;
  QList<std::pair<QString, qint64>> orphans;  // path, size
  struct Copy {
    QString path;
    QString keep;
    qint64 size = 0;
  };
  QList<Copy> copies;  // the first twelve duplicate copies
  bool trashNeedsAccess = false;
};
Data gather(const Models& models, const SystemMonitor& monitor);
// The sixteen lines of data.txt; sizes in the interface language in force.
QString dataText(const Data& data, const QString& home);
// A decimal number as data.txt writes it: shortest form that reads back, always with a point.
QString decimal(double value);
// A list as data.txt writes it: items quoted and escaped, between brackets.
QString list(const QStringList& items);
// Every occurrence of the home folder replaced by "~".
QString tilde(const QString& path, const QString& home);

// Saves the view with the mascot proud, and ends the proud moment before the next picture.
void saveCelebrating(Output& out, QWidget* view, const QString& name);

// The machine's description as the pictures show it: hardware addresses hidden.
MacInfo masked(const MacInfo& info);

// The real-data run, without ending the process: the exit status it asks for (0, or 1 when the
// folder or a picture could not be written). `maxChecks` bounds the wait for the loads
// (half-second checks).
int renderReal(const QString& folder, int maxChecks = 240);
// The demonstration run, without ending the process; its exit status.
int renderDemo(const QString& folder, bool english);
int renderDemo(Output& out, bool english);

// Renders the screens with real data into the folder, then ends the process.
void run(const QString& folder);
// Renders the screens with demonstration data, then ends the process.
void runDemo(const QString& folder, bool english);

}  // namespace Snapshot
