// The user's "user-dirs.dirs", which names the folders an uninstall may never take: every folder
// read is absolute and clean, never the home, listed once; and no application folder of the home
// is one of them, holds one or lies inside one.
#include "FuzzSupport.hh"
#include "Platform/Applications.h"
#include "Platform/Folders.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString home = fuzz::root() + QStringLiteral("/home");
  const QString config = fuzz::folder(QStringLiteral("home/.config"));
  fuzz::write(config + QStringLiteral("/user-dirs.dirs"), fuzz::bytes(data, size));
  const QStringList folders = Platform::xdgUserFolders(home, config);
  for (qsizetype i = 0; i < folders.size(); ++i) {
    const QString& f = folders.at(i);
    if (!f.startsWith(u'/') || QDir::cleanPath(f) != f || f == home || folders.indexOf(f) != i) std::abort();
  }
  static const bool made = [&] {
    fuzz::write(home + QStringLiteral("/Applications/Outil/bin/outil"), "#!/bin/sh\n");
    fuzz::write(home + QStringLiteral("/opt/suite/outil/run"), "#!/bin/sh\n");
    return true;
  }();
  (void)made;
  for (const QString& program : {home + QStringLiteral("/Applications/Outil/bin/outil"), home + QStringLiteral("/opt/suite/outil/run")}) {
    const QString own = Platform::ownFolder(program, home, folders);
    if (own.isEmpty()) continue;
    if (!program.startsWith(own + u'/')) std::abort();
    for (const QString& f : folders)
      if (f == own || f.startsWith(own + u'/') || own.startsWith(f + u'/')) std::abort();
  }
  return 0;
}
