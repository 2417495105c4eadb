// The program started where there is no display (a terminal, an ssh session, a container): the
// runs that show no window answer as under a display; the launch that needs one says why it ends.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Finished {
  int status = -1;
  QString out, err;
};

// `platform`: the platform the session names for Qt's programs (none when empty).
Finished withoutDisplay(const QStringList& args, const QString& locale, const QString& platform = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_MESSAGES", "LANG"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("LC_ALL"), locale);
  if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  // A runtime folder of its own: no running program answers.
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(GLIMBO_BINARY), args);
  const bool ended = p.waitForFinished(110'000);
  if (!ended) p.kill(), p.waitForFinished();
  Finished r{-1, QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  if (ended && p.exitStatus() == QProcess::NormalExit) r.status = p.exitCode();
  return r;
}

}  // namespace

TEST(WithoutDisplay, TheAuditAnswersAndTheWindowSaysWhyNot) {
  const Finished audit = withoutDisplay({QStringLiteral("--missing-translations")}, QStringLiteral("fr_FR.UTF-8"));
  EXPECT_EQ(audit.status, 0) << audit.err.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\n)[1-9][0-9]* textes, 0 sans traduction, 0 problèmes\n$")).match(audit.out).hasMatch())
      << audit.out.toStdString();

  struct Case {
    const char* what;
    QStringList args;
    QString locale, platform, line;
  };
  const QString french = QStringLiteral("Glimbo a besoin d'une session graphique pour ouvrir sa fenêtre.\n");
  const Case cases[] = {
      {"the window, in French", {}, QStringLiteral("fr_FR.UTF-8"), {}, french},
      {"the panel, nothing running, in English", {QStringLiteral("--panel")}, QStringLiteral("C"), {},
       QStringLiteral("Glimbo needs a graphical session to open its window.\n")},
      // The session names X11 (or Wayland) for every Qt program, and there is no display.
      {"the window, X11 named", {}, QStringLiteral("fr_FR.UTF-8"), QStringLiteral("xcb"), french},
      {"the window, Wayland then X11 named", {}, QStringLiteral("fr_FR.UTF-8"), QStringLiteral("wayland;xcb"), french},
      // An unknown argument opens the window as a plain launch does.
      {"--help, X11 named", {QStringLiteral("--help")}, QStringLiteral("fr_FR.UTF-8"), QStringLiteral("xcb"), french},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished r = withoutDisplay(c.args, c.locale, c.platform);
    EXPECT_EQ(r.status, 69);  // not Qt's abort (a signal, or 134 through a shell)
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, QString());
  }

  // X11 named: the runs that show no window still answer.
  const Finished named = withoutDisplay({QStringLiteral("--missing-translations")}, QStringLiteral("fr_FR.UTF-8"), QStringLiteral("xcb"));
  EXPECT_EQ(named.status, 0) << named.err.toStdString();
}
