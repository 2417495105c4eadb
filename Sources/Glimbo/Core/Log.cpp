/*
 * Defines the logging categories, each under a `glimbo.` name that filter rules can match.
 */
#include "Core/Log.h"

Q_LOGGING_CATEGORY(lcApp, "glimbo.app")
Q_LOGGING_CATEGORY(lcFiles, "glimbo.files")
Q_LOGGING_CATEGORY(lcFolders, "glimbo.folders")
Q_LOGGING_CATEGORY(lcHealth, "glimbo.health")
Q_LOGGING_CATEGORY(lcRunner, "glimbo.runner")
Q_LOGGING_CATEGORY(lcTrash, "glimbo.trash")
