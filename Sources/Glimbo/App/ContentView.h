#pragma once
// The main window: the sidebar on the left and, on the right, the tab strip of the shown
// screen's group (when it holds two or more screens) above the screen itself; the first-launch
// pages lie over everything until they have been seen.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "Core/Sections.h"

class MenuGauche;
class QAbstractButton;
class QLineEdit;
class Onglets;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;

class ContentView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int minWidth = 1040;
  static constexpr int minHeight = 700;

  // Starts on `initial`, or on the dashboard.
  explicit ContentView(std::optional<Section> initial = std::nullopt, QWidget* parent = nullptr);

  Section selection() const { return selection_; }
  // Shows another screen (the tab strip and the sidebar follow).
  void setSelection(Section section);

  // The screen shown now and its identity: raw value, a hyphen, and the English flag. A screen
  // is built anew exactly when its identity changes, so its own state starts afresh.
  QWidget* screen() const { return screen_; }
  QString screenIdentity() const { return identity_; }
  static QString identityFor(Section section, bool english);

  MenuGauche* sidebar() const { return sidebar_; }
  // The tab strip, or null when the shown screen's group holds fewer than two screens.
  Onglets* tabStrip() const { return tabs_; }

  // Whether the first-launch pages have been seen (they are laid over the window while not).
  bool accueilVu() const { return accueilVu_; }
  QWidget* firstLaunch() const { return overlay_; }
  // The pages' completion: stores that they were seen and fades them out.
  void finishFirstLaunch();
  // The message shown while the journal cannot be written (hidden otherwise).
  QLabel* journalWarning() const { return journalWarning_; }
  // What F5 presses on the shown screen ("Analyser à nouveau", "Actualiser", "Relire" or
  // "Vérifier"), and the field Ctrl+F goes to; null where the screen has none.
  QAbstractButton* refreshButton() const;
  QLineEdit* searchField() const;

 Q_SIGNALS:
  void selectionChanged(Section section);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void syncTabs();
  void syncScreen();
  void rebuildSidebar();
  void languageChanged();
  void prefsChanged();
  void showFirstLaunch(int fadeMs);
  void syncJournalWarning();
  bool keysGoToScreen() const;
  void refreshScreen();
  void focusSearch();

  Section selection_;
  bool accueilVu_ = false;
  QString identity_;
  QWidget* row_ = nullptr;
  MenuGauche* sidebar_ = nullptr;
  QWidget* detail_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  Onglets* tabs_ = nullptr;
  QWidget* screen_ = nullptr;
  QPointer<QWidget> fading_;  // the previous screen's picture, fading out over the new one
  QPointer<QWidget> overlay_;
  QLabel* journalWarning_ = nullptr;
};

// Shows the main window (creating it when it was closed) and returns it.
QWidget* showMainWindow();
