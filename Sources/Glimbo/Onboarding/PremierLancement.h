#pragma once
// The first-launch pages laid over the main window: the animated intro, the promise page and the
// full-disk-access page (only where the system has that permission). Pages only move forward; leaving them calls `fini` once.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class FDAWatcher;
class IntroVue;

// The layout of the two pages after the intro: wordmark, object picture, title, text, buttons.
class PageAccueil : public QWidget {
  Q_OBJECT
 public:
  PageAccueil(const QString& objet, const QString& titre, const QString& texte, const QString& bouton,
              std::function<void()> action, const std::optional<QString>& second = std::nullopt,
              std::function<void()> action2 = {}, QWidget* parent = nullptr);
};

class PremierLancement : public QWidget {
  Q_OBJECT
 public:
  // `accessPage`: whether the access page is shown; by default, where the system has such a permission.
  explicit PremierLancement(std::function<void()> fini, FDAWatcher* fda = nullptr, QWidget* parent = nullptr,
                            std::optional<bool> accessPage = std::nullopt);

  int page() const { return page_; }
  QWidget* current() const { return current_; }
  // The intro is done (its wait ended, a tap, "Passer"): on to the promise page, but only from
  // the intro itself; a late call once the user has moved on changes nothing.
  void introFinished();
  // "Suivant" on the promise page; where there is no access page, its button leaves the pages.
  void next();
  // Leaves the pages (both buttons of the access page); `fini` runs once whatever the clicks.
  void leave();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void setPage(int page, int fadeMs);
  void showPage(int fadeMs);
  QWidget* build();
  std::function<void()> fini_;
  FDAWatcher* fda_;
  int page_ = 0;
  bool granted_ = false;
  bool accessPage_ = false;
  bool left_ = false;
  bool started_ = false;
  QPointer<QWidget> current_;
};
