#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Core/I18nWording.h"

namespace {

// Sets both lookup switches for one case and puts them back afterwards.
class Switches {
 public:
  Switches(bool platform, bool english)
      : platform_(I18n::platformWording.exchange(platform)), english_(I18n::english.exchange(english)) {}
  ~Switches() {
    I18n::platformWording = platform_;
    I18n::english = english_;
  }

 private:
  bool platform_;
  bool english_;
};

// Words that are false on Linux: the other system's name, its file manager, its key, its store,
// its menu bar (the tray icon lives in the notification area here).
// (Its laptops have a "puce" where a PC has a processor.)
const QRegularExpression kOtherSystem(QStringLiteral(R"(\b(Mac|macOS|Finder|Cmd|[Pp]uce)\b|App Store|Touch ID|barre de menu|menu bar)"));

// What named the other system in a text the table changes.
const QRegularExpression kNamesOtherSystem(QStringLiteral(
    R"(\b(Mac|macOS|Finder|Cmd|[Pp]uce|Apple|Xcode|Safari|FileVault|Spotlight)\b|App Store|Touch ID|Réglages Système|passe par les Réglages|Mise à jour de logiciels|\.dmg|Moniteur d'activité|barre de menu|Glisser une app à la Corbeille|choisis-le dans Applications)"));

// Texts of the sources that keep the other system's words on Linux: each belongs to a state,
// a row or a button that never shows here (a settings page that cannot be opened, a permission
// that does not exist, a task or a process of the other system only).
const QStringList kNeverShownHere = {
    "Certaines apps s'installent en arrière-plan à un niveau que seul macOS peut couper. Clique ici pour ouvrir le réglage « Ouverture » de ton Mac.",
    "En attente : autorise Glimbo dans Réglages Système › Général › Ouverture.",
    "Glimbo n'a pas pu lire la liste. Quand macOS te le demande, autorise Glimbo à piloter « Événements Système », puis clique sur Actualiser.",
    "La mise à jour a échoué (code %@). Si Homebrew demande ton mot de passe, lance « brew upgrade --cask %@ » dans le Terminal.",
    "Libérer l'espace gardé par macOS",
    "macOS garde des copies de secours de Time Machine sur le disque. On les réduit, tes sauvegardes externes ne bougent pas.",
    "Range la mémoire que les apps gardent sans s'en servir. Utile quand le Mac rame.",
    "Si la recherche ne trouve plus tes fichiers. Le Mac travaille ensuite une heure ou deux, la recherche est incomplète pendant ce temps.",
    "Photos analyse ta photothèque, surtout quand le Mac est branché.",
    "macOS cherche ou télécharge une mise à jour.",
    "macOS freine la puce pour la refroidir, ou gère le matériel.",
    "macOS a refusé. Autorise Glimbo pour %@ dans Réglages Système › Confidentialité et sécurité › Automatisation.",
    "Pour compter tes onglets, macOS va te demander si Glimbo peut piloter %@. Je ne lis ni tes pages ni ton historique : seulement le nombre d'onglets.",
    "macOS n'a pas accepté : Glimbo doit être lancé depuis le dossier Applications.",
    "macOS protège %@ : elle a été installée avec ton mot de passe. Le Finder vient de s'ouvrir dessus, glisse-la dans la Corbeille et tape ton mot de passe.",
    // Screens still to come: settings pages, profiles and Safari do not exist here.
    "Accessibilité (contrôle du Mac)",
    "Copie ton numéro de série et ouvre le site d'Apple : il suffit de le coller.",
    "Un profil peut régler ton Mac à ta place (réseau, certificats, restrictions). Garde seulement ceux que ton travail ou ton école t'a demandé d'installer.",
    "Un profil règle ton Mac à ta place. Garde seulement ceux que ton travail ou ton école t'a demandés.",
    "macOS garde cette liste pour lui seul : ouvre les Réglages pour la voir.",
    "macOS ne montre cette liste qu'aux apps qui ont l'accès complet au disque.",
};

}  // namespace

