#include "Core/Shell.h"

#include "Platform/Platform.h"

namespace Shell {

QString run(const QString& program, const QStringList& args) {
  const Platform::RunResult r = Platform::run(program, args);
  // Invalid UTF-8 turns into replacement characters; nothing is trimmed.
  return r.started ? QString::fromUtf8(r.out) : QString();
}

ScriptResult appleScript(const QString& source) {
  const Platform::ScriptResult r = Platform::appleScript(source);
  return {r.result, r.error};
}

}  // namespace Shell
