#pragma once
// The confirmation before an uninstall: the application, the support files found for it with a
// check box each, the total that will go to the Trash, "Annuler" and "Désinstaller".
#include <QList>
#include <QWidget>
#include <functional>

#include "Apps/AppsModel.h"

class Checkbox;
class PrimaryButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SecondaryButton;

class UninstallSheet : public QWidget {
  Q_OBJECT
 public:
  // `dismiss` closes the sheet; each button calls it after the model.
  UninstallSheet(AppsModel& model, const InstalledApp& app, std::function<void()> dismiss, QWidget* parent = nullptr);

  // The application's size and the ticked files': what the uninstall sends to the Trash.
  static qint64 total(const InstalledApp& app, const QList<Leftover>& leftovers);
  // A found file as the sheet names it: its folder's name, " › ", its own name.
  static QString label(const QString& path);

  const InstalledApp& app() const { return app_; }
  PrimaryButton* uninstallButton() const { return uninstall_; }
  SecondaryButton* cancelButton() const { return cancel_; }
  QLabel* totalLabel() const { return total_; }
  // The check box of each found file, in list order (empty while searching).
  const QList<Checkbox*>& checkboxes() const { return boxes_; }
  QScrollArea* listArea() const { return list_; }
  // What the contents show now: "searching", "list" or "none".
  QString state() const { return shown_; }

 private:
  void refresh();
  void rebuildContents();

  AppsModel& model_;
  InstalledApp app_;
  std::function<void()> dismiss_;
  QVBoxLayout* contents_ = nullptr;
  QWidget* variable_ = nullptr;
  QScrollArea* list_ = nullptr;
  QList<Checkbox*> boxes_;
  QList<QUuid> shownIds_;
  QString shown_;
  QLabel* total_ = nullptr;
  PrimaryButton* uninstall_ = nullptr;
  SecondaryButton* cancel_ = nullptr;
};
