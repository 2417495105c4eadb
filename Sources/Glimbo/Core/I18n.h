#pragma once
// Text lookup: every user-facing text is French at its place of use and goes through L().
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <atomic>
#include <concepts>
#include <optional>
#include <utility>
#include <type_traits>

namespace I18n {
// True while texts are shown in English (written on the main thread, read anywhere).
inline std::atomic<bool> english{false};

// Whether texts are shown in English on this thread: `english`, unless inBoth is writing a text
// in one language here.
bool showsEnglish();
namespace detail {
inline thread_local std::optional<bool> forced;  // set by inBoth only
}
// Calls `make` once with French texts and once with English ones, on this thread only (others
// keep the language on show); gives the French result, then the English one.
template <typename F>
std::pair<QString, QString> inBoth(F&& make) {
  const std::optional<bool> before = detail::forced;
  detail::forced = false;
  QString fr = make();
  detail::forced = true;
  QString en = make();
  detail::forced = before;
  return {std::move(fr), std::move(en)};
}

// The English table, French text to English text; built once on first use.
const QHash<QString, QString>& en();

// Fills "%@" and "%N$@" placeholders with the values, in one left-to-right pass.
QString fill(const QString& text, const QStringList& values);
// Number of placeholders: each "%@", plus one per distinct positional number 1 to 9.
int placeholders(const QString& text);

enum class Lang { system, fr, en };
// Whether the choice shows English; `preferred` is the system's preferred languages.
bool resolve(Lang choice, const QStringList& preferred);
bool resolve(Lang choice);

// The source folder baked in at build time.
QString sourcesDir();

struct SourceKeys {
  QSet<QString> keys;
  bool found = false;
};
SourceKeys keysInSources(const QString& dir = sourcesDir());

struct AuditResult {
  QStringList missing;
  QStringList problems;
  int total = 0;
  bool found = false;
};
AuditResult audit(const QString& dir = sourcesDir());
AuditResult audit(const QString& dir, const QHash<QString, QString>& table);

// The lines the translation report prints, and its exit status.
int printAudit(const AuditResult& result, const QString& dir, QTextStream& out);

namespace detail {
inline QString arg(const QString& v) { return v; }
inline QString arg(const char* v) { return QString::fromUtf8(v); }
inline QString arg(QStringView v) { return v.toString(); }
template <std::integral T>
QString arg(T v) {
  if constexpr (std::is_same_v<T, bool>) return v ? QStringLiteral("true") : QStringLiteral("false");
  else return QString::number(v);
}
template <std::floating_point T>
QString arg(T v) { return QString::number(v); }
QString lookup(const char* french);
}  // namespace detail
}  // namespace I18n

// Looks the French text up (English when active) and fills its placeholders.
template <typename... Args>
QString L(const char* french, Args&&... values) {
  QString text = I18n::detail::lookup(french);
  if constexpr (sizeof...(Args) == 0) return text;
  else return I18n::fill(text, QStringList{I18n::detail::arg(std::forward<Args>(values))...});
}

// Marks a French text kept in a table and looked up later with Lk(); returns it unchanged.
inline QString K(const char* french) { return QString::fromUtf8(french); }

// Looks up a French text held at run time (for texts marked with K).
QString Lk(const QString& french, const QStringList& values = {});

using AppLanguage = I18n::Lang;
QString appLanguageRaw(AppLanguage l);

// The user's language choice; changes publish `englishChanged`.
class LangState : public QObject {
  Q_OBJECT
 public:
  static LangState& shared();
  AppLanguage choice() const { return choice_; }
  void setChoice(AppLanguage c);
  bool english() const { return english_; }
  void apply();

 Q_SIGNALS:
  void choiceChanged();
  void englishChanged(bool english);

 private:
  LangState();
  AppLanguage choice_ = AppLanguage::system;
  bool english_ = false;
};
