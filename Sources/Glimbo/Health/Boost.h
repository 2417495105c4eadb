#pragma once
// The one-click optimisation engine: it analyses the machine through every scanner, proposes a
// checklist of gains, carries the ticked lines out as announced steps through the other models'
// own operations, measures before and after, and can undo what it moved or make it permanent.
//
// Everything here lives on the main thread; file work runs on the thread pool and comes back
// before it touches a model. Every change of the published state below emits `changed()`.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "Activity/SystemMonitor.h"
#include "Core/Disk.h"
#include "Files/FilesModel.h"
#include "Health/Mesure.h"
#include "Health/Navigateur.h"
#include "Startup/StartupModel.h"

class Cleaner;
class FullScan;
class Journal;
class QWidget;

// What the engine drives and how it waits and asks; `system()` is this machine and the store's
// models, tests give models built over fixture folders and fakes.
struct BoostEnv {
  Cleaner* cleaner = nullptr;
  FilesModel* files = nullptr;
  StartupModel* startup = nullptr;
  SystemMonitor* monitor = nullptr;
  Journal* journal = nullptr;
  // Starts every scanner (the store's full scan).
  std::function<void()> fullScan;
  // The clock: calls `then` after `ms` milliseconds on the thread of `context`.
  std::function<void(QObject* context, int ms, std::function<void()> then)> after;
  // Browsers: how they are found and quit.
  NavigateurEnv browsers;
  // Where virtual machines are looked for.
  QString home;
  QString dataFolder;
  // Smallest browser cache and virtual machine worth a line.
  qint64 seuilNavigateur = Navigateur::seuil;
  qint64 seuilMachine = 1'000'000'000;
  // Free space and capacity of the volume that holds the home folder.
  std::function<std::optional<Platform::VolumeFacts>()> homeVolume;
  // Asks before emptying the Trash, over the window of `hote`: its item count and the bytes of
  // every listed item; `answer` gets true when the Trash may be emptied.
  std::function<void(QWidget* hote, int count, qint64 bytes, std::function<void(bool)> answer)> confirmTrash;
  // Asks before restarting, then restarts (explaining a refusal itself, over the window of `hote`).
  std::function<void(QWidget* hote, std::function<void(bool)> answer)> confirmRestart;
  std::function<void(QWidget* hote)> restart;
  // Asks an application to quit, without waiting.
  std::function<void(const AppUsage&)> quitApp;
  // The end-of-run sound.
  std::function<void()> sound;
  // Opens what a link line points to.
  std::function<void(const QString& path)> reveal;
  std::function<void()> showLargeFiles;
  std::function<void()> openAccessSettings;  // none where no settings page grants the access
  // False: the first score before any optimisation is not kept in the settings (a made-up
  // machine's score would stand for this one's).
  bool keepsFirstScore = true;

  // The live engine's models, handed over by the application.
  struct Models {
    Cleaner* cleaner = nullptr;
    FilesModel* files = nullptr;
    StartupModel* startup = nullptr;
    FullScan* fullScan = nullptr;
  };
  static BoostEnv system(const Models& models);
  // The two questions as the kit's sheets over the window of `hote`; without a window to ask in,
  // the answer is no.
  static void askTrash(QWidget* hote, int count, qint64 bytes, std::function<void(bool)> answer);
  static void askRestart(QWidget* hote, std::function<void(bool)> answer);
};

class Boost : public QObject {
  Q_OBJECT
 public:
  // The stage, which drives what the optimisation screen shows.
  enum class Etape { analyse, pret, travail, fini };

  // What a checklist line acts on. The first four carry a value.
  struct App { AppUsage app; };                 // quit that application
  struct Nav { Navigateur navigateur; };        // quit that browser and empty its cache
  struct Fichiers { QList<BigFile> fichiers; }; // move those files to the Trash
  struct Machine { QString url; };              // link: reveal the folder
  enum class Simple { inutiles, doublons, dev, ia, corbeille, panne, acces, regarder };
  using Genre = std::variant<App, Nav, Fichiers, Machine, Simple>;

