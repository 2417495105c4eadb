// Slow-shutdown reports: how many the last 30 days hold, and who the newest ones name.
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "Startup/StallReader.h"

namespace {
constexpr qint64 kWindowSeconds = 2'592'000;  // 30 days
// Decoding is the costly step (StartupEnv::system starts a program for each report), so only the
// newest reports get it: 20 recent ones give reports 20 and decoded 8.
constexpr qsizetype kMaxDecoded = 8;
constexpr qsizetype kMaxCulprits = 5;

const QStringList& ignoredNames() {
  static const QStringList names = {QStringLiteral("spindump"), QStringLiteral("kernel_task"), QStringLiteral("launchd"),
                                    QStringLiteral("logd"), QStringLiteral("WindowServer")};
  return names;
}

// Matched against the start of the path. The closing slash keeps a prefix to its own folder:
// "/Library/Apple/" does not catch "/Library/Application Support/".
const QStringList& ignoredPrefixes() {
  static const QStringList prefixes = {QStringLiteral("/System/"), QStringLiteral("/usr/"), QStringLiteral("/sbin/"),
                                       QStringLiteral("/bin/"), QStringLiteral("/Library/Apple/"),
                                       QStringLiteral("/private/var/")};
  return prefixes;
}

QString trimSpacesAndTabs(QStringView s) {
  qsizetype a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
  return s.mid(a, b - a).toString();
}

// The program a process stands for: a helper's name in parentheses, else its application, else itself.
QString culpritName(const QString& process, const QString& path) {
  // Taken from the first opening to the last closing parenthesis, so nested ones stay: "a (b (c))"
  // gives "b (c)". The result is empty for "()", which the caller drops.
  const qsizetype open = process.indexOf(u'(');
  const qsizetype close = process.lastIndexOf(u')');
  if (open >= 0 && close > open) return process.mid(open + 1, close - open - 1);
  // The first ".app/" belongs to the outermost bundle:
  // "/Applications/Foo.app/Contents/Bar.app/Contents/MacOS/Bar" gives "Foo", not "Bar".
  const qsizetype app = path.indexOf(QLatin1String(".app/"));
  if (app >= 0) {
    const QString before = path.left(app);
    return before.mid(before.lastIndexOf(u'/') + 1);
  }
  return process;
}
}  // namespace

namespace StallReader {

// Pairs a "Process:" line with the first "Path:" line after it, holding the name in pending
// meanwhile; a new "Process:" line replaces one still unpaired. The result is a set, so a program
// named ten times in a report counts once for it in readStalls.
QSet<QString> culpritsIn(const QString& report) {
  QSet<QString> names;
  std::optional<QString> pending;
  for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1String("Process:"))) {
      QString name = trimSpacesAndTabs(QStringView(line).mid(8));
      if (const qsizetype cut = name.indexOf(QLatin1String(" [")); cut >= 0) name.truncate(cut);
      pending = name;
    } else if (pending && line.startsWith(QLatin1String("Path:"))) {
      const QString path = trimSpacesAndTabs(QStringView(line).mid(5));
      const QString process = *pending;
      // Cleared before the filters, so a skipped process cannot be paired with a later "Path:"
      // line.
      pending.reset();
      if (process.isEmpty() || ignoredNames().contains(process)) continue;
      if (std::any_of(ignoredPrefixes().cbegin(), ignoredPrefixes().cend(), [&](const QString& p) { return path.startsWith(p); }))
        continue;
      // An empty name ("()") names nothing the user could act on.
      if (const QString name = culpritName(process, path); !name.isEmpty()) names.insert(name);
    }
  }
  return names;
}

QList<ShutdownCulprit> rankCulprits(const QHash<QString, qint64>& counts) {
  QList<std::pair<QString, qint64>> pairs;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) pairs.push_back({it.key(), it.value()});
  // A hash has no fixed order; the tie by name makes the list, and which names survive the cut at
  // kMaxCulprits, the same for the same counts.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  QList<ShutdownCulprit> out;
  for (qsizetype i = 0; i < pairs.size() && i < kMaxCulprits; ++i)
    out << ShutdownCulprit{pairs[i].first, pairs[i].first, pairs[i].second, false};
  return out;
}

Stalls readStalls(const StartupEnv& env) {
  const QDateTime cutoff = env.now().addSecs(-kWindowSeconds);
  QList<std::pair<QString, QDateTime>> reports;
  const QDir dir(env.reportsFolder);
  if (!env.reportsFolder.isEmpty() && dir.exists()) {
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
      if (fi.suffix() != QLatin1String("shutdownStall")) continue;
      const QDateTime modified = fi.lastModified();
      if (modified.isValid() && modified > cutoff) reports.push_back({fi.filePath(), modified});
    }
  }
  // Newest first, so that the loop below decodes the latest reports; the stable sort leaves equal
  // times in the listing's name order.
  std::stable_sort(reports.begin(), reports.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  Stalls out;
  out.reports = reports.size();
  out.decoded = std::min<qint64>(kMaxDecoded, out.reports);
  QHash<QString, qint64> counts;
  for (qsizetype i = 0; i < out.decoded; ++i) {
    // With no decoder set, the reports are still counted and the culprits come out empty.
    const std::optional<QString> text = env.decode ? env.decode(reports[i].first) : std::nullopt;
    if (!text) continue;  // still counted as decoded: it was handed to the decoder
    for (const QString& name : culpritsIn(*text)) ++counts[name];
  }
  out.culprits = rankCulprits(counts);
  return out;
}

}  // namespace StallReader
