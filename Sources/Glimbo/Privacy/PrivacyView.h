#pragma once
// The privacy screen: the browsers whose temporary files, cookies and history can go to the Trash,
// the applications holding a privacy permission, and the browser extensions to review.
#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include "Activity/ChromiumBrowser.h"
#include "Core/Sections.h"
#include "Kit/KitPageBody.h"
#include "Kit/Sheet.h"
#include "Privacy/PrivacyRecords.h"

class ActivityModel;
class PrivacyModel;

class QVBoxLayout;

class PrivacyView : public QWidget {
  Q_OBJECT
 public:
  PrivacyView(PrivacyModel& model, ActivityModel& activity, Section s = Section::privacy, QWidget* parent = nullptr);

  // ---- What the screen derives from the model ----
  // The bytes the selected browsers would free (a browser that needs access never counts).
  static qint64 selectedTotal(const PrivacyModel& model);
  // The browsers with something the screen cleans still on disk, or that need access.
  static QList<BrowserData> shownBrowsers(const PrivacyModel& model);
  // The confirmation's message.
  static QString cleanMessage(bool wipeCookies);
  // The sentence that names the services no application holds; empty when every one is held.
  static QString unheldSentence(const QList<PrivacyGrant>& grants);
  // The permission services this desktop has, in the screen's order.
  static QStringList serviceKeys();

  // ---- Review of the browser extensions ----
  struct ExtGroup {
    QString nom;
    QList<BrowserExtension> liste;
    bool broad() const;
  };
  // Extensions grouped by name, those that can read every site first, then by lower-cased name.
  static QList<ExtGroup> groups(const QList<BrowserExtension>& extensions);
  // The groups listed: every one, or the first six that can read every site.
  static QList<ExtGroup> shownGroups(const QList<ExtGroup>& groups, bool showAll);
  static QString summary(const QList<ExtGroup>& groups);
  // A group's browsers (and profile count when it is installed more than once per browser).
  static QString detail(const ExtGroup& group);

  // A readable name from an application identifier ("x.y.photo_editor-setapp" reads "Photo Editor").
  static QString lisible(const QString& identifier);
  // Opens the browser on its own extensions page; false when nothing could be started.
  static bool openExtensions(const ChromiumBrowser& browser);
  // Whether the browser's extensions page can be opened here.
  static bool canOpenExtensions(const ChromiumBrowser& browser);

  // ---- Per-view state, for tests ----
  bool showOptions() const { return showOptions_; }
  void setShowOptions(bool on);
  bool showAllExt() const { return showAllExt_; }
  void setShowAllExt(bool on);
  const QSet<QString>& openServices() const { return openServices_; }
  void toggleService(const QString& key);
  // Shows the confirmation (what the clean button does).
  void askClean();
  // The open confirmation sheet, or null.
  Sheet* confirmation() const { return confirmation_; }
  QWidget* page() const { return body_.widget(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void rebuild();
  void modelChanged();
  QWidget* readingLine();
  QWidget* browsersCard();
  QWidget* browserRow(const BrowserData& b, bool open);
  void addResultNote(class Card* card);
  QWidget* optionsBox();
  QWidget* toggle(const QString& title, const QString& explanation, bool on, std::function<void(bool)> set, QWidget* parent);
  QWidget* accessCard();
  // `alignCounts`: another row has a "Modifier" button, so a row without one keeps its room.
  QWidget* serviceRow(const QString& key, const QList<PrivacyGrant>& grants, bool alignCounts);
  QWidget* reviewCard();

  PrivacyModel& model_;
  ActivityModel& activity_;
  Section s_;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  QSet<QString> running_;
  QList<BrowserExtension> shownExtensions_;
  bool confirmClean_ = false;
  bool showOptions_ = false;
  bool showAllExt_ = false;
  QSet<QString> openServices_;
  QPointer<Sheet> confirmation_;
};