  // One checklist line.
  struct Ligne {
    QString id;      // "inutiles", "doublons", … or "app-…", "nav-…", "vm-…"
    QString titre;   // translated
    QString valeur;  // a size or a verb, translated
    qint64 octets = 0;  // bytes the line frees (0 for lines whose gain is not counted)
    bool oui = false;   // ticked: the run carries out ticked lines only
    Genre genre;
    // How what the line removes goes: one part per way (for good, or to the Trash where it can be
    // put back), named in the cleaning categories' words, with its bytes.
    struct Part {
      bool definitif = false;
      QString texte;  // translated
      qint64 octets = 0;
      bool operator==(const Part&) const = default;
    };
    QList<Part> parts;
    // The plain kind of the line, or none for the four kinds that carry a value.
    std::optional<Simple> simple() const;
  };

  // A machine found by the analysis: its folder or image, and its allocated bytes.
  using MachineTrouvee = std::pair<QString, qint64>;

  explicit Boost(BoostEnv env, QObject* parent = nullptr);
  // Replaced before the first analysis (the demonstration's machine answers without asking).
  const BoostEnv& env() const { return env_; }
  void setEnv(BoostEnv env) { env_ = std::move(env); }
  ~Boost() override;

  // ---- Published state ----
  Etape etape() const { return etape_; }
  // The checklist of the last analysis, in its fixed order; the screen ticks lines with setOui.
  const QList<Ligne>& lignes() const { return lignes_; }
  // The step a run is carrying out now, and the steps already done, oldest first.
  const QString& geste() const { return geste_; }
  const QStringList& faits() const { return faits_; }
  // The measures just before and at the end of the last run.
  const std::optional<Mesure>& avant() const { return avant_; }
  const std::optional<Mesure>& apres() const { return apres_; }
  // Bytes freed for good by the last run, and bytes it left in the Trash.
  qint64 libere() const { return libere_; }
  qint64 enCorbeille() const { return enCorbeille_; }
  // The last run moved items to the Trash or switched agents off, so it can be undone.
  bool annulable() const { return annulable_; }
  // An analysis, a run, an undo or a make-permanent is going on: the screen disables its
  // "new analysis", undo and make-permanent buttons meanwhile, and the engine refuses them.
  bool occupe() const { return occupe_; }
  // The last run left the cleaning out because the cleaner was still scanning.
  bool nettoyageSaute() const { return nettoyageSaute_; }
  // The sum of the ticked lines' bytes: the announced gain.
  qint64 total() const;
  // What the last undo brought back and what it could not; kept until the next run.
  struct Retour {
    int remis = 0;          // items back in their places
    int restes = 0;         // items the run moved that could not come back (place taken, copy gone)
    qint64 definitif = 0;   // bytes the run removed for good: no undo brings them back
    bool operator==(const Retour&) const = default;
  };
  const std::optional<Retour>& retour() const { return retour_; }

  // The files model whose duplicates the engine moves (the review names them).
  const FilesModel* fichiers() const { return env_.files; }

  // ---- Private lists, readable for the screen and tests ----
  const QList<Navigateur>& navigateurs() const { return navigateurs_; }
  const QList<MachineTrouvee>& machinesTrouvees() const { return machines_; }
  QList<Moved> deplaces() const;
  const QList<BackgroundAgent>& coupes() const { return coupes_; }
  bool lance() const { return lance_; }
  void setLance() { lance_ = true; }

  // ---- Edits by the screen and the screenshot modes ----
  void setOui(const QString& ligneId, bool oui);
  void setEtape(Etape e);
  void setMesures(const std::optional<Mesure>& avant, const std::optional<Mesure>& apres);
  void setResultats(qint64 libere, qint64 enCorbeille, bool annulable);
  void setEtapes(const QStringList& faits, const QString& geste);

