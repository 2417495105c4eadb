// The two screenshot runs: each sets the models' state picture by picture and saves them in a
// fixed order, then ends the process.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include "Activity/SystemMonitor.h"
#include "Apps/AppsModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Clock.h"
#include "Core/Disk.h"
#include "Core/FDAWatcher.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Prefs.h"
#include "Core/ZibouState.h"
#include "DevModes/DemoData.h"
#include "DevModes/Snapshot.h"
#include "Files/CarteModel.h"
#include "Files/CarteVue.h"
#include "Files/DuplicatesSheet.h"
#include "Files/FilesModel.h"
#include "Health/ActiviteVue.h"
#include "Health/BilanParts.h"
#include "Health/Boost.h"
#include "Health/FullScan.h"
#include "Kit/Decor.h"
#include "Kit/Sheet.h"
#include "Kit/Theme.h"
#include "MacInfo/MacInfoModel.h"
#include "MenuBar/MenuBarPanel.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/PremierLancement.h"
#include "Onboarding/SettingsView.h"
#include "Startup/StartupModel.h"
#include "Updates/Updater.h"

namespace Snapshot {

namespace {

// Lets the event loop run for a while (the models' results arrive meanwhile).
void pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The output folder, made when missing; false (with the reason) when nothing can be written there.
bool prepare(Output& out) {
  const QString folder = out.folder();
  if (!QDir().mkpath(folder)) {
    out.fail(folder + QStringLiteral(": the folder cannot be created"));
    return false;
  }
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) {
    out.fail(folder + QStringLiteral(": the folder cannot be written"));
    return false;
  }
  return true;
}

// Every failure on the error output, and the exit status that tells it.
int finish(const Output& out) {
  if (out.failures().isEmpty()) return 0;
  QTextStream err(stderr);
  for (const QString& f : out.failures()) err << "Glimbo : capture impossible, " << f << '\n';
  return 1;
}

Models models() { return hooks().models ? hooks().models() : Models{}; }

QWidget* menuBarPanel(StartupModel& startup) {
  auto* panel = new MenuBarPanel(SystemMonitor::shared(), startup, ZibouState::shared(), MenuBarPanel::Actions{});
  return panel;
}

QWidget* onboarding(int step) { return new OnboardingView(step, [](bool) {}); }
// The welcome flow's full-disk-access step.
constexpr int accessStep = OnboardingView::accessStep;

// The demonstration's machine, not this one, in the demonstration's pictures.
QWidget* settings(SettingsTab tab) {
  return new SettingsView(tab, Demo::active ? Demo::settingsFacts() : SettingsFacts::system());
}

// A view on the pink background, at a fixed size.
QWidget* onPink(QWidget* view, QSize size) {
  auto* frame = new FondRose;
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(view);
  frame->resize(size);
  return frame;
}

void sectionScreens(Output& out, std::optional<int> dashboardHeight) {
  const QList<Section>& all = Sections::all();
  for (qsizetype i = 0; i < all.size(); ++i) {
    const Section s = all.at(i);
    const std::optional<int> h = s == Section::dashboard ? dashboardHeight : std::nullopt;
    out.save(out.screen(s, h), QString::number(i) + u'-' + Sections::raw(s));
  }
}

// One picture a step the first launch shows.
void onboardingSteps(Output& out) {
  const QList<int> steps = OnboardingView::shownSteps();
  for (qsizetype i = 0; i < steps.size(); ++i)
    out.save(onboarding(steps.at(i)), u'2' + QString::number(i) + QStringLiteral("-accueil-") + QString::number(i + 1));
}

void settingsTabs(Output& out) {
  const QList<SettingsTab> tabs = SettingsTabs::all();
  for (qsizetype i = 0; i < tabs.size(); ++i)
    out.save(settings(tabs.at(i)), u'3' + QString::number(i) + QStringLiteral("-reglages-") + SettingsTabs::raw(tabs.at(i)));
}

// The duplicates sheet open on the large-files model, in the panel a sheet is drawn on (its
// margin all round), then closed again for the later pictures.
void duplicatesSheet(Output& out, FilesModel& files) {
  files.openDuplicates();
  auto* panel = new Panneau(Sheet::radius, Palette::surface, Palette::cardStroke);
  Theme::applyDark(panel);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(Sheet::margin, Sheet::margin, Sheet::margin, Sheet::margin);
  col->addWidget(new DuplicatesSheet(files, Section::files, panel));
  out.save(panel, QStringLiteral("8-doublons"));
  files.setShowDuplicates(false);
}

// The pictures both runs begin with: every screen, the duplicates sheet, the tray panel, the
// dashboard during and after a full scan, the welcome flow and the settings tabs.
void firstPictures(Output& out, const Models& m, std::optional<int> dashboard, int scanning, int scanned) {
  sectionScreens(out, dashboard);
  if (m.files) duplicatesSheet(out, *m.files);
  if (m.startup) out.save(menuBarPanel(*m.startup), QStringLiteral("5-menubar"));
  if (m.fullScan) m.fullScan->startedAt = Clock::now();
  if (m.files) m.files->setScanning(true);
  if (m.startup) m.startup->setLoading(true);
  // The demonstration's engine shows the analysis running, then its checklist once it is done
  // (no analysis runs in these pictures to get it there).
  const bool demo = Demo::active && m.boost;
  if (demo) m.boost->setEtape(Boost::Etape::analyse);
  out.save(out.screen(Section::dashboard, scanning), QStringLiteral("10-analyse-en-cours"));
  if (m.files) m.files->setScanning(false);
  if (m.startup) m.startup->setLoading(false);
  if (demo) {
    m.boost->construire();
    m.boost->setEtape(Boost::Etape::pret);
  }
  out.save(out.screen(Section::dashboard, scanned), QStringLiteral("11-analyse-resultat"));
  onboardingSteps(out);
  settingsTabs(out);
}

}  // namespace

