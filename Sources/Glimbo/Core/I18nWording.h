#pragma once
// Platform wording: texts that name the other system's things take this platform's words.
#include <QHash>
#include <QString>
#include <QTextStream>
#include <atomic>

#include "Core/I18n.h"

namespace I18n {
// True while texts take this platform's words where the wording table has them: set on Linux,
// where texts that name the other system (its name, its file manager, its store) would be
// false. Written on the main thread (and by tests), read by every lookup.
#if defined(Q_OS_LINUX)
inline std::atomic<bool> platformWording{true};
#else
inline std::atomic<bool> platformWording{false};
#endif

// The wording table, French text as the code writes it to its French form on Linux; built once.
const QHash<QString, QString>& wording();

// The text shown for a French text: its platform form where it has one, then that form's
// English row while English is shown. Placeholders are left unfilled.
QString shown(const QString& french);

// The translation audit with the wording table: every key is a text of the sources, every
// form has its English row and takes the same values. `rows` counts the table's rows.
struct WordingAudit {
  AuditResult texts;
  int rows = 0;
};
WordingAudit auditAll(const QString& dir = sourcesDir());
WordingAudit auditAll(const QString& dir, const QHash<QString, QString>& table, const QHash<QString, QString>& wording);

// The lines the translation report prints, the wording rows counted on the line before its
// summary, and its exit status.
int printAudit(const WordingAudit& result, const QString& dir, QTextStream& out);
}  // namespace I18n
