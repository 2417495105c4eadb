#pragma once
// The large-files screen: a minimum size, the search of the home folder, the results by kind,
// one file at a time to the Trash with its undo, and one copy kept of duplicated files.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "Core/Sections.h"
#include "Files/DuplicatesSheet.h"
#include "Files/FilesModel.h"
#include "Kit/KitPageBody.h"
#include "Kit/PillPicker.h"

class FileRow;
class QAbstractButton;
class Sheet;
class QVBoxLayout;

class FilesView : public QWidget {
  Q_OBJECT
 public:
  explicit FilesView(FilesModel& model, Section s = Section::files, QWidget* parent = nullptr);
  ~FilesView() override;

  // The filter pills: "Tous" always, the others while they count something or are chosen.
  static QList<PillPicker::Option> filterOptions(const FilesModel& model);
  // The files the list shows (at most nine of ten or more while screenshots are rendered).
  static QList<BigFile> rows(const FilesModel& model);
  static QList<PillPicker::Option> thresholdOptions();
  // The banner after duplicate copies went to the Trash: `count` copies, `bytes` in all.
  static QString dupDoneText(int count, qint64 bytes);

  // Parts of the current page, for tests.
  QWidget* page() const { return body_.widget(); }
  QList<FileRow*> fileRows() const;
  DuplicatesSheet* sheet() const { return sheet_; }
  QAbstractButton* searchButton() const { return search_; }

 protected:
  // Coming back after the files changed elsewhere shows them as they are now.
  void showEvent(QShowEvent* e) override;

 private:
  void rebuild();
  void syncSheet();
  QWidget* controlCard();
  QWidget* outcome();
  QWidget* results();
  // The list of file rows, brought up to date in place: rows of files still shown with the same
  // facts are kept as they are (open or not), only the others are made or dropped.
  QWidget* rowList(const QList<BigFile>& shown);
  FileRow* makeRow(const BigFile& f);

  FilesModel& model_;
  Section s_;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  // The kit's sheet holding the duplicates sheet while the model asks for it.
  QPointer<Sheet> frame_;
  QPointer<DuplicatesSheet> sheet_;
  QAbstractButton* search_ = nullptr;
  QSet<QString> open_;
  QPointer<QWidget> list_;
  QHash<QString, FileRow*> rows_;
  bool rowsEnglish_ = false;  // the language the kept rows were written in
  bool dupRunning_ = false;    // the model's, as last shown
};
