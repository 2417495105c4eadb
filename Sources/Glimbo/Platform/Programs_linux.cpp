#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "Core/I18n.h"
#include "Platform/Platform.h"

namespace Platform {

bool startDetached(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  return p.startDetached();
}

RunResult run(const QString& program, const QStringList& args, int timeoutMs) {
  RunResult r;
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  // Standard error goes nowhere, so a child that writes a lot of it can never fill a pipe and
  // block; standard input is empty, so a child that reads it never waits for us.
  p.setStandardErrorFile(QProcess::nullDevice());
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(-1)) return r;
  r.started = true;
  if (!p.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs) && p.state() != QProcess::NotRunning) {
    r.timedOut = true;
    p.terminate();
    // A child that ignores the polite request is ours to end: nothing may outlive its deadline.
    if (!p.waitForFinished(2000)) {
      p.kill();
      p.waitForFinished(-1);
    }
  }
  r.out = p.readAllStandardOutput();
  if (!r.timedOut && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
  return r;
}

ScriptResult appleScript(const QString& source) {
  return appleScript(source, QStringLiteral("/usr/bin/osascript"));
}

ScriptResult appleScript(const QString& source, const QString& runner) {
  ScriptResult r;
  const QFileInfo fi(runner);
  if (!fi.isFile() || !fi.isExecutable()) {
    // No script runner on this system: callers must take their failure path.
    r.error = L("Erreur");
    return r;
  }
  // One "-e" per line: the runner joins them back into the script, and nothing of the source
  // ever passes through a shell.
  QStringList args;
  const QStringList lines = source.split(u'\n');
  for (const QString& line : lines) args << QStringLiteral("-e") << line;
  QProcess p;
  p.setProgram(runner);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(-1)) {
    r.error = L("Erreur");
    return r;
  }
  // Both channels are drained while waiting, so neither can fill up and block the runner.
  p.waitForFinished(-1);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    // The runner prefixes its message with the failing range ("12:20: "); the message and its
    // error number are what callers look at.
    static const QRegularExpression range(QStringLiteral("^\\d+:\\d+:\\s*"));
    QString message = err;
    message.remove(range);
    r.error = message.isEmpty() ? L("Erreur") : message;
    return r;
  }
  // The result is printed on one line (a list as its items joined with ", ").
  QString text = out;
  if (text.endsWith(u'\n')) text.chop(1);
  r.result = text;
  return r;
}

}  // namespace Platform