TEST(Wording, LookupTakesThePlatformFormThenItsEnglish) {
  struct Case {
    const char* french;
    bool platform;
    bool english;
    const char* expected;
  };
  const Case cases[] = {
      // A text with a Linux form.
      {"Mon Mac", false, false, "Mon Mac"},
      {"Mon Mac", false, true, "My Mac"},
      {"Mon Mac", true, false, "Mon PC"},
      {"Mon Mac", true, true, "My PC"},
      {"Voir dans le Finder", true, false, "Voir dans le gestionnaire de fichiers"},
      {"Voir dans le Finder", true, true, "Show in the file manager"},
      // The tray's word for the menu bar, and the applications screen's help line.
      {"Afficher Zibou dans la barre de menu", false, true, "Show Zibou in the menu bar"},
      {"Afficher Zibou dans la barre de menu", true, false, "Afficher Zibou dans la zone de notification"},
      {"Afficher Zibou dans la barre de menu", true, true, "Show Zibou in the notification area"},
      {"Une mesure toutes les 10 minutes quand Glimbo est ouvert (fenêtre ou barre de menu). Gardé 30 jours sur ton Mac, jamais envoyé.",
       true, true, "One measurement every 10 minutes while Glimbo is open (window or notification area). Kept for 30 days on your PC, never sent."},
      {"Glisser une app à la Corbeille laisse derrière elle ses réglages et ses fichiers cachés. Ici, Glimbo retrouve tout et le range dans la Corbeille : si tu te trompes, tu peux encore la récupérer.",
       true, true, "Removing an app leaves its settings and hidden files behind in your home folder. Here, Glimbo finds them and puts them in the Trash: if you change your mind, you can still get them back."},
      // A text without one reads the same on every platform.
      {"Tableau de bord", false, false, "Tableau de bord"},
      {"Tableau de bord", true, false, "Tableau de bord"},
      {"Tableau de bord", true, true, "Dashboard"},
      // A text with neither row stays as written.
      {"Texte sans ligne", true, true, "Texte sans ligne"},
  };
  for (const Case& c : cases) {
    Switches s(c.platform, c.english);
    const QString expected = QString::fromUtf8(c.expected);
    EXPECT_EQ(L(c.french), expected) << c.french << " platform=" << c.platform << " english=" << c.english;
    EXPECT_EQ(Lk(QString::fromUtf8(c.french)), expected) << c.french << " through Lk";
  }

  // Values fill the form the lookup chose, in both languages.
  {
    Switches s(true, false);
    EXPECT_EQ(L("Ta batterie ne tient plus que %@ % de sa charge d'origine. Apple conseille de la remplacer sous 80 %.", 72),
              QStringLiteral("Ta batterie ne tient plus que 72 % de sa charge d'origine. Les fabricants conseillent de la remplacer sous 80 %."));
  }
  {
    Switches s(true, true);
    EXPECT_EQ(Lk(QStringLiteral("%@ éléments de la Corbeille n'ont pas pu être supprimés (protégés ou verrouillés). Vide-la depuis le Finder."), {"3"}),
              QStringLiteral("3 items in the Trash could not be deleted (protected or locked). Empty it from the file manager."));
  }
}

TEST(Wording, FormsChangeOnlyTheOtherSystemsWordsAndNameNoneOfThem) {
  const auto& words = I18n::wording();
  const auto& en = I18n::en();
  ASSERT_FALSE(words.isEmpty());
  for (auto it = words.constBegin(); it != words.constEnd(); ++it) {
    const std::string key = it.key().toStdString();
    EXPECT_TRUE(kNamesOtherSystem.match(it.key()).hasMatch()) << "changes a text that names nothing of the other system: " << key;
    EXPECT_FALSE(kOtherSystem.match(it.value()).hasMatch()) << "French form: " << it.value().toStdString();
    ASSERT_TRUE(en.contains(it.value())) << "no English row for the form of " << key;
    EXPECT_FALSE(kOtherSystem.match(en.value(it.value())).hasMatch()) << "English form: " << en.value(it.value()).toStdString();
  }
}

// Every text the program shows on Linux, in French and in English, is free of the other
// system's words, except the few whose state or button never shows here.
TEST(Wording, NoTextOfTheSourcesNamesTheOtherSystemOnLinux) {
  const I18n::SourceKeys sk = I18n::keysInSources();
  ASSERT_TRUE(sk.found);
  QStringList offenders;
  for (const QString& key : sk.keys) {
    if (kNeverShownHere.contains(key)) continue;
    for (const bool english : {false, true}) {
      Switches s(true, english);
      const QString text = I18n::shown(key);
      if (kOtherSystem.match(text).hasMatch()) offenders << text;
    }
  }
  offenders.sort();
  EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}
