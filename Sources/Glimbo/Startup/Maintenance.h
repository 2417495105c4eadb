#pragma once
// The maintenance tasks and their runner: the ticked tasks that need the administrator run
// behind one administrator prompt, the others as the user, and the space they free is counted.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct MaintenanceTask {
  QString id;
  QString title;        // French, shown through the text lookup
  QString explanation;  // same
  QStringList command;  // a fixed program (absolute) and its arguments
  bool admin = false;   // runs as the administrator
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
    struct Outcome {
      QString output;  // the tasks' status lines
      enum class Prompt { ran, cancelled, refused } prompt = Prompt::ran;
    };
    // Runs the administrator helper with these arguments (the helper, then task names) behind
    // the administrator prompt.
    std::function<Outcome(const QStringList& args)> runAdmin;
    // Runs one command as the user: its exit status, -1 when it could not run.
    std::function<int(const QStringList& command)> runUser;
    std::function<qint64()> freeSpace;
    std::function<void(qint64)> addFreed;
    QString helper;  // the administrator helper, absolute
    // pkexec and the helper where the system-wide install puts it.
    static Env system();
    // Through this pkexec and this helper, run only while `trusted` accepts it (by default, while
    // root alone can change it).
    static Env with(const QString& pkexec, const QString& helper);
    static Env with(const QString& pkexec, const QString& helper, std::function<bool(const QString&)> trusted);
  };

  // What this machine has, for choosing the tasks.
  struct Machine {
    std::function<bool(const QString& program)> has;  // an executable file at this path
    bool canElevate = false;                          // an administrator prompt and a trusted helper
    bool resolverRuns = false;                        // the system's DNS resolver service runs
    bool trimmable = false;                           // a disk accepts discards
    static Machine here();
  };

  static Maintenance& shared();
  explicit Maintenance(Env env, QList<MaintenanceTask> tasks = defaultTasks(), QObject* parent = nullptr);

  // The tasks this machine can run, with their default ticks.
  static QList<MaintenanceTask> defaultTasks();
  static QList<MaintenanceTask> tasksFor(const Machine& machine);
  // The administrator helper's arguments for the ticked tasks that need it: the helper, then
  // their names; nothing when none does.
  static std::optional<QStringList> adminArguments(const QList<MaintenanceTask>& tasks, const QString& helper);
  // The ids of the chosen tasks that did not report success in the run's output.
  static QStringList failedTasks(const QList<MaintenanceTask>& chosen, const QString& output);
  // The outcome of a run: what the phase becomes (idle after a dismissed prompt).
  static Phase outcome(const QList<MaintenanceTask>& chosen, const Env::Outcome& result, qint64 freed);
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
