#include "Core/I18nWording.h"

#include <iterator>

namespace {

struct Row {
  const char* french;
  const char* here;
};

// Each text that names something of the other system, exactly as its caller writes it, and
// the French form shown on Linux. Only those words change: "Mac" becomes "PC" (same gender),
// "macOS" the system, the Finder the file manager, Cmd Ctrl, the App Store and Software
// Update the software center, the System Settings the system settings. Each form has its own
// English row. Texts whose subject does not exist here are left out, as their screens and
// buttons are not shown on Linux.
constexpr Row kRows[] = {
    {"%@ copies laissées en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche.",
     "%@ copies laissées en place : l'original a changé ou disparu, ou le système a refusé. Relance la recherche."},
    {"%@ éléments de la Corbeille n'ont pas pu être supprimés (protégés ou verrouillés). Vide-la depuis le Finder.",
     "%@ éléments de la Corbeille n'ont pas pu être supprimés (protégés ou verrouillés). Vide-la depuis le gestionnaire de fichiers."},
    {"1 copie laissée en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche.",
     "1 copie laissée en place : l'original a changé ou disparu, ou le système a refusé. Relance la recherche."},
    {"1 élément de la Corbeille n'a pas pu être supprimé (protégé ou verrouillé). Vide-la depuis le Finder.",
     "1 élément de la Corbeille n'a pas pu être supprimé (protégé ou verrouillé). Vide-la depuis le gestionnaire de fichiers."},
    {"Activé : Glimbo s'ouvre quand tu allumes ton Mac.", "Activé : Glimbo s'ouvre quand tu allumes ton PC."},
    {"Apple ne laisse pas les autres apps lire leurs mises à jour. L'App Store te les montre en un clic.",
     "Les apps installées par la logithèque se mettent à jour depuis elle. Elle te les montre en un clic."},
    {"Apps de l'App Store", "Apps de la logithèque"},
    {"Copies laissées par les outils de code (npm, Homebrew, Xcode). Ils se retéléchargent si besoin.",
     "Copies laissées par les outils de code (npm, pip, Homebrew). Ils se retéléchargent si besoin."},
    {"Glimbo n'a pas pu retirer cette app. Retire-la depuis Réglages Système › Général › Ouverture.",
     "Glimbo n'a pas pu retirer cette app. Retire-la depuis les réglages du système, parmi les applications au démarrage."},
    {"Il gère le son de ton Mac.", "Il gère le son de ton PC."},
    {"Je fais le tour de ton Mac…", "Je fais le tour de ton PC…"},
    {"Je regarde ce qui travaille sur ton Mac.", "Je regarde ce qui travaille sur ton PC."},
    {"L'app se ferme comme avec Cmd+Q. Si un document n'est pas enregistré, elle te le demandera.",
     "L'app se ferme comme avec Ctrl+Q. Si un document n'est pas enregistré, elle te le demandera."},
    {"Lancé par macOS", "Lancé par le système"},
    {"Les .dmg et .pkg dans Téléchargements. Une fois l'app installée, ils ne servent plus. Ils vont à la Corbeille.",
     "Les .deb, .rpm, .AppImage, .flatpak et autres installeurs dans Téléchargements. Une fois l'app installée, ils ne servent plus. Ils vont à la Corbeille."},
    {"Les petits réglages qui remettent le Mac d'aplomb. macOS te demande ton mot de passe une fois.",
     "Les petits réglages qui remettent le PC d'aplomb. Le système te demande ton mot de passe une fois."},
    {"Mac", "PC"},
    // Safari does not exist here, nor its processes.
    {"Mesuré toutes les 3 secondes tant que cet écran est ouvert, comme le Moniteur d'activité. Les processus d'une app sont comptés avec elle : les onglets et extensions de Chrome, Firefox, Edge ou Brave aussi. Ceux de Safari tournent dans des processus de macOS, affichés à part sous le nom com.apple.WebKit.WebContent.",
     "Mesuré toutes les 3 secondes tant que cet écran est ouvert, comme le moniteur système. Les processus d'une app sont comptés avec elle : les onglets et extensions de Chrome, Firefox, Edge ou Brave aussi."},
    {"Mon Mac", "Mon PC"},
    {"Ouvrir Mise à jour de logiciels", "Ouvrir la logithèque"},
    {"Ouvrir l'App Store", "Ouvrir la logithèque"},
    {"Pourquoi ton Mac s'éteint lentement", "Pourquoi ton PC s'éteint lentement"},
    // Slow shutdowns are read from the system's log here, not from shutdown reports.
    {"Quand une app refuse de se fermer, macOS attend avant de s'éteindre, et le démarrage suivant est plus lent. Glimbo lit les rapports de ces 30 derniers jours.",
     "Quand une app refuse de se fermer, le système attend avant de s'éteindre, et le démarrage suivant est plus lent. Glimbo lit le journal de ces 30 derniers jours."},
    {"Refusées. Tu peux les autoriser dans Réglages Système › Notifications › Glimbo.",
     "Refusées. Tu peux les autoriser dans les réglages du système, rubrique Notifications."},
    {"Réglages et données laissés par des apps qui ne sont plus sur ton Mac. Vérifie la liste : tout part à la Corbeille.",
     "Réglages et données laissés par des apps qui ne sont plus sur ton PC. Vérifie la liste : tout part à la Corbeille."},
    {"S'ouvrent quand tu allumes ton Mac", "S'ouvrent quand tu allumes ton PC"},
    // The kernel does not tell what the maker designed the battery for.
    {"Ta batterie a dépassé les %@ cycles prévus par Apple : elle va s'user plus vite à partir de maintenant.",
     "Ta batterie a dépassé les %@ cycles que tiennent la plupart des batteries : elle va s'user plus vite à partir de maintenant."},
    {"Ta batterie ne tient plus que %@ % de sa charge d'origine. Apple conseille de la remplacer sous 80 %.",
     "Ta batterie ne tient plus que %@ % de sa charge d'origine. Les fabricants conseillent de la remplacer sous 80 %."},
    {"Ton Mac respire. Refais un nettoyage toutes les deux ou trois semaines.",
     "Ton PC respire. Refais un nettoyage toutes les deux ou trois semaines."},
    {"Un composant de macOS", "Un composant du système"},
    {"Une mesure toutes les 10 minutes quand Glimbo est ouvert (fenêtre ou barre de menu). Gardé 30 jours sur ton Mac, jamais envoyé.",
     "Une mesure toutes les 10 minutes quand Glimbo est ouvert (fenêtre ou barre de menu). Gardé 30 jours sur ton PC, jamais envoyé."},
    {"Une mise à jour de macOS est disponible.", "Une mise à jour du système est disponible."},
    {"Voir dans le Finder", "Voir dans le gestionnaire de fichiers"},
    {"Zibou note l'état de ton Mac toutes les 10 minutes, quand Glimbo est ouvert. Les tendances arrivent après quelques heures.",
     "Zibou note l'état de ton PC toutes les 10 minutes, quand Glimbo est ouvert. Les tendances arrivent après quelques heures."},
    {"macOS", "Système"},
    // Glimbo needs no signature to open at login here.
    {"macOS a refusé ce réglage. C'est normal tant que Glimbo n'est pas signé par Apple. Tu peux l'ajouter à la main dans Réglages Système › Général › Ouverture.",
     "Le système a refusé ce réglage. Tu peux l'ajouter à la main dans les réglages du système, parmi les applications au démarrage."},
    {"macOS a refusé l'entretien. Rien n'a été changé.", "Le système a refusé l'entretien. Rien n'a été changé."},
    {"macOS cherche ses mises à jour. Ça peut prendre une minute…", "Le système cherche ses mises à jour. Ça peut prendre une minute…"},
    {"macOS est à jour.", "Le système est à jour."},
    {"macOS n'a pas répondu à temps. Ouvre Mise à jour de logiciels pour vérifier.",
     "Le système n'a pas répondu à temps. Ouvre la logithèque pour vérifier."},
    {"macOS signale un défaut de la batterie. Fais-la vérifier par Apple ou un réparateur agréé.",
     "Le système signale un défaut de la batterie. Fais-la vérifier par le fabricant de ton PC ou un réparateur agréé."},
};

}  // namespace

// Built once, on the first lookup; read-only afterwards.
const QHash<QString, QString>& I18n::wording() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    t.reserve(int(std::size(kRows)));
    for (const Row& row : kRows) t.insert(QString::fromUtf8(row.french), QString::fromUtf8(row.here));
    return t;
  }();
  return table;
}
