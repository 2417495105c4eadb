#include "Updates/Run.h"

#include <QThreadPool>
#include <algorithm>

#include "Platform/Platform.h"

namespace Run {

QThreadPool& pool() {
  // Not Background's shared pool: a run may last many minutes (see Run.h). Never released: a run
  // may still be under way when the program ends.
  static QThreadPool* p = [] {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(6);
    return pool;
  }();
  return *p;
}

std::optional<Output> commandStatus(const QString& path, const QStringList& arguments, double timeout,
                                    const QHash<QString, QString>& env, bool mergeErrors) {
  // Only a path is run here, never a name looked up on the search path.
  if (!path.contains(u'/')) return std::nullopt;
  Platform::RunOptions options;
  options.timeoutMs = int(std::clamp(timeout, 0.0, 86'400.0) * 1000);
  options.env = env;
  options.errors = mergeErrors ? Platform::RunOptions::Errors::merge : Platform::RunOptions::Errors::discard;
  const Platform::RunResult r = Platform::run(path, arguments, options);
  if (!r.started || r.timedOut) return std::nullopt;
  return Output{QString::fromUtf8(r.out), r.signal != 0 ? r.signal : r.exitCode};
}

}  // namespace Run
