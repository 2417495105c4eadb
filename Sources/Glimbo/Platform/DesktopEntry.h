#pragma once
// A desktop entry (".desktop" file) read the way the desktops read it, the one reader of them all:
// the file's first group must be "[Desktop Entry]" and only its keys count (lines before it and
// other groups are ignored), a file that repeats a group or a key within a group is no entry,
// comments, blank lines and CR line ends are tolerated, and values come with their escapes undone. And the one reading of an
// Exec value's command line.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

class DesktopEntry {
 public:
  // An entry is a few kilobytes even with every translation; anything larger is not read.
  static constexpr qint64 maxBytes = 1024 * 1024;

  // Nothing when the file cannot be read (see readOutsideFile) or is not a desktop entry.
  static std::optional<DesktopEntry> read(const QString& file);
  static std::optional<DesktopEntry> parse(const QByteArray& text);

  bool contains(const QString& key) const { return raw_.contains(key); }
  // A string value with "\s", "\n", "\t", "\r" and "\\" undone; empty when the key is absent.
  QString value(const QString& key) const;
  // A boolean value: only "true" is true.
  bool isTrue(const QString& key) const { return raw_.value(key) == QLatin1String("true"); }
  // A list value split at ";" ("\;" is a semicolon inside an element), empty elements dropped.
  QStringList list(const QString& key) const;
  // The value for the locale ("fr_FR.UTF-8@euro"): Key[fr_FR@euro], Key[fr_FR], Key[fr@euro],
  // Key[fr], then Key, the first that the entry holds.
  QString localized(const QString& key, const QString& locale) const;
  // Whether a desktop whose names (XDG_CURRENT_DESKTOP's) are given shows the entry: its
  // OnlyShowIn, when it has one, names one of them, and its NotShowIn none.
  bool shownIn(const QStringList& desktops) const;
  // The keys of the group, in file order.
  const QStringList& keys() const { return order_; }

 private:
  QHash<QString, QString> raw_;  // values as written (escapes kept)
  QStringList order_;
};

// An Exec value (its string escapes undone, as value() gives it) split into arguments: separated
// by spaces, tabs or newlines; a double-quoted stretch is one argument whatever it holds, and
// inside it a backslash escapes only the double quote, the backtick, the dollar sign and itself
// (outside, any character; a single quote is a plain character); "%%" is a percent sign, the
// field codes ("%f", "%U" and the others) are dropped, and an argument that was nothing but field
// codes with them. An unclosed quote runs to the end.
QStringList execArguments(const QString& exec);
// The program an Exec value starts, as written: its first argument, past "env" with its options
// and settings; "" when there is none.
QString execProgram(const QString& exec);
// The file a program of an entry (its Exec's, its TryExec) is: a full path as written when a file
// is there, a bare name as found in `pathFolders` (PATH's folders when none are given); "" when
// there is none, and for a relative path ("bin/tool"), which names no certain place.
QString programFile(const QString& program, const QStringList& pathFolders = {});
// The file an Exec value starts: programFile(execProgram(exec), pathFolders).
QString execProgramFile(const QString& exec, const QStringList& pathFolders = {});

}  // namespace Platform