int renderReal(const QString& folder, int maxChecks) {
  Snapshot::active = true;
  Output out(folder);
  if (!prepare(out)) return finish(out);

  const Models m = models();
  // No window is shown, so nothing else samples the monitor: a first sample now, a second one
  // just before the summary (the processor load is the difference of two).
  SystemMonitor::shared().wake();
  if (m.cleaner) m.cleaner->scan();
  if (m.apps) m.apps->load();
  if (m.startup) m.startup->load();
  if (m.files) m.files->scan();
  if (m.mac) m.mac->load();

  const auto busy = [&m] {
    return (m.mac && m.mac->loading()) || (m.apps && m.apps->loading()) || (m.startup && m.startup->loading()) ||
           (m.files && m.files->scanning()) || (m.startup && m.startup->stallsScanning()) ||
           (m.cleaner && m.cleaner->phase().kind == Cleaner::Phase::scanning);
  };
  for (int check = 0; check < maxChecks; ++check) {
    pause(500);
    if (!busy()) break;
  }
  pause(1500);
  SystemMonitor::shared().refresh(true);

  QSaveFile data(QDir(folder).filePath(QStringLiteral("data.txt")));
  const QByteArray text = dataText(gather(m, SystemMonitor::shared()), Disk::home()).toUtf8();
  if (!data.open(QIODevice::WriteOnly) || data.write(text) != text.size() || !data.commit())
    out.fail(data.fileName() + QStringLiteral(": ") + data.errorString());

  // The information screen shows the serial and the hardware addresses hidden.
  if (m.mac) {
    m.mac->setShowSerial(false);
    if (m.mac->info()) m.mac->setInfo(masked(*m.mac->info()));
  }

  firstPictures(out, m, std::nullopt, 1720, 2000);

  I18n::english = true;
  out.save(out.screen(Section::dashboard, 2000), QStringLiteral("40-dashboard-en"));
  out.save(onboarding(0), QStringLiteral("41-accueil-1-en"));
  // Where the first launch passes over the full-disk-access step, it has no picture either.
  if (OnboardingView::shownSteps().contains(accessStep)) out.save(onboarding(accessStep), QStringLiteral("42-accueil-acces-en"));
  out.save(settings(SettingsTab::general), QStringLiteral("43-reglages-general-en"));
  out.save(settings(SettingsTab::about), QStringLiteral("44-reglages-apropos-en"));
  if (m.startup) out.save(menuBarPanel(*m.startup), QStringLiteral("45-menubar-en"));
  out.save(out.screen(Section::cleanup), QStringLiteral("46-nettoyage-en"));
  I18n::english = false;
  return finish(out);
}

