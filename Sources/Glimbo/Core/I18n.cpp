/*
 * Turns the French texts written in the code into what the screen shows, and checks that the
 * tables doing so are complete. A lookup passes through the platform wording, then the English
 * table, and only then are values put into its placeholders, so both tables are keyed on unfilled
 * text. The audit scans the sources for those same keys and compares them with both tables.
 * LangState holds the user's choice, resolves it to a single flag and publishes it in `english`,
 * which lookups on other threads read.
 */
#include "Core/I18n.h"

#include "Core/I18nWording.h"
#include "Core/Prefs.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>


namespace I18n {

// The order matters: the English table is searched with the platform form, not the original
// French, so a reworded text needs an English row under its new form. A text found in neither
// table comes back unchanged, in French.
QString shown(const QString& french) {
  QString text = french;
  if (platformWording.load(std::memory_order_relaxed)) {
    const auto& words = wording();
    const auto it = words.constFind(french);
    if (it != words.constEnd()) text = it.value();
  }
  if (showsEnglish()) {
    const auto& table = en();
    const auto it = table.constFind(text);
    if (it != table.constEnd()) text = it.value();
  }
  return text;
}

// The thread's own override wins over the shared flag, so inBoth can write a text in both
// languages while other threads keep theirs.
bool showsEnglish() { return detail::forced.value_or(english.load(std::memory_order_relaxed)); }

QString detail::lookup(const char* french) { return shown(QString::fromUtf8(french)); }

// Inserted values are never scanned again, so a value containing "%@" stays as it is. Positional
// placeholders do not advance the sequential counter: "%2$@, %@" with a and b gives "b, a". A
// placeholder without a matching value is kept literally.
QString fill(const QString& text, const QStringList& values) {
  if (values.isEmpty()) return text;
  QString out;
  out.reserve(text.size() + 16 * values.size());
  qsizetype next = 0;  // next value for a sequential "%@"
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == u'%' && i + 1 < n) {
      if (text.at(i + 1) == u'@') {
        if (next < values.size()) {
          out += values.at(next++);
          ++i;
          continue;
        }
      } else if (text.at(i + 1).isDigit()) {
        qsizetype j = i + 1;
        while (j < n && text.at(j).isDigit()) ++j;
        if (j + 1 < n && text.at(j) == u'$' && text.at(j + 1) == u'@') {
          bool ok = false;
          const int pos = text.mid(i + 1, j - i - 1).toInt(&ok);
          if (ok && pos >= 1 && pos <= values.size()) {
            out += values.at(pos - 1);
            // Leaves i on the "@"; the loop's own step then moves past it.
            i = j + 1;
            continue;
          }
        }
      }
    }
    out += c;
  }
  return out;
}

// A repeated position counts once because it takes one value: "%1$@ %1$@ %@" gives 2.
int placeholders(const QString& text) {
  int count = int(text.count(QStringLiteral("%@")));
  for (int i = 1; i <= 9; ++i)
    if (text.contains(QStringLiteral("%%1$@").arg(i))) ++count;
  return count;
}

bool resolve(Lang choice, const QStringList& preferred) {
  switch (choice) {
    case Lang::fr: return false;
    case Lang::en: return true;
    case Lang::system: break;
  }
  // Only the first preferred language decides: "fr-CA" gives French, while "en-US" followed by
  // "fr-FR" gives English. An empty list gives French.
  const QString first = preferred.isEmpty() ? QStringLiteral("fr") : preferred.first().toLower();
  return !first.startsWith(QStringLiteral("fr"));
}

bool resolve(Lang choice) { return resolve(choice, QLocale::system().uiLanguages()); }

QString sourcesDir() { return QStringLiteral(GLIMBO_SOURCES_DIR); }

