#pragma once
// Starts, in one call, every scanner that feeds the optimisation and the other screens. It waits
// for none of them: each fills its own model, and whoever needs a result polls that model.
#include <QDateTime>
#include <QObject>
#include <optional>

class Cleaner;
class FilesModel;
class AppsModel;
class UpdatesModel;
class PrivacyModel;
class MacInfoModel;
class ActivityModel;
class StartupModel;

class FullScan : public QObject {
  Q_OBJECT
 public:
  // The models it starts; a missing one is skipped.
  struct Models {
    Cleaner* cleaner = nullptr;
    FilesModel* files = nullptr;
    AppsModel* apps = nullptr;
    UpdatesModel* updates = nullptr;
    PrivacyModel* privacy = nullptr;
    MacInfoModel* mac = nullptr;
    ActivityModel* activity = nullptr;
    StartupModel* startup = nullptr;
  };

  // Without models: starts nothing (the application hands it its models).
  FullScan();
  explicit FullScan(const Models& models, QObject* parent = nullptr);

  // The moment of the last start; the screenshot modes set it too.
  std::optional<QDateTime> startedAt;

  // Starts every scanner that is not already busy, and resets the shared scan progress.
  // Main thread; returns at once.
  void start();

 Q_SIGNALS:
  void started();

 private:
  std::optional<Models> models_;
};