namespace {
// The home folder's map: its largest folders, for every picture that shows it, each holding at
// least what the large files' list finds in it.
void mapHome() {
  const QString home = Disk::home();
  QList<CarteModel::Bloc> blocs;
  for (const auto& [name, gb] : QList<std::pair<QString, qint64>>{{QStringLiteral("resources"), 125},
                                                                  {QStringLiteral("VirtualBox VMs"), 40},
                                                                  {QStringLiteral("code"), 25},
                                                                  {Demo::userFolder("Downloads"), 14},
                                                                  {Demo::userFolder("Desktop"), 10},
                                                                  {Demo::userFolder("Videos"), 7},
                                                                  {QStringLiteral("Documents"), 4},
                                                                  {Demo::userFolder("Pictures"), 3}})
    blocs << CarteModel::Bloc{home + u'/' + name, gb * 1'000'000'000, true};
  CarteModel::shared().setBlocs(blocs);
}
}  // namespace

void saveCelebrating(Output& out, QWidget* view, const QString& name) {
  ZibouState::shared().celebrate();
  out.save(view, name);
  // The proud moment would otherwise last into the next pictures for as long as rendering takes.
  ZibouState::shared().endCelebration();
}

int renderDemo(const QString& folder, bool english) {
  Output out(folder);
  return renderDemo(out, english);
}

namespace {
// The demonstration's own settings, as a first launch finds them: none of this machine's choices
// shows in its pictures, and nothing the run sets is kept.
void freshSettings() {
  static QTemporaryDir folder;
  if (!folder.isValid()) return;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  Prefs::shared().reload();
  Updater::shared().setAutomaticallyChecks(true);
  Updater::shared().setAutomaticallyInstalls(false);
}
}  // namespace

int renderDemo(Output& out, bool english) {
  freshSettings();
  Demo::enter();
  Demo::english = english;
  Snapshot::active = true;
  I18n::english = english;
  if (!prepare(out)) return finish(out);

  const Models m = models();
  Demo::load();
  mapHome();
  pause(300);

  if (!m.boost) return finish(out);
  Boost& boost = *m.boost;
  // The sample machine was analysed: the dashboard shows its checklist.
  boost.construire();
  boost.setEtape(Boost::Etape::pret);
  // The sample machine before the optimisation, with the one score it has in every picture.
  const int scoreBefore = Demo::score;
  const auto machineBefore = [&] {
    Demo::showMachine(Demo::before());
    if (m.startup) m.startup->setAgents(Demo::agents(false));
    Demo::score = scoreBefore;
  };
  const auto analyse = [&] {
    machineBefore();
    if (m.files) m.files->setScanning(true);
    boost.setEtape(Boost::Etape::analyse);
  };
  const auto bilan = [&] {
    if (m.files) m.files->setScanning(false);
    if (m.files) m.files->setFiles(Demo::bigFiles());
    boost.construire();
    boost.setEtape(Boost::Etape::pret);
  };
  const auto travail = [&] {
    boost.setEtapes({L("Je retire les fichiers inutiles")}, L("Je compare et je range les doublons"));
    boost.setEtape(Boost::Etape::travail);
  };
  // The optimisation's one outcome, in every picture that shows it: the checklist's ticked lines
  // carried out, what they delete for good as the free space gained (what went to the Trash
  // still takes its room), the repaired agents, the lighter machine and its score.
  const auto carriedOut = [&boost] {
    std::pair<qint64, qint64> goneAndTrashed{0, 0};
    for (const Boost::Ligne& l : boost.lignes()) {
      if (!l.oui) continue;
      qint64 forGood = 0;
      for (const Boost::Ligne::Part& p : l.parts)
        if (p.definitif) forGood += p.octets;
      goneAndTrashed.first += forGood;
      goneAndTrashed.second += l.octets - forGood;
    }
    return goneAndTrashed;
  };
  const auto fini = [&](bool undoable) {
    const auto [gone, toTrash] = carriedOut();
    machineBefore();
    const Mesure avant = boost.mesure();
    if (m.startup) m.startup->setAgents(Demo::agents(true));
    Demo::Monitor lighter = Demo::after();
    lighter.diskFree = Demo::before().diskFree + gone;
    Demo::showMachine(lighter);
    Demo::score = 94;
    const Mesure apres = boost.mesure();
    boost.setMesures(avant, apres);
    boost.setResultats(apres.libre - avant.libre, toTrash, undoable);
    boost.setEtape(Boost::Etape::fini);
  };

  firstPictures(out, m, 1720, 1960, 2420);

  // After the optimisation: the lighter machine, the fixed agents, the proud mascot, and the
  // engine's result, measured before and after, with the same ways back as every other picture of it.
  if (m.fullScan) m.fullScan->startedAt.reset();
  Demo::freedTotal += carriedOut().first;
  fini(true);
  saveCelebrating(out, out.screen(Section::dashboard, 1720), QStringLiteral("50-dashboard-apres"));

  // The optimisation, stage by stage.
  analyse();
  if (m.cleaner) m.cleaner->setCategories(Demo::cleanCategories());
  if (m.cleaner) m.cleaner->setPhase(Cleaner::Phase{Cleaner::Phase::ready});
  out.boost(QStringLiteral("70-essai-analyse"));
  bilan();
  out.boost(QStringLiteral("71-essai-pret"));
  {
    QWidget* w = hooks().content ? hooks().content(std::nullopt) : nullptr;
    if (w) w->resize(1040, 700);
    out.save(w, QStringLiteral("74-essai-menu"));
    w = hooks().content ? hooks().content(Section::cleanup) : nullptr;
    if (w) w->resize(1040, 700);
    out.save(w, QStringLiteral("75-essai-espace"));
  }
  {
    auto* intro = new PremierLancement([] {});
    intro->resize(1040, 700);
    out.save(intro, QStringLiteral("79-essai-intro"));
  }
  out.save(onPink(new ActiviteVue(Journal::shared(), SystemMonitor::shared(), m.startup), {808, 640}),
           QStringLiteral("77-essai-activite"));
  out.save(onPink(new CarteVue(CarteModel::shared()), {808, 640}), QStringLiteral("78-essai-carte"));
  travail();
  out.boost(QStringLiteral("72-essai-travail"));
  fini(true);
  out.boost(QStringLiteral("73-essai-fini"));

  // The same stages in the window, for the web site.
  Updater::shared().setNouvelleVersion(QString());
  analyse();
  out.fenetre(Section::dashboard, QStringLiteral("1-analyse"));
  bilan();
  out.fenetre(Section::dashboard, QStringLiteral("2-bilan"));
  travail();
  out.fenetre(Section::dashboard, QStringLiteral("3-travail"));
  fini(true);
  out.fenetre(Section::dashboard, QStringLiteral("4-fini"));
  // The other screens as the analysis found them: each shows what it offers to do.
  machineBefore();
  out.fenetre(Section::cleanup, QStringLiteral("5-nettoyage"));
  out.fenetre(Section::files, QStringLiteral("6-gros-fichiers"));
  out.fenetre(Section::carte, QStringLiteral("7-carte"));
  out.fenetre(Section::activity, QStringLiteral("8-vitesse"));
  out.fenetre(Section::startup, QStringLiteral("9-demarrage"));
  out.fenetre(Section::apps, QStringLiteral("10-applications"));
  out.fenetre(Section::privacy, QStringLiteral("11-vie-privee"));
  out.fenetre(Section::activite, QStringLiteral("12-activite"));
  return finish(out);
}

void run(const QString& folder) { QCoreApplication::exit(renderReal(folder)); }

void runDemo(const QString& folder, bool english) { QCoreApplication::exit(renderDemo(folder, english)); }

}  // namespace Snapshot
