/*
 * Turns the text of a `top` sample into process rows and folds those rows into one group per
 * application or system process name. Parsing reads each row from both ends and takes unreadable
 * figures as zero instead of failing the sample. Grouping then resolves each process to its
 * executable and bundle through the caller's callbacks and adds its figures to the matching group.
 * A separate decoder splits a process's raw argument area into strings. Nothing is kept here
 * between calls.
 */
#include "Activity/ProcessGroups.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Platform.h"

namespace ProcessGroups {
namespace {
// A decimal number as the tool writes it; non-finite values count as unreadable.
std::optional<double> number(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A decimal signed 32-bit integer: an optional sign, then digits only.
std::optional<qint32> integer(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  qint64 v = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c.unicode() - u'0');
    // Stopping here keeps a long run of digits from overflowing `v`. One above the 32-bit maximum
    // is let through because the sign is not applied yet: -2147483648 is valid, while +2147483648
    // is refused by the range check after the loop.
    if (v > qint64(std::numeric_limits<qint32>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) return std::nullopt;
  return qint32(v);
}

qint64 truncated(double v) {
  // Beyond the 64-bit range the figure is meaningless: read as nothing.
  if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return 0;
  return qint64(std::trunc(v));
}
}  // namespace

// Everything before the header line is skipped, and a text without a header gives no rows.
QList<ProcSample> parseTop(const QString& text) {
  QList<ProcSample> rows;
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  qsizetype i = 0;
  while (i < lines.size() && !lines[i].startsWith(QLatin1String("PID"))) ++i;
  if (i == lines.size()) return rows;
  for (++i; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.startsWith(QLatin1String("PID"))) continue;
    const QList<QStringView> f = QStringView(line).split(u' ', Qt::SkipEmptyParts);
    const qsizetype n = f.size();
    // The shortest valid row has five fields: process number, a one-word command, processor,
    // memory and power.
    if (n < 5) continue;
    const auto pid = integer(f[0]);
    if (!pid) continue;
    ProcSample s;
    s.pid = *pid;
    // The last three fields are counted from the end because the command may contain spaces. In
    // "412 Web Content 12.5 300M 4.0", n is 6, so fields 1 and 2 form the command "Web Content".
    s.power = number(f[n - 1]).value_or(0);
    s.mem = parseMem(f[n - 2].toString());
    s.cpu = number(f[n - 3]).value_or(0);
    QStringList words;
    for (qsizetype k = 1; k <= n - 4; ++k) words << f[k].toString();
    s.command = words.join(u' ');
    rows << s;
  }
  return rows;
}

qint64 parseMem(const QString& text) {
  qsizetype b = 0, e = text.size();
  auto sign = [](QChar c) { return c == u'+' || c == u'-'; };
  while (b < e && sign(text[b])) ++b;
  while (e > b && sign(text[e - 1])) --e;
  const QStringView t = QStringView(text).mid(b, e - b);
  if (t.isEmpty()) return 0;
  // Zero means that no unit was found, and the whole text is then read as bytes. "1.5M" gives
  // 1,572,864; "12M+" loses its sign first and gives 12,582,912.
  double factor = 0;
  switch (t.back().unicode()) {
    case u'K': factor = 1024.0; break;
    case u'M': factor = 1048576.0; break;
    case u'G': factor = 1073741824.0; break;
    case u'B': factor = 1.0; break;
    default: break;
  }
  if (factor > 0) return truncated(number(t.chopped(1)).value_or(0) * factor);
  return truncated(number(t).value_or(0));
}

std::optional<QString> appBundle(const QString& path) {
  QString bundle;
  // The first match is the outermost bundle: "/Applications/A.app/Contents/B.app/x" gives
  // "/Applications/A.app", so nested helpers count with their application.
  const qsizetype inner = path.indexOf(QLatin1String(".app/"));
  if (inner >= 0) bundle = path.left(inner) + QStringLiteral(".app");
  else if (path.endsWith(QLatin1String(".app"))) bundle = path;
  else return std::nullopt;
  // Bundles under these folders are reported as none, so `group` files their processes under the
  // process name when this default lookup is used.
  for (const char* system : {"/System/Library/", "/Library/Apple/", "/usr/"})
    if (bundle.startsWith(QLatin1String(system))) return std::nullopt;
  return bundle;
}

bool isRendererPath(const QString& executable) { return executable.contains(QLatin1String("Helper (Renderer)")); }

QList<ProcessGroup> group(const QList<ProcSample>& samples, const PathOf& path, const NameOf& name,
                          const BundleOf& bundle, const RendererOf& renderer, const ProcessBundleOf& processBundle) {
  QHash<QString, ProcessGroup> table;
  QStringList order;  // first appearance, so results do not depend on hashing
  for (const ProcSample& s : samples) {
    const std::optional<QString> exe = path ? path(s.pid) : std::nullopt;
    std::optional<QString> b;
    // The most specific lookup supplied wins: by process, then by executable, then the path rule
    // of `appBundle`. Without an executable path no lookup is made and the row goes to a system
    // group.
    if (exe) b = processBundle ? processBundle(s.pid, *exe) : bundle ? bundle(*exe) : appBundle(*exe);
    ProcessGroup* g = nullptr;
    if (b) {
      auto it = table.find(*b);
      if (it == table.end()) {
        ProcessGroup fresh;
        fresh.name = name ? name(*b) : *b;
        fresh.bundlePath = *b;
        it = table.insert(*b, fresh);
        order << *b;
      }
      g = &it.value();
      if (renderer ? renderer(s.pid, *exe) : isRendererPath(*exe)) g->renderers += 1;
    } else {
      QString n = s.command;
      if (exe) {
        // Without a slash the index is -1 and the whole path is taken. A path ending in a slash
        // leaves an empty name, and the command from the row is kept.
        const qsizetype slash = exe->lastIndexOf(u'/');
        const QString last = exe->mid(slash + 1);
        if (!last.isEmpty()) n = last;
      }
      // Bundle keys start with "/", so this prefix keeps a system process apart from an app.
      const QString key = QStringLiteral("sys:") + n;
      auto it = table.find(key);
      if (it == table.end()) {
        ProcessGroup fresh;
        fresh.name = n;
        it = table.insert(key, fresh);
        order << key;
      }
      // The pointer is used for this row only, since a later insertion into the hash may move its
      // values.
      g = &it.value();
    }
    g->cpu += s.cpu;
    // A garbled row can claim any size; the sum stays the largest figure rather than wrapping.
    if (__builtin_add_overflow(g->mem, s.mem, &g->mem)) g->mem = std::numeric_limits<qint64>::max();
    g->power += s.power;
    g->count += 1;
    g->pids << s.pid;
  }
  QList<ProcessGroup> out;
  out.reserve(order.size());
  for (const QString& k : order) out << table.value(k);
  return out;
}

QStringList parseArgumentArea(const QByteArray& area) {
  if (area.size() <= 4) return {};
  qint32 argc = 0;
  // Copied instead of read through a cast pointer, as the buffer need not be aligned for an
  // integer.
  std::memcpy(&argc, area.constData(), sizeof argc);
  const qsizetype size = area.size();
  qsizetype i = 4;
  while (i < size && area[i] != '\0') ++i;  // the executable path
  while (i < size && area[i] == '\0') ++i;  // its padding
  if (i >= size) return {};
  QStringList args;
  // The declared count ends the list before anything that follows the arguments, and the size
  // check stops a count that is too large. A zero or negative count gives an empty list.
  while (args.size() < argc && i < size) {
    const qsizetype end = area.indexOf('\0', i);
    if (end < 0) break;  // not terminated before the end: not returned
    args << QString::fromUtf8(area.constData() + i, end - i);
    i = end + 1;
  }
  return args;
}

QStringList arguments(qint32 pid) {
  if (pid <= 0) return {};
  return Platform::processArguments(pid);
}

}  // namespace ProcessGroups
