#include "Platform/Log.h"

// Information and up by default; the details of ordinary refusals only when asked for with
// QT_LOGGING_RULES="glimbo.*.debug=true".

Q_LOGGING_CATEGORY(lcApp, "glimbo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "glimbo.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFolders, "glimbo.folders", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHealth, "glimbo.health", QtInfoMsg)
Q_LOGGING_CATEGORY(lcJournal, "glimbo.journal", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRunner, "glimbo.runner", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTrash, "glimbo.trash", QtInfoMsg)
