#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "Core/I18n.h"
#include "Core/I18nWording.h"

namespace {

// Rows added beside the listed texts, for singular forms the callers need.
const QStringList kAddedRows = {
    // a login item's removal and its undo on the startup screen, and its journal title
    QStringLiteral("%@ ne s'ouvrira plus au démarrage."),
    QStringLiteral("%@ ne s'ouvrira plus au démarrage. Son entrée est dans la Corbeille."),
    QStringLiteral("%@ s'ouvrira de nouveau au démarrage."),
    QStringLiteral("Glimbo n'a pas pu remettre %@ au démarrage."),
    QStringLiteral("« %@ » retiré du démarrage"),
    QStringLiteral("« %@ » rouvert au démarrage"),  // a hiding entry that held more, put in the Trash
    QStringLiteral("Vérifié %@"),  // when the updates check ended
    // the tray icon's tooltip
    QStringLiteral("Mémoire utilisée : %@"),
    QStringLiteral("Température du processeur : %@"),
    QStringLiteral("La mémoire ou le disque est presque plein."),
    QStringLiteral("Entretien fait : 1 tâche."),
    QStringLiteral("Entretien inachevé : %@ n'a pas abouti."),  // a maintenance run where a task failed
    QStringLiteral("Santé du Mac"),  // the tray panel's title while no health score is known
    // the main window's message while the journal cannot be written
    QStringLiteral("Le journal des suppressions n'a pas pu être enregistré (disque plein ?). Libère de la place : d'ici là, ce qui vient d'aller à la Corbeille ne pourra pas être remis en place d'ici."),
    QStringLiteral("Vérification…"),  // the updates screen's check button while it checks
    // the launch that needs a window, where there is no display
    QStringLiteral("Glimbo a besoin d'une session graphique pour ouvrir sa fenêtre."),
    // the administrator prompt's message for the maintenance (its polkit action)
    QStringLiteral("Glimbo a besoin de l'administrateur pour l'entretien : vider le cache DNS, optimiser les disques SSD, alléger le journal du système."),
    // The machine description read from the kernel: what it reads, named for what it is.
    QStringLiteral("%@ · noyau %@"),
    QStringLiteral("Aucune (ordinateur de bureau)"),
    QStringLiteral("Bloque les connexions entrantes non autorisées. Ton mot de passe administrateur te sera demandé."),
    QStringLiteral("Chiffrement du disque"),
    QStringLiteral("Ordinateur"),
    QStringLiteral("Puce : %@ · %@"),
    QStringLiteral("Stockage : %@ · %@ · %@ libres"),
    QStringLiteral("usée"),
    QStringLiteral("État selon le système"),
    // the privacy screen's access card when the desktop's permission store does not answer
    QStringLiteral("Ton bureau ne m'a pas donné cette liste : son service d'autorisations ne répond pas."),
    // the optimisation run leaving the cleaning out while the cleaner still scans
    QStringLiteral("Je laisse le nettoyage de côté : l'analyse des fichiers n'est pas finie"),
    // the singular of the agents' footer
    QStringLiteral("1 autre programme marche bien."),
    // the startup screen where the service manager or the journal cannot be read, and an
    // autostart entry switched off
    QStringLiteral("Glimbo n'a pas pu lire la liste : le gestionnaire de services de ta session n'a pas répondu."),
    QStringLiteral("Glimbo n'a pas pu lire les arrêts précédents : il faut un journal du système gardé d'un démarrage à l'autre, et le droit de le lire."),
    QStringLiteral("Rouvrir au démarrage"),
    QStringLiteral("Je lis le journal du système…"),  // while the system's journal is read for the shutdowns
    // the maintenance tasks of this system
    QStringLiteral("Alléger le journal du système"),
    QStringLiteral("Le système note tout ce qui se passe dans un journal. On n'en garde que les 200 Mo les plus récents."),
    QStringLiteral("Optimiser les disques SSD"),
    QStringLiteral("Signale aux disques SSD la place libérée (fstrim), pour qu'ils restent rapides à écrire."),
    QStringLiteral("Reconstruire l'index de recherche"),
    QStringLiteral("Si la recherche de fichiers ne trouve plus rien. L'index se refait ensuite depuis le début, la recherche est incomplète pendant ce temps."),
    // the Trash card where no settings page grants access: what to check instead
    QStringLiteral("Glimbo ne peut pas lire ta Corbeille (%@). Vérifie que ce dossier t'appartient et que tu as le droit de le lire, puis analyse à nouveau."),
    // the quit confirmation of an application with no window to close
    QStringLiteral("Je ne trouve pas de fenêtre à fermer : l'app sera arrêtée sans pouvoir te demander d'enregistrer. Ce qui n'est pas enregistré peut être perdu."),
    // The applications and updates of this platform: Flatpak, packages, the software center, the
    // system's package list, and an undo button with its own English.
    QStringLiteral("Ouvrir dans la logithèque"),
    QStringLiteral("Annuler l'action"),
    QStringLiteral("Les fichiers cachés de %@ sont de retour. L'app revient en la réinstallant avec Flatpak."),
    QStringLiteral("Flatpak n'a pas pu désinstaller %@ : rien n'a été déplacé."),
    QStringLiteral("%@ est désinstallée, elle revient en la réinstallant. %@ dans la Corbeille : ses fichiers cachés."),
    QStringLiteral("%@ est désinstallée, elle revient en la réinstallant."),  // a Flatpak application with no files of its own
    QStringLiteral("Flatpak la désinstalle : elle reviendra en la réinstallant, pas depuis la Corbeille. Ses fichiers cachés vont dans la Corbeille."),
    QStringLiteral("La mise à jour a échoué (code %@). Tu peux la relancer dans un terminal : « flatpak update %@ %@ »."),
    QStringLiteral("Je n'ai trouvé ici aucune source de mises à jour pour tes apps : ni annonce de mise à jour, ni Flatpak, ni Homebrew."),
    QStringLiteral("Je ne trouve ici aucun moyen de lire les mises à jour du système."),
    QStringLiteral("%@ mises à jour du système sont disponibles."),
    QStringLiteral("Et une autre."),
    QStringLiteral("Et %@ autres."),
    QStringLiteral("Flatpak télécharge la nouvelle version et remplace l'ancienne. Ferme l'app avant si elle est ouverte."),
    QStringLiteral("Journal de Flatpak"),
    // The dashboard's applications card when the updates check read nothing.
    QStringLiteral("Non vérifié"),
    QStringLiteral("Rien n'a pu être vérifié"),
    // A login item read from its file while the service manager did not answer.
    QStringLiteral("État inconnu"),
    // The settings where a notification service, a self-updater or a file manager is missing,
    // and where this machine's updates come from.
    QStringLiteral("Aucun service de notification ne répond sur cette session."),
    QStringLiteral("Cette copie de Glimbo ne se met pas à jour toute seule."),
    QStringLiteral("D'OÙ VIENNENT LES MISES À JOUR"),
    QStringLiteral("Applications Flatpak"),
    QStringLiteral("Flatpak les met à jour. Glimbo te montre leurs nouvelles versions dans Mises à jour."),
    QStringLiteral("Paquets du système"),
    QStringLiteral("Glimbo lit leurs mises à jour en attente avec %@."),
    QStringLiteral("Aucun gestionnaire de fichiers n'a répondu."),
    // The updates screen's note where Flatpak, not Homebrew, is the tool found.
    QStringLiteral("Je lis les annonces de mise à jour publiques des apps qui en ont (comme elles le font elles-mêmes) et Flatpak s'il est installé. Rien sur toi n'est envoyé."),
    // The singulars of the privacy screen's extensions summary, and the tray panel's idle rate.
    QStringLiteral("1 extension, qui ne lit pas tes pages."),
    QStringLiteral("1 extension, qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais."),
    QStringLiteral("%@ extensions, dont 1 qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais."),
    QStringLiteral("0 o/s"),
    // What a screen reader hears for a button showing only a symbol.
    QStringLiteral("Déplier"),
    QStringLiteral("Replier"),
    QStringLiteral("Plus d'options"),
    // Outcomes told as they happened: a journal entry restored in part, the optimisation's review
    // by way of removal, and its undo's outcome.
    QStringLiteral("1 sur %@ restauré à %@, le reste supprimé pour de bon"),
    QStringLiteral("%@ sur %@ restaurés à %@, le reste supprimé pour de bon"),
    QStringLiteral("Supprimé pour de bon : %@"),
    QStringLiteral("Mis à la Corbeille, restaurable : %@"),
    QStringLiteral("Cache de %@"),
    QStringLiteral("Remettre en place ce qui peut revenir"),
    QStringLiteral("Ce qui est dans la Corbeille revient, les programmes coupés repartent. Les %@ supprimés pour de bon ne reviennent pas."),
    QStringLiteral("1 élément n'a pas pu revenir : sa place est prise ou il n'est plus dans la Corbeille."),
    QStringLiteral("%@ éléments n'ont pas pu revenir : leur place est prise ou ils ne sont plus dans la Corbeille."),
    QStringLiteral("%@ supprimés pour de bon ne reviennent pas."),
    // The duplicates card's copies left to the user's choice (renamed or synced).
    QStringLiteral("%@ de plus en copies renommées ou synchronisées, à cocher toi-même dans « Garder une seule copie »."),
    QStringLiteral("%@ en copies renommées ou synchronisées, à cocher toi-même dans « Garder une seule copie »."),
    // A browser's installation where two can exist ("Firefox (Snap)").
    QStringLiteral("%@ (%@)"),
    // What a screen reader hears: a control named by its subject, then its amount or state; the
    // apps' sort picker.
    QStringLiteral("%@, %@"),
    QStringLiteral("Trier les apps"),
    // A firewall switch that left the firewall off, cancelled or failed.
    QStringLiteral("Pare-feu laissé désactivé : tu as annulé la demande de mot de passe."),
    QStringLiteral("Le pare-feu n'a pas pu être activé."),
    // The kernel's own row on the machine screen.
    QStringLiteral("Noyau"),
    // A cleaning's folder left unread: the way there could be changed by someone else.
    QStringLiteral("Glimbo n'a pas regardé dans %@ : on y arrive par un lien ou un dossier qu'un autre compte ou une autre app pourrait changer."),
    // an uninstall that took only the menu entry: its program stays where it is
    QStringLiteral("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille : le raccourci du menu."),
    QStringLiteral("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille : le raccourci du menu et ses fichiers cachés."),
    QStringLiteral("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille, mais 1 fichier caché n'a pas pu y être mis."),
    QStringLiteral("%@ n'est plus dans le menu, son programme reste à sa place. %@ dans la Corbeille, mais %@ fichiers cachés n'ont pas pu y être mis."),
};
// The listed texts, less the other system's maintenance tasks (three titles, three explanations).
constexpr int kListedRows = 940;

bool isUpperCaseText(const QString& s) {
  bool letters = false;
  for (const QChar c : s) {
    if (!c.isLetter()) continue;
    letters = true;
    if (!c.isUpper()) return false;
  }
  return letters;
}

QChar firstLetter(const QString& s) {
  for (const QChar c : s)
    if (c.isLetter()) return c;
  return {};
}

// Switches English on for one test and puts the flag back afterwards.
class TranslationsInEnglish : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = I18n::english.exchange(true); }
  void TearDown() override { I18n::english = saved_; }

 private:
  bool saved_ = false;
};

}  // namespace