  // ---- Operations (main thread) ----
  // Starts an analysis; false (nothing done) while the engine is busy.
  bool analyser();
  // Builds the checklist from the models' current state, the browsers and the machines.
  void construire();
  // Takes a measure now.
  Mesure mesure() const;
  // Opens what a link line points to; other lines do nothing.
  void ouvrir(const Ligne& ligne) const;
  // Asks over the window of `hote` before emptying the Trash when its line is ticked, then gives
  // `then` the answer (true at once when the line is not ticked); a refusal unticks the line.
  void confirmerCorbeille(QWidget* hote, std::function<void(bool)> then);
  // Asks about the Trash (outside the demonstration and screenshot modes), then carries the ticked
  // lines out. False when busy, or when nothing is left ticked once the question was answered at
  // once; a question answered later starts the run then.
  bool optimiser(QWidget* hote = nullptr);
  // Announces the next step.
  void passer(const QString& texte);
  // Puts back what the last run moved, switches its agents back on, and analyses again.
  bool annuler();
  // Deletes for good what the last run moved to the Trash, counts it and measures again.
  bool viderCeQueJaiRange();
  // Asks over the window of `hote`, then restarts the machine.
  void redemarrer(QWidget* hote = nullptr);

  // ---- Without state ----
  // The duplicate copies that are safe to move without asking.
  static QList<BigFile> doublonsSurs(const FilesModel& files);
  // Virtual machines larger than `minimum` bytes in the home folder's "VirtualBox VMs", GNOME
  // Boxes' images in the data folder and in its Flatpak sandbox, the disk images of libvirt's user
  // session, and the Android emulator's devices.
  static QList<MachineTrouvee> machines(const QString& home, const QString& dataFolder, qint64 minimum = seuilMachine);
  static QString nomMachine(const QString& path);

  static constexpr int attentesAnalyse = 900;
  static constexpr int pasAnalyseMs = 200;
  static constexpr int pasRunMs = 150;
  // How long a run waits for a cleaner scan that the analysis gave up on.
  static constexpr int attentesScanNettoyage = 400;
  static constexpr qint64 seuilMachine = 1'000'000'000;

 Q_SIGNALS:
  void changed();

 private:
  // A Trash copy made by the last run, with what it was when it went there.
  struct Range {
    Moved moved;
    // File numbers are reused at once on some file systems: the length, modification and birth
    // times tell a later item under the same name and number from the run's own copy.
    std::optional<Platform::FileFacts> copie;
    std::optional<qint64> nee;
  };
  struct Run;
  // Starts the run over the lines ticked now; false when none is.
  bool lancer();
  void attendreScanners(int sleeps);
  void waitWhile(std::function<bool()> condition, std::function<void()> then, int maxPolls = -1);
  void ranger(const QList<Moved>& moved);
  // Whether a Trash copy is still the one the run made.
  static bool intact(const Range& r);
  void etape1();
  void etape2();
  void etape3();
  void etape4();
  void etape5();
  void etape6(int index);
  void etape7();
  void etape8();
  void etape8Echantillon(int extra);
  void etape9();

  BoostEnv env_;
  Etape etape_ = Etape::analyse;
  QList<Ligne> lignes_;
  QString geste_;
  QStringList faits_;
  std::optional<Mesure> avant_;
  std::optional<Mesure> apres_;
  qint64 libere_ = 0;
  qint64 enCorbeille_ = 0;
  bool annulable_ = false;
  std::optional<Retour> retour_;
  bool occupe_ = false;
  bool nettoyageSaute_ = false;
  QList<Range> deplaces_;
  QList<BackgroundAgent> coupes_;
  bool lance_ = false;
  QList<Navigateur> navigateurs_;
  QList<MachineTrouvee> machines_;
  std::unique_ptr<Run> run_;
};

// What one run carries: the ticked lines copied when it started and what it derived from them.
struct Boost::Run {
  QList<Ligne> lignes;
  QSet<QString> categories;  // cleaning categories to clean
  bool corbeille = false;    // empty the Trash
  qint64 freedBefore = 0;    // bytes freed for good so far, before the run
};
