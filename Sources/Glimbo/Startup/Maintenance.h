#pragma once
// The maintenance tasks and their runner: the ticked tasks run behind one administrator prompt,
// and the space they free is counted.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct MaintenanceTask {
  QString id;
  QString title;        // French, shown through the text lookup
  QString explanation;  // same
  QString command;      // a fixed shell command (several separated by "; ")
  bool selected = false;
  bool operator==(const MaintenanceTask&) const = default;
};

class Maintenance : public QObject {
  Q_OBJECT
 public:
  struct Phase {
    enum Kind { done, failed, idle, running } kind = idle;
    QString message;  // already in the interface language (done and failed)
    bool operator==(const Phase&) const = default;
  };

  // How a run reaches the system; tests give fixed answers.
  struct Env {
    struct ScriptOutcome {
      QString output;
      std::optional<QString> error;
    };
    std::function<ScriptOutcome(const QString& script)> runScript;
    std::function<qint64()> freeSpace;
    std::function<void(qint64)> addFreed;
    static Env system();
  };

  static Maintenance& shared();
  explicit Maintenance(Env env, QObject* parent = nullptr);

  static QList<MaintenanceTask> defaultTasks();
  // The administrator script for the ticked tasks, or nothing when none is ticked.
  static std::optional<QString> script(const QList<MaintenanceTask>& tasks);
  // The shell text inside the script: each ticked task followed by the line that reports its status.
  static QString shellText(const QList<MaintenanceTask>& tasks);
  // The ids of the chosen tasks that did not report success in the script's output.
  static QStringList failedTasks(const QList<MaintenanceTask>& chosen, const QString& output);
  // The outcome of a run: what the phase becomes (idle after a cancelled password prompt).
  static Phase outcome(const QList<MaintenanceTask>& chosen, const Env::ScriptOutcome& result, qint64 freed);
  // Available bytes of the startup volume; 0 when unknown.
  static qint64 freeSpace();

  const Phase& phase() const { return phase_; }
  const QList<MaintenanceTask>& tasks() const { return tasks_; }
  bool anySelected() const;
  void setSelected(const QString& id, bool selected);
  void setPhase(const Phase& phase);
  // Starts a run with the ticked tasks; the outcome arrives later in the phase.
  void run();

 Q_SIGNALS:
  void changed();

 private:
  Env env_;
  Phase phase_;
  QList<MaintenanceTask> tasks_;
};
