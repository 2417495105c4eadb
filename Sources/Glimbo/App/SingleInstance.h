#pragma once
// One program per user: the first launch listens on a local socket in the runtime folder; a later
// one finds it there, asks it to bring its window (or its tray panel) forward, and ends.
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // What a later launch asks of the first.
  enum class Ask { window, panel };

  explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the first (it answers later launches from now on), or runs alone
  // (no name, or another launch holds the lock and nobody answers); false when another one
  // answered and was asked to show what `ask` names.
  bool claim(Ask ask = Ask::window);
  // Asks a running program, if one answers, to show what `ask` names; never listens itself.
  bool askRunning(Ask ask) const;
  // The socket's path, in a folder private to the user (the user's, mode 0700, not a link):
  // XDG_RUNTIME_DIR, else "glimbo-<uid>" in the temporary folder, else "glimbo" in the cache
  // folder (either made when missing). Empty when none is: the program then runs alone.
  static QString defaultName();

 Q_SIGNALS:
  // A later launch asked for the window.
  void activationRequested();
  // A later launch asked for the tray panel ("glimbo --panel", which a desktop shortcut can run).
  void panelRequested();

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};
