#pragma once
// One logging category per part that meets the system, so that a failure can be followed with
// QT_LOGGING_RULES (e.g. "glimbo.files.debug=true") without drowning in the others. A failure is
// logged once, where the platform layer meets it, with the system's reason; views stay quiet.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)      // the desktop's services (open at login)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)    // removals, put-backs, writes and reads of files
Q_DECLARE_LOGGING_CATEGORY(lcFolders)  // the user's folders as the environment names them
Q_DECLARE_LOGGING_CATEGORY(lcHealth)   // the optimisation's actions
Q_DECLARE_LOGGING_CATEGORY(lcJournal)  // the removal journal's file
Q_DECLARE_LOGGING_CATEGORY(lcRunner)   // programs run
Q_DECLARE_LOGGING_CATEGORY(lcTrash)    // moves to the Trash and its folders
