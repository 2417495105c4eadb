#pragma once
// Short system programs and AppleScript, run to completion on the calling thread.
#include <QString>
#include <QStringList>
#include <optional>

namespace Shell {
// Runs the program with the arguments (never through a shell) and gives what it wrote to its
// standard output, decoded as UTF-8. A program that cannot start gives the empty text; its exit
// status and standard error are not read.
QString run(const QString& program, const QStringList& args);

struct ScriptResult {
  std::optional<QString> result;  // the script's result text, on success
  std::optional<QString> error;   // the error text, on failure
};
// Runs AppleScript source. Where no script runner exists, or the script fails to compile or
// run, `error` holds a text (never an empty success).
ScriptResult appleScript(const QString& source);
// The same through the given script runner (osascript's command line).
ScriptResult appleScript(const QString& source, const QString& runner);
}  // namespace Shell
