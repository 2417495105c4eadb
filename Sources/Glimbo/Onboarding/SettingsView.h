#pragma once
// The settings window's content: a row of tab buttons above one pane per tab. Every control writes
// its shared model at once; the window keeps nothing of its own.
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "Core/AppBundle.h"
#include "Kit/Symbols.h"

class QLabel;
class QVBoxLayout;
class SecondaryButton;

enum class SettingsTab { general, alerts, updates, language, about };

namespace SettingsTabs {
QList<SettingsTab> all();
QString raw(SettingsTab tab);
std::optional<SettingsTab> fromRaw(const QString& raw);
QString title(SettingsTab tab);
Symbol symbol(SettingsTab tab);
}  // namespace SettingsTabs

// One row of a pane: symbol, title, explanatory line (green when good), trailing control.
class SettingRow : public QWidget {
  Q_OBJECT
 public:
  SettingRow(const Symbol& icon, const QString& title, const QString& detail, std::optional<bool> good,
             QWidget* trailing, QWidget* parent = nullptr);
  QLabel* detailLabel() const { return detail_; }
  QWidget* trailing() const { return trailing_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QLabel* detail_;
  QWidget* trailing_;
};

// What this machine and this build have, which decides the rows and links the window offers: a
// row about a permission, a tool or an address that does not exist here is left out.
struct SettingsFacts {
  bool fullDiskAccess = false;  // the system has a full-disk-access permission
  bool selfUpdate = false;      // an update framework updates the program itself
  bool flatpak = false;         // Flatpak's program is installed
  enum class Packages { none, packageKit, apt } packages = Packages::none;  // what reads the system's updates
  AppBundle::Vendor vendor;     // the build's addresses
  static SettingsFacts system();
};

class SettingsView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int viewWidth = 640;
  static constexpr int viewHeight = 500;

  explicit SettingsView(SettingsTab initial = SettingsTab::general, QWidget* parent = nullptr);
  SettingsView(SettingsTab initial, const SettingsFacts& facts, QWidget* parent = nullptr);

  SettingsTab tab() const { return tab_; }
  void setTab(SettingsTab tab);
  QWidget* pane() const { return pane_; }
  bool copied() const { return copied_; }
  // Copies the diagnostics to the clipboard and shows "Copié" for 2 seconds.
  void copyDiagnostics();
  // Reads the open-at-login, notification and disk-access states again.
  void refreshStates();
  // The language named in the sentence under the picker.
  static QString systemLanguageWord();

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void rebuildTabBar();
  void rebuildPane();
  QWidget* general(QWidget* parent);
  QWidget* alerts(QWidget* parent);
  QWidget* updates(QWidget* parent);
  QWidget* language(QWidget* parent);
  QWidget* about(QWidget* parent);

  SettingsTab tab_;
  SettingsFacts facts_;
  bool copied_ = false;
  bool fda_ = false;
  QWidget* tabBar_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> pane_;
};
