#pragma once
// Homebrew: where its executable is, and its outdated casks. Any thread.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Updates/UpdatesModel.h"

namespace BrewReader {
// Homebrew's executable: the first candidate that is an executable file.
std::optional<QString> brew();
std::optional<QString> brew(const QStringList& candidates);
// Homebrew's outdated casks (blocks while brew runs, at most `timeout` seconds).
QList<AppUpdate> brewUpdates(const std::optional<QString>& brew, double timeout = 90);
QList<AppUpdate> parseBrew(const QByteArray& json);
// Whether a text has the form of a cask token, the only form passed to brew.
bool isCaskToken(const QString& token);
// The environment every run of brew gets.
QHash<QString, QString> environment();
}  // namespace BrewReader