SourceKeys keysInSources(const QString& dir) {
  SourceKeys result;
  static const QStringList exts = {"cpp", "h", "hpp", "cc", "mm"};
  // A call of L or K with a text literal, whose name is not the end of a longer one.
  static const QRegularExpression re(QStringLiteral(R"re((?<![A-Za-z0-9_])[LK]\("((?:[^"\\]|\\.)*)")re"));
  QStringList files;
  QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo fi(path);
    if (!exts.contains(fi.suffix())) continue;
    // The English table itself is not a source of texts.
    if (fi.absolutePath().endsWith(QStringLiteral("/Translations"))) continue;
    files << path;
  }
  // Leaves `found` false, so a wrong folder is told apart from sources that hold no text.
  if (files.isEmpty()) return result;
  result.found = true;
  for (const QString& path : files) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString content = QString::fromUtf8(f.readAll());
    auto m = re.globalMatch(content);
    while (m.hasNext()) {
      QString key = m.next().captured(1);
      // Keys are compared with strings at run time, so escaped quotes and line breaks must become
      // the real characters. Other escapes stay as written, which lets the audit spot "\(".
      key.replace(QStringLiteral("\\\""), QStringLiteral("\""));
      key.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
      result.keys.insert(key);
    }
  }
  return result;
}

static bool hasDash(const QString& s) { return s.contains(QChar(0x2013)) || s.contains(QChar(0x2014)); }

static void sortAudit(AuditResult& r) {
  const auto byCodePoints = [](const QString& a, const QString& b) {
    return std::lexicographical_compare(a.toUcs4().cbegin(), a.toUcs4().cend(), b.toUcs4().cbegin(), b.toUcs4().cend());
  };
  std::sort(r.missing.begin(), r.missing.end(), byCodePoints);
  std::sort(r.problems.begin(), r.problems.end(), byCodePoints);
}

AuditResult audit(const QString& dir, const QHash<QString, QString>& table) {
  AuditResult r;
  const SourceKeys sk = keysInSources(dir);
  r.found = sk.found;
  r.total = int(sk.keys.size());
  const QString interp = QStringLiteral("\\(");
  for (const QString& k : sk.keys) {
    if (k.contains(interp))
      r.problems << QStringLiteral("variable dans une clé : ") + k;
    else if (!table.contains(k))
      r.missing << k;
  }
  // Every row is checked, even one whose key no source uses; such a row is not itself reported.
  for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
    if (placeholders(it.key()) != placeholders(it.value()))
      r.problems << QStringLiteral("nombre de %@ différent : ") + it.key();
    if (hasDash(it.key()) || hasDash(it.value())) r.problems << QStringLiteral("tiret long : ") + it.key();
  }
  sortAudit(r);
  return r;
}

WordingAudit auditAll(const QString& dir, const QHash<QString, QString>& table, const QHash<QString, QString>& wording) {
  WordingAudit w;
  w.texts = audit(dir, table);
  w.rows = int(wording.size());
  AuditResult& r = w.texts;
  // Each row replaces a text of the sources by a form that needs its own English row and
  // must take the same values.
  const QSet<QString> sources = r.found ? keysInSources(dir).keys : QSet<QString>();
  for (auto it = wording.constBegin(); it != wording.constEnd(); ++it) {
    // Skipped when no sources were found, otherwise every row would be reported as absent.
    if (r.found && !sources.contains(it.key()))
      r.problems << QStringLiteral("formulation pour un texte absent des sources : ") + it.key();
    if (it.value() == it.key()) r.problems << QStringLiteral("formulation identique au texte : ") + it.key();
    if (placeholders(it.key()) != placeholders(it.value()))
      r.problems << QStringLiteral("nombre de %@ différent dans la formulation : ") + it.key();
    if (hasDash(it.value())) r.problems << QStringLiteral("tiret long dans la formulation : ") + it.key();
    // Two rows may share one form, so it is listed as missing only once.
    if (!table.contains(it.value()) && !r.missing.contains(it.value())) r.missing << it.value();
  }
  // Sorted again, since the wording rows were appended after audit() had sorted its own findings.
  sortAudit(r);
  return w;
}

WordingAudit auditAll(const QString& dir) { return auditAll(dir, en(), wording()); }

// Unlike the overload taking a table, this one also includes the findings of the wording table.
AuditResult audit(const QString& dir) { return auditAll(dir).texts; }

// The summary is always the last line, in the same form whether the wording table is counted
// (on a line of its own just before it) or not.
static int printLines(const AuditResult& r, const QString& dir, QTextStream& out, const QString& beforeSummary) {
  if (!r.found) out << "Sources introuvables : " << dir << "\n";
  for (const QString& m : r.missing) out << "MANQUE  " << m << "\n";
  for (const QString& p : r.problems) out << "PROBLÈME " << p << "\n";
  if (!beforeSummary.isEmpty()) out << beforeSummary << "\n";
  out << r.total << " textes, " << r.missing.size() << " sans traduction, " << r.problems.size() << " problèmes\n";
  out.flush();
  // Zero only when sources were found and nothing is missing or wrong, so a mistyped folder fails
  // too.
  return (r.found && r.missing.isEmpty() && r.problems.isEmpty()) ? 0 : 1;
}

int printAudit(const AuditResult& r, const QString& dir, QTextStream& out) { return printLines(r, dir, out, {}); }

int printAudit(const WordingAudit& w, const QString& dir, QTextStream& out) {
  return printLines(w.texts, dir, out, QStringLiteral("%1 formulations pour Linux").arg(w.rows));
}

}  // namespace I18n

QString Lk(const QString& french, const QStringList& values) {
  return I18n::fill(I18n::shown(french), values);
}

QString appLanguageRaw(AppLanguage l) {
  switch (l) {
    case AppLanguage::fr: return QStringLiteral("fr");
    case AppLanguage::en: return QStringLiteral("en");
    case AppLanguage::system: break;
  }
  return QStringLiteral("system");
}

// An absent or unknown setting means following the system.
static AppLanguage languageFromRaw(const QString& raw) {
  if (raw == QLatin1String("fr")) return AppLanguage::fr;
  if (raw == QLatin1String("en")) return AppLanguage::en;
  return AppLanguage::system;
}

LangState& LangState::shared() {
  static LangState* s = new LangState;
  return *s;
}

LangState::LangState() {
  choice_ = languageFromRaw(QSettings().value(Prefs::Key::language).toString());
  apply();
}

// choiceChanged goes out before the language is applied: a directly connected slot sees the new
// choice but still the old `english`.
void LangState::setChoice(AppLanguage c) {
  choice_ = c;
  Q_EMIT choiceChanged();
  QSettings().setValue(Prefs::Key::language, appLanguageRaw(c));
  apply();
}

void LangState::apply() {
  const bool en = I18n::resolve(choice_);
  // Set before the signal, so slots that look texts up again already get the new language. The
  // signal is sent only when the result differs: going from system to French on a French system
  // sends none.
  I18n::english = en;
  if (en != english_) {
    english_ = en;
    Q_EMIT englishChanged(en);
  }
}