TEST(Translations, EveryRowKeepsTheRules) {
  const auto& table = I18n::en();
  // Beside them, one row for each Linux form of the wording table that is not a listed text.
  const QSet<QString> forms(I18n::wording().cbegin(), I18n::wording().cend());
  // Forms that are also texts of their own (listed above or added).
  const QStringList formsListed = {QStringLiteral("Système"), QStringLiteral("Chiffrement du disque"),
                                   QStringLiteral("État selon le système")};
  for (const QString& f : formsListed) EXPECT_TRUE(forms.contains(f)) << f.toStdString();
  EXPECT_EQ(table.size(), kListedRows + kAddedRows.size() + forms.size() - formsListed.size());
  for (const QString& k : kAddedRows) EXPECT_TRUE(table.contains(k)) << k.toStdString();

  // A directive other than "%@": positional "%1$@", printf forms such as "%d", "%s", "%%".
  static const QRegularExpression otherDirective(QStringLiteral(R"(%(?!@)(\d+\$)?[-+#0-9.]*[a-zA-Z%@])"));
  static const QRegularExpression spaceBeforeMark(QStringLiteral(R"(\s(?:[:!?]|%(?!@)))"));
  const auto has = [](const QString& s, std::initializer_list<char16_t> chars) {
    for (char16_t c : chars)
      if (s.contains(QChar(c))) return true;
    return false;
  };

  struct Rule {
    const char* name;
    std::function<bool(const QString& key, const QString& value)> holds;
  };
  const QList<Rule> rules = {
      {"non-empty key and value", [](const QString& k, const QString& v) { return !k.isEmpty() && !v.isEmpty(); }},
      {"same number of %@", [](const QString& k, const QString& v) { return k.count(u"%@") == v.count(u"%@"); }},
      {"no other format directive", [](const QString& k, const QString& v) {
         return !otherDirective.match(k).hasMatch() && !otherDirective.match(v).hasMatch();
       }},
      {"no line break, en dash or em dash", [&](const QString& k, const QString& v) {
         return !has(k, {u'\n', u'\r', u'\u2013', u'\u2014'}) && !has(v, {u'\n', u'\r', u'\u2013', u'\u2014'});
       }},
      {"no space before : ! ? % in English", [](const QString&, const QString& v) { return !spaceBeforeMark.match(v).hasMatch(); }},
      {"no French quotation marks in English", [&](const QString&, const QString& v) { return !has(v, {u'\u00AB', u'\u00BB'}); }},
      {"precomposed accents", [](const QString& k, const QString& v) {
         return k == k.normalized(QString::NormalizationForm_C) && v == v.normalized(QString::NormalizationForm_C);
       }},
      {"upper-case key gives upper-case value", [](const QString& k, const QString& v) {
         return !isUpperCaseText(k) || isUpperCaseText(v);
       }},
      // A value may open on a placeholder where English word order puts the value first.
      {"capitalised key gives capitalised value", [](const QString& k, const QString& v) {
         if (k.isEmpty() || !k.at(0).isLetter() || !k.at(0).isUpper()) return true;
         return v.startsWith(u"%@") || firstLetter(v).isUpper();
       }},
  };

  for (auto it = table.constBegin(); it != table.constEnd(); ++it)
    for (const Rule& rule : rules)
      EXPECT_TRUE(rule.holds(it.key(), it.value())) << rule.name << ": \"" << it.key().toStdString() << "\" -> \""
                                                     << it.value().toStdString() << "\"";
}

