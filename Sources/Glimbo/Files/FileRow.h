#pragma once
// One line of the large-files list: icon, name and explanation, kind, size and a chevron; a click
// unfolds the folder that holds the file with "Voir dans le Finder" and "Mettre à la Corbeille".
#include <QDateTime>
#include <QWidget>
#include <functional>

#include "Core/Clock.h"
#include "Files/FilesModel.h"

class Fold;
class SecondaryButton;
class TurningChevron;

class FileRow : public QWidget {
  Q_OBJECT
 public:
  // `onReveal` shows the file in the file manager and tells whether one was asked to.
  FileRow(const BigFile& file, std::function<bool()> onReveal, std::function<void()> onTrash, bool open = false,
          QWidget* parent = nullptr);

  static QString type(const BigFile& file);
  static QString subtitle(const BigFile& file, const QDateTime& now = Clock::now());
  static QString age(const BigFile& file, const QDateTime& now = Clock::now());
  // The folder that holds the file, with the home folder written "~".
  static QString folder(const BigFile& file);

  const BigFile& file() const { return file_; }
  bool isOpen() const { return open_; }
  bool hover() const { return hover_; }
  void toggle();
  SecondaryButton* revealButton() const { return reveal_; }
  SecondaryButton* trashButton() const { return trash_; }
  // The line saying that no file manager answered the last "Voir dans le Finder".
  QWidget* revealFailedNote() const { return revealFailed_; }
  QWidget* details() const;
  // The chevron's turn in degrees: 0 folded, 180 open (in between while it turns).
  qreal chevronAngle() const;

 Q_SIGNALS:
  void toggled(bool open);

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  BigFile file_;
  bool open_ = false;
  bool hover_ = false;
  QWidget* line_ = nullptr;
  Fold* details_ = nullptr;
  TurningChevron* chevron_ = nullptr;
  SecondaryButton* reveal_ = nullptr;
  SecondaryButton* trash_ = nullptr;
  QWidget* revealFailed_ = nullptr;
};
