#pragma once
// The applications screen: the installed applications with their size and last use, a search
// and an order, the uninstall sheet for one of them, and the outcome of the last uninstall and
// of its undo. Everything shown is read from the applications model; every action calls it.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "Apps/AppsModel.h"
#include "Core/Sections.h"
#include "Kit/KitPageBody.h"

class AppRow;
class EmptyState;
class PillPicker;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SecondaryButton;
class Sheet;
class UninstallSheet;

class QTimer;

class AppsView : public QWidget {
  Q_OBJECT
 public:
  explicit AppsView(AppsModel& model, Section s = Section::apps, QWidget* parent = nullptr);
  ~AppsView() override;
  // F5: the list is read again (while no reading runs already).
  Q_INVOKABLE void readAgain();

  // The applications the list shows: the visible ones, at most 11 while screenshots are taken
  // (and of those, only the rows the picture holds whole; see fitRows).
  static QList<InstalledApp> rowList(const QList<InstalledApp>& visible);
  // Keys of the rows, one per entry: an application listed twice under the same path still gets
  // two distinct rows.
  static QStringList rowKeys(const QList<InstalledApp>& apps);
  // The uninstall banner's text: what went to the Trash, and the `notMoved` files that could not go.
  // `entryOnly`: only the menu entry of the application went (its program stays where it is), with
  // `files` of its hidden files.
  static QString removedText(const QString& name, qint64 trashed, qsizetype notMoved, bool appInTrash = true,
                             bool entryOnly = false, qsizetype files = 0);

  // Parts of the current page, for tests; null when not shown.
  QLabel* scanLabel() const { return scanLabel_; }
  QLineEdit* searchField() const { return searchField_; }
  PillPicker* sortPicker() const { return sort_; }
  const QList<AppRow*>& rows() const { return rows_; }
  EmptyState* emptyState() const { return empty_; }
  QWidget* listCard() const { return listCard_; }
  QWidget* scanning() const { return scanning_; }
  // The banners shown, by name: "blocked", "removed", "restored", "notClosed", "undoFailed".
  QStringList banners() const { return bannerNames_; }
  QString bannerText(const QString& name) const;
  SecondaryButton* undoButton() const { return undoButton_; }
  SecondaryButton* showNotMovedButton() const { return showNotMoved_; }
  UninstallSheet* sheet() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // What the list shows, field by field: a change to any of them builds it anew.
  struct Row {
    QString id, name, url;
    qint64 size = 0;
    std::optional<QDateTime> lastUsed;
    bool running = false;
    bool uninstallable = false;
    bool operator==(const Row&) const = default;
  };
  struct Shown {
    bool loading = false;
    std::optional<QString> nothingFound;  // the search that found no application
    QList<Row> rows;
    bool operator==(const Shown&) const = default;
  };
  Shown shown(const QList<InstalledApp>& rows) const;
  void refresh();
  void rebuildBanners();
  void rebuildMain();
  void syncSheet();
  void fitRows();
  // Whether the Trash still holds something of the last uninstall, to put back.
  bool undoable() const;
  QString bannerShape() const;

  AppsModel& model_;
  QTimer* runningPace_ = nullptr;  // reads what runs again while the screen shows
  Section s_;
  QVBoxLayout* page_ = nullptr;
  QLabel* scanLabel_ = nullptr;
  Kit::PageBody banners_;
  QStringList bannerNames_;
  QHash<QString, QString> bannerTexts_;
  SecondaryButton* undoButton_ = nullptr;
  SecondaryButton* showNotMoved_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  PillPicker* sort_ = nullptr;
  Kit::PageBody main_;
  QList<AppRow*> rows_;
  QList<QWidget*> separators_;  // the one after each row but the last
  EmptyState* empty_ = nullptr;
  QWidget* listCard_ = nullptr;
  QWidget* scanning_ = nullptr;
  QHash<QString, bool> open_;  // rows opened, by row key
  QPointer<Sheet> sheet_;
  QString sheetFor_;
};
