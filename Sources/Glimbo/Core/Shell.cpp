#include "Core/Shell.h"

#include "Core/I18n.h"
#include "Platform/Platform.h"

namespace Shell {

QString run(const QString& program, const QStringList& args) {
  const Platform::RunResult r = Platform::run(program, args);
  // Invalid UTF-8 turns into replacement characters; nothing is trimmed.
  return r.started ? QString::fromUtf8(r.out) : QString();
}

namespace {
// A failure the runner did not explain (or no runner at all) still says it failed.
ScriptResult told(const Platform::ScriptResult& r) {
  if (r.error && r.error->isEmpty()) return {r.result, L("Erreur")};
  return {r.result, r.error};
}
}  // namespace

ScriptResult appleScript(const QString& source) { return told(Platform::appleScript(source)); }

ScriptResult appleScript(const QString& source, const QString& runner) { return told(Platform::appleScript(source, runner)); }

}  // namespace Shell
