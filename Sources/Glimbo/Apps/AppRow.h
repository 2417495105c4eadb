#pragma once
// One installed application in the applications list: icon, name, last use and size on a line
// that unfolds, on click, onto the bundle's path with "Voir dans le Finder" and "Désinstaller…".
#include <QDateTime>
#include <QSet>
#include <QWidget>
#include <functional>

#include "Apps/AppsModel.h"
#include "Core/Clock.h"
#include "Kit/TextLine.h"

class Fold;
class SecondaryButton;
class TurningChevron;

namespace AppsUi {
class IconView;

// One line of outside text, shortened where the room is short; it takes the free width.
class ElidedLine : public TextLine {
  Q_OBJECT
 public:
  ElidedLine(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide,
             QWidget* parent = nullptr);
};

// The application's icon; the demonstration's applications, which this machine does not have,
// get their lettered tile.
QPixmap icon(const InstalledApp& app, qreal size);
}  // namespace AppsUi

class AppRow : public QWidget {
  Q_OBJECT
 public:
  // `running`: the application runs now; `reveal` shows a path in the file manager and tells
  // whether one was asked to; `onUninstall`: none where this program cannot remove it here.
  AppRow(const InstalledApp& app, bool running, std::function<void()> onUninstall,
         std::function<bool(const QString&)> reveal, bool open = false, QWidget* parent = nullptr);

  // The application's last use as the row words it.
  static QString lastUsedText(const InstalledApp& app, bool running, const QDateTime& now = Clock::now());

  const InstalledApp& app() const { return app_; }
  bool isOpen() const { return open_; }
  bool hover() const { return hover_; }
  // What a click on the line does: opens or closes the details.
  void toggle();
  // Names the row and its controls after `key` (the application's key in its list), so that the
  // keyboard finds its place again in a list built anew, wherever the row stands there.
  void identify(const QString& key);
  SecondaryButton* revealButton() const { return reveal_; }
  SecondaryButton* uninstallButton() const { return uninstall_; }
  SecondaryButton* centerButton() const { return center_; }
  // The line saying that no file manager answered the last "Voir dans le Finder".
  QWidget* revealFailedNote() const { return revealFailed_; }
  QString lastUsedShown() const { return lastUsed_; }
  // The details under the line (the path and the actions).
  QWidget* details() const;

 Q_SIGNALS:
  void openChanged(bool open);

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool onHeader(const QPointF& pos) const;
  InstalledApp app_;
  QString lastUsed_;
  bool open_ = false;
  bool hover_ = false;
  QWidget* header_ = nullptr;
  Fold* details_ = nullptr;
  TurningChevron* chevron_ = nullptr;
  SecondaryButton* reveal_ = nullptr;
  SecondaryButton* uninstall_ = nullptr;  // only for an application this program can remove
  SecondaryButton* center_ = nullptr;     // a package's: the software center, where one exists
  QWidget* revealFailed_ = nullptr;
};
