// The system's own updates: its update tool's list, and the places where updates are installed.
#include "Core/Background.h"
#include "Updates/CommandRunner.h"
#include "Updates/UpdatesModel.h"
#include "Core/Demo.h"

#include "Platform/Applications.h"
#include "Platform/Platform.h"

namespace {
// Spaces and tabs, not line breaks.
bool isBlank(QChar c) {
  return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != QChar(0x85) &&
         c != QChar(0x2028) && c != QChar(0x2029);
}

QString trimmedBlanks(QStringView s) {
  qsizetype a = 0, b = s.size();
  while (a < b && isBlank(s[a])) ++a;
  while (b > a && isBlank(s[b - 1])) --b;
  return s.mid(a, b - a).toString();
}

// The first non-empty part before a comma, trimmed.
QString firstPart(QStringView s) {
  for (const QStringView part : s.tokenize(u',', Qt::SkipEmptyParts)) return trimmedBlanks(part);
  return QString();
}
}  // namespace

QList<SystemUpdate> UpdatesModel::parseSoftwareUpdate(const QString& output) {
  QList<SystemUpdate> out;
  for (const QStringView raw : QStringView(output).tokenize(u'\n', Qt::SkipEmptyParts)) {
    const QString line = trimmedBlanks(raw);
    if (!line.startsWith(QLatin1String("Title:"))) continue;
    const QString title = firstPart(QStringView(line).mid(6));
    const qsizetype at = line.indexOf(QLatin1String("Version:"));
    const QString version = at < 0 ? QString() : firstPart(QStringView(line).mid(at + 8));
    if (version.isEmpty() || title.contains(version)) out << SystemUpdate{title};
    else out << SystemUpdate{title + u' ' + version};
  }
  return out;
}

void UpdatesModel::scanSystem() {
  if (Demo::active || systemScanning_) return;
  systemScanning_ = true;
  Q_EMIT changed();
  if (env_.systemCheck) {
    // This platform reads its updates itself (its package manager's service or cache).
    Background::run(&Run::pool(), this, [check = env_.systemCheck, timeout = env_.systemTimeout] {
                    return check(timeout);
                  },
                  [this](SystemCheck c) {
                    systemUnavailable_ = !c.available;
                    if (c.updates) {
                      system_ = *c.updates;
                      systemError_ = false;
                    } else {
                      systemError_ = c.available;
                    }
                    lastSystemCheck_ = QDateTime::currentDateTime();
                    systemChecked_ = true;
                    systemScanning_ = false;
                    Q_EMIT changed();
                  });
    return;
  }
  Background::run(
      &Run::pool(), this,
      [tool = env_.softwareUpdate, timeout = env_.systemTimeout] {
        return Run::commandStatus(tool, {QStringLiteral("-l")}, timeout, {}, false);
      },
      [this](std::optional<Run::Output> r) {
        if (r && r->status == 0) {
          system_ = parseSoftwareUpdate(r->output);
          systemError_ = false;
        } else {
          // A missing tool, a failed start, the time limit and a failure status are one failure.
          systemError_ = true;
        }
        lastSystemCheck_ = QDateTime::currentDateTime();
        systemChecked_ = true;
        systemScanning_ = false;
        Q_EMIT changed();
      });
}

// Both places are the software center here: its updates page.
void UpdatesModel::openSystemUpdate() { Platform::openSoftwareUpdates(); }

void UpdatesModel::openAppStoreUpdates() { Platform::openSoftwareUpdates(); }
