// Flatpak's pending updates of the user's and the system's installations.
#include "Updates/FlatpakReader.h"

#include <QFileInfo>
#include <algorithm>

#include "Updates/Run.h"

namespace {
// Flatpak prints column titles only on a terminal; a line that names the columns is skipped.
bool isHeading(const QStringList& cols) {
  return !cols.isEmpty() && (cols.first() == QLatin1String("Application ID") || cols.first() == QLatin1String("Application"));
}
}  // namespace

namespace FlatpakReader {

QString installationFlag(bool user) { return user ? QStringLiteral("--user") : QStringLiteral("--system"); }

// For example "org.gimp.GIMP" passes, while "--system" and "firefox" are refused. Callers put the
// id on a command line and into a file path, so this test must come first.
bool isFlatpakId(const QString& id) {
  // An application id: dotted names of letters, digits, "_" and "-"; never an option.
  if (id.isEmpty() || id.startsWith(u'-') || id.startsWith(u'.') || id.endsWith(u'.') || id.size() > 255) return false;
  // Plain ASCII ranges are compared on purpose: QChar's own letter test would also admit accented
  // and non-Latin letters, as well as slashes' neighbours in no case.
  for (const QChar c : id) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'_' || c == u'-';
    if (!ok) return false;
  }
  return id.contains(u'.');
}

// Expects tab-separated id, name, version and branch. Reading past the last column gives an empty
// string, so a short line still yields an application with blank fields.
QList<FlatpakApp> parseFlatpakList(const QString& output) {
  QList<FlatpakApp> out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = raw.split(u'\t');
    if (isHeading(cols) || !isFlatpakId(cols.value(0).trimmed())) continue;
    out << FlatpakApp{cols.value(0).trimmed(), cols.value(1).trimmed(), cols.value(2).trimmed(), cols.value(3).trimmed()};
  }
  return out;
}

// The columns here are id, version and branch, without a name: "org.gimp.GIMP", "2.10.38",
// "stable" leaves the name empty, and flatpakUpdates takes it from the installed list.
QList<FlatpakApp> parseFlatpakUpdates(const QString& output) {
  QList<FlatpakApp> out;
  for (const QString& raw : output.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = raw.split(u'\t');
    if (isHeading(cols) || !isFlatpakId(cols.value(0).trimmed())) continue;
    out << FlatpakApp{cols.value(0).trimmed(), QString(), cols.value(1).trimmed(), cols.value(2).trimmed()};
  }
  return out;
}

// Runs up to two commands for each installation, one after the other, each with the full timeout,
// so a call can block for four times that long. Without a Flatpak program the result comes back
// untouched.
FlatpakResult flatpakUpdates(const std::optional<QString>& flatpak, const QString& userEntries,
                             const QString& systemEntries, double timeout) {
  FlatpakResult result;
  if (!flatpak) return result;
  for (const bool user : {true, false}) {
    const std::optional<Run::Output> listed = Run::commandStatus(
        *flatpak, {QStringLiteral("list"), QStringLiteral("--app"), installationFlag(user),
                   QStringLiteral("--columns=application,name,version,branch")},
        timeout);
    // A failed listing skips this installation only; the loop still reads the other one.
    if (!listed || listed->status != 0) continue;
    const QList<FlatpakApp> installed = parseFlatpakList(listed->output);
    if (installed.isEmpty()) continue;
    // Counted before the updates are asked for: with 10 applications and no network, found grows
    // by 10 and answered by 0.
    result.found += int(installed.size());
    const std::optional<Run::Output> pending = Run::commandStatus(
        *flatpak, {QStringLiteral("remote-ls"), QStringLiteral("--updates"), QStringLiteral("--app"), installationFlag(user),
                   QStringLiteral("--columns=application,version,branch")},
        timeout);
    // Without an answer (no network) nothing of this installation was checked.
    if (!pending || pending->status != 0) continue;
    result.answered += int(installed.size());
    for (const FlatpakApp& u : parseFlatpakUpdates(pending->output)) {
      const auto it = std::find_if(installed.begin(), installed.end(), [&](const FlatpakApp& a) { return a.id == u.id; });
      // An update whose id is not in the installed list gives no row.
      if (it == installed.end()) continue;
      AppUpdate row;
      row.name = it->name.isEmpty() ? u.id : it->name;
      const QString entry = (user ? userEntries : systemEntries) + u'/' + u.id + QStringLiteral(".desktop");
      // Without a desktop entry the path stays unset, and the row is then recognised by its id
      // alone.
      if (QFileInfo::exists(entry)) row.path = entry;
      // An application may publish no version; its branch, such as "stable", is shown instead.
      row.installed = it->version.isEmpty() ? it->branch : it->version;
      row.available = u.version.isEmpty() ? u.branch : u.version;
      // The kind remembers which installation the row came from; upgradeFlatpak turns it back into
      // the matching option.
      row.source = AppUpdate::Source{user ? AppUpdate::Source::flatpakUser : AppUpdate::Source::flatpakSystem, u.id};
      result.rows << row;
    }
  }
  return result;
}

}  // namespace FlatpakReader
