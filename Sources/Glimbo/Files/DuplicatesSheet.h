#pragma once
// The sheet in which the user picks which copies of duplicated files go to the Trash: one group
// per kept copy, each copy with a check box, a summary of the ticked copies and two buttons. It is
// the content of a kit sheet, whose panel gives it its margin and background.
#include <QHash>
#include <QWidget>
#include <functional>

#include "Core/Sections.h"
#include "Files/FilesModel.h"
#include "Kit/KitPageBody.h"

class Checkbox;
class PrimaryButton;
class SecondaryButton;
class QVBoxLayout;
class TextLine;

class DuplicatesSheet : public QWidget {
  Q_OBJECT
 public:
  DuplicatesSheet(FilesModel& model, Section s = Section::files, QWidget* parent = nullptr);

  static qint64 total(const FilesModel& model);
  static QString summary(const FilesModel& model);
  // The groups shown (at most four while screenshots are rendered).
  static QList<FilesModel::Group> groups(const FilesModel& model);
  // One kept copy and the copies that go: "Conserver" with the kept copy's path, then each copy
  // with "Mettre à la Corbeille", its path, its warnings and its size. `tick` gives a copy its
  // check box; without it the copies go as a whole and each shows the Trash's mark instead.
  using Tick = std::function<Checkbox*(const BigFile& copy, QWidget* cell)>;
  static QWidget* groupRows(const FilesModel::Group& g, const QString& home, const Tick& tick, QWidget* parent);

  PrimaryButton* trashButton() const { return trash_; }
  SecondaryButton* cancelButton() const { return cancel_; }
  Checkbox* checkbox(const QString& id) const { return boxes_.value(id); }
  QString summaryText() const;

 private:
  // Builds the groups anew when they changed (ticks alone are refreshed in place).
  void rebuildGroups();
  void refresh();
  QString shape() const;

  FilesModel& model_;
  Section s_;
  QVBoxLayout* groupsLayout_ = nullptr;
  QWidget* groupsBody_ = nullptr;
  QWidget* scrollBox_ = nullptr;
  QHash<QString, Checkbox*> boxes_;
  TextLine* summary_ = nullptr;
  PrimaryButton* trash_ = nullptr;
  SecondaryButton* cancel_ = nullptr;
  Kit::PageBody groups_;
};