// The table stays in the order of its French texts (their bytes as written), so a text is found by
// eye and a second row for the same text stands out.
TEST(Translations, RowsStayInTheOrderOfTheirFrenchTexts) {
  QFile table(QStringLiteral(GLIMBO_SOURCES_DIR "/Translations/Translations.cpp"));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  static const QRegularExpression row(QStringLiteral(R"re(^    \{"((?:[^"\\]|\\.)*)", )re"));
  QByteArray previous;
  bool any = false;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QRegularExpressionMatch m = row.match(QString::fromUtf8(line));
    if (!m.hasMatch()) continue;
    const QByteArray french = m.captured(1).toUtf8();
    EXPECT_LT(previous, french) << "out of order or twice: " << french.constData();
    previous = french;
    any = true;
  }
  EXPECT_TRUE(any) << "no row read";
}

TEST(Translations, RowsOtherScreensRelyOn) {
  struct Row {
    const char* french;
    const char* english;
  };
  const Row rows[] = {
      // Section titles, shown by the tab strip and the screen headers.
      {"Tableau de bord", "Dashboard"},
      {"Pourquoi ça rame", "Why it's slow"},
      {"Nettoyage", "Cleanup"},
      {"Applications", "Applications"},
      {"Mises à jour", "Updates"},
      {"Démarrage", "Startup"},
      {"Gros fichiers", "Large files"},
      {"Vie privée", "Privacy"},
      {"Historique", "History"},
      {"Mon Mac", "My Mac"},
      {"Carte du disque", "Disk map"},
      {"Bilan", "Summary"},
      // The self-test's language check.
      {"%@ libérés", "%@ freed"},
      // Keys whose exact form matters: a trailing space, case, singular rows.
      {"Santé du Mac : ", "Mac health: "},
      {"CHAQUE ALERTE", "EACH ALERT"},
      {"Chaque alerte", "Each alert"},
      {"1 fois", "once"},
      {"%@ fois", "%@ times"},
      {"Masquer", "Hide"},
      {"Entretien fait : %@ tâches.", "Maintenance done: %@ tasks."},
      {"Entretien fait : 1 tâche.", "Maintenance done: 1 task."},
      {"1 extension, qui ne lit pas tes pages.", "1 extension, which can't read your pages."},
      {"1 extension, qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais.",
       "1 extension, which can read the pages you visit. Keep it only if you recognize it."},
      {"%@ extensions, dont 1 qui peut lire les pages que tu visites. Garde-la seulement si tu la reconnais.",
       "%@ extensions, 1 of which can read the pages you visit. Keep it only if you recognize it."},
      {"0 o/s", "0 B/s"},
  };
  const auto& table = I18n::en();
  for (const Row& r : rows) {
    const QString key = QString::fromUtf8(r.french);
    ASSERT_TRUE(table.contains(key)) << r.french;
    EXPECT_EQ(table.value(key), QString::fromUtf8(r.english)) << r.french;
  }
  // Near misses of a key have no row.
  for (const char* absent : {"Santé du Mac :", "chaque alerte", "tableau de bord", "Tableau  de bord"})
    EXPECT_FALSE(table.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(TranslationsInEnglish, LookupFillsEnglishAroundTheValues) {
  EXPECT_EQ(L("Tableau de bord"), QStringLiteral("Dashboard"));
  EXPECT_EQ(L("%@ libérés", QStringLiteral("1 GB")), QStringLiteral("1 GB freed"));
  EXPECT_EQ(L("il y a %@ h", 3), QStringLiteral("3 h ago"));
  EXPECT_EQ(L("%@ j %@ h", 2, 5), QStringLiteral("2 d 5 h"));
  EXPECT_EQ(L("Extensions de %@", QStringLiteral("Chrome")), QStringLiteral("Chrome extensions"));
  EXPECT_EQ(L("Batterie : %@ % · %@ cycles · capacité %@ % · %@", 80, 312, 91, QStringLiteral("Normal")),
            QStringLiteral("Battery: 80% · 312 cycles · capacity 91% · Normal"));
  // A French text without a row stays French, with its values.
  EXPECT_EQ(L("Santé du Mac :"), QStringLiteral("Santé du Mac :"));
  EXPECT_EQ(L("chaque alerte"), QStringLiteral("chaque alerte"));

  I18n::english = false;
  EXPECT_EQ(L("Tableau de bord"), QStringLiteral("Tableau de bord"));
  EXPECT_EQ(L("%@ libérés", QStringLiteral("1 Go")), QStringLiteral("1 Go libérés"));
}

// The gate: every French text the program passes to L or K has its English row,
// and the table holds no malformed row. Fails on a typo against a key as well.
TEST(Translations, EveryTextOfTheSourcesHasItsRow) {
  const I18n::AuditResult r = I18n::audit(I18n::sourcesDir());
  ASSERT_TRUE(r.found) << I18n::sourcesDir().toStdString();
  EXPECT_TRUE(r.missing.isEmpty()) << "without English row:\n" << r.missing.join(u'\n').toStdString();
  EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(u'\n').toStdString();

  // What "--missing-translations" prints for it: the summary line alone, and success.
  QString printed;
  QTextStream out(&printed);
  EXPECT_EQ(I18n::printAudit(r, I18n::sourcesDir(), out), 0);
  EXPECT_EQ(printed.count(u'\n'), 1) << printed.toStdString();
}
