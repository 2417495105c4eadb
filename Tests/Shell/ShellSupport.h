#pragma once
// Shared helpers of the window tests: the interface language, and deferred deletions.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "Core/I18n.h"

// Sets the interface language for one test and puts French back afterwards.
class LanguageScope {
 public:
  explicit LanguageScope(AppLanguage lang = AppLanguage::fr) { LangState::shared().setChoice(lang); }
  ~LanguageScope() { LangState::shared().setChoice(AppLanguage::fr); }
};

// Runs the deletions that widgets asked for while handling a click.
inline void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}
