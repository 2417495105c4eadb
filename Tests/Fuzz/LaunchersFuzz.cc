// The wrapper-script scan of the desktop entries' programs: a menu entry runs a script, and
// whatever the script says, only existing files it names outside the shared tool folders become
// the entry's programs. Input: the script ("@ROOT@" stands for the private folder, so that a seed
// can name the program a wrapper starts there).
#include "FuzzSupport.hh"
#include "Platform/Processes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString apps = fuzz::folder(QStringLiteral("launchers/applications"));
  const QString bin = fuzz::folder(QStringLiteral("launchers/bin"));
  const QString script = bin + QStringLiteral("/outil");
  const QString program = fuzz::root() + QStringLiteral("/launchers/opt/outil/outil-bin");
  static const bool made = [&] {
    fuzz::write(program, "\x7f" "ELF");
    fuzz::write(apps + QStringLiteral("/outil.desktop"), "[Desktop Entry]\nType=Application\nName=Outil\nExec=outil %U\n");
    return true;
  }();
  (void)made;
  QByteArray text = fuzz::bytes(data, size);
  text.replace("@ROOT@", QFile::encodeName(fuzz::root()));
  fuzz::write(script, text);
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const Platform::Launchers launchers = Platform::Launchers::read({apps}, bin);
  if (!launchers.ofExecutable(script, {}).has_value()) std::abort();  // the entry's own program
  // Shared tools are never an application's, whatever a script names.
  for (const char* tool : {"/bin/sh", "/usr/bin/env"})
    if (launchers.ofExecutable(QString::fromLatin1(tool), {}).has_value()) std::abort();
  (void)launchers.ofExecutable(program, {});
  (void)launchers.ofExecutable(QStringLiteral("/usr/bin/python3"), {QStringLiteral("python3"), script});
  return 0;
}
