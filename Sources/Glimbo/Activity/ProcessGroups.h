#pragma once
// Process rows of a `top` sample and their folding into applications and system processes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One process row of a sample.
struct ProcSample {
  qint32 pid = 0;
  QString command;  // as `top` prints it; may hold single spaces
  double cpu = 0;   // percent of one core (may exceed 100)
  qint64 mem = 0;   // bytes
  double power = 0; // energy impact
  bool operator==(const ProcSample&) const = default;
};

// One application (its helpers counted with it) or one system process name.
struct ProcessGroup {
  QString name;                       // display name, or the process name of a system group
  std::optional<QString> bundlePath;  // absent for a system group
  double cpu = 0;
  qint64 mem = 0;
  double power = 0;
  int count = 0;
  int renderers = 0;  // page renderer processes, application groups only
  QList<qint32> pids;  // in row order
  bool operator==(const ProcessGroup&) const = default;
};

namespace ProcessGroups {
// The rows of one sample's text; lines that do not parse are skipped.
QList<ProcSample> parseTop(const QString& text);
// A memory figure ("123K", "1.5M", "2G", "512B", "7", "12M+") in bytes; 0 when unreadable.
qint64 parseMem(const QString& text);
// The outermost application bundle an executable path lies in; none for the system's own.
std::optional<QString> appBundle(const QString& path);

using PathOf = std::function<std::optional<QString>(qint32 pid)>;
using NameOf = std::function<QString(const QString& bundle)>;
// The application an executable belongs to (its install folder); `appBundle` by default.
using BundleOf = std::function<std::optional<QString>(const QString& executable)>;
// The same from the process itself too (an application may be told by more than its executable).
using ProcessBundleOf = std::function<std::optional<QString>(qint32 pid, const QString& executable)>;
// Whether a process renders web pages; by default its executable path names a renderer helper.
using RendererOf = std::function<bool(qint32 pid, const QString& executable)>;

bool isRendererPath(const QString& executable);

// Folds the rows into groups, in no particular order (callers sort).
QList<ProcessGroup> group(const QList<ProcSample>& samples, const PathOf& path, const NameOf& name,
                          const BundleOf& bundle = {}, const RendererOf& renderer = {},
                          const ProcessBundleOf& processBundle = {});

// A process's arguments (the program name first); empty on any failure.
QStringList arguments(qint32 pid);
// The kernel's argument area of a process (argument count, executable path, arguments, each
// zero-terminated) decoded into its arguments; empty when the area is malformed.
QStringList parseArgumentArea(const QByteArray& area);
}  // namespace ProcessGroups
