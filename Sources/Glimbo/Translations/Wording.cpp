/*
 * Supplies the French wording shown on Linux as a hash from a complete French text to its
 * replacement. The pairs sit in a constant array of C strings, and the first call to
 * I18n::wording() converts them to QString and puts them in a hash that lives as long as the
 * program. Later calls hand back that same hash by reference, without touching the array again.
 * Matching is by whole string, so a caller's text and its row have to change together: if they
 * differ by a single space or accent, the lookup finds nothing and no error is raised.
 */
#include "Core/I18nWording.h"

#include <iterator>

namespace {

// A pair of plain pointers to string literals, which lets kRows be constexpr: the array needs no
// construction at program start and no QString exists until the first lookup. Whole sentences are
// paired because a swap of words would break the grammar around them. "Ta puce est chaude (%@
// °C)." becomes "Ton processeur est chaud (%@ °C).", where the possessive and the adjective follow
// the new gender, and "Un composant de macOS" becomes "Un composant du système", where the article
// merges with the preposition.
struct Row {
  // The lookup key, compared as a complete text and never as a part of one. The row for "Mac"
  // therefore does nothing for "Mon Mac", which has its own row, and "Santé du Mac" and "Santé du
  // Mac : " are two separate keys because the second ends with a colon and a space. Case, accents,
  // the ellipsis character and the French quotation marks all count. When a caller's sentence is
  // edited, this string needs the identical edit, or the row stops matching and the sentence keeps
  // its former words.
  const char* french;
  // The replacement text, stored as written. It keeps as many %@ placeholders as the key and in
  // the same order, so values prepared for the original sentence still fit: "%@ utilise %@. Ferme
  // ce qui ne sert pas…" has two on both sides. Dropping one would leave a value with no place,
  // and adding one would leave a placeholder with no value. I18n::en() is keyed by French text, so
  // an English entry for this form has to use this exact string as its key, and rewording it here
  // means rewording that key too.
  const char* here;
};

// Each text that names something of the other system, exactly as its caller writes it, and
// the French form shown on Linux. Only those words change: "Mac" becomes "PC" (same gender),
// "macOS" the system, the Finder the file manager, Cmd Ctrl, the App Store and Software
// Update the software center, the System Settings the system settings, the menu bar the tray's
// notification area, dragging an app to the Trash removing it. Each form has its own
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
    {"Je regarde ce qui ralentit ton Mac…", "Je regarde ce qui ralentit ton PC…"},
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
    // The desktop's own search indexer does the other system's indexing here.
    {"Spotlight range tes fichiers pour la recherche. Ça s'arrête tout seul.",
     "L'indexeur du bureau range tes fichiers pour la recherche. Ça s'arrête tout seul."},
    // The kernel does not tell what the maker designed the battery for.
    {"Ta batterie a dépassé les %@ cycles prévus par Apple : elle va s'user plus vite à partir de maintenant.",
     "Ta batterie a dépassé les %@ cycles que tiennent la plupart des batteries : elle va s'user plus vite à partir de maintenant."},
    {"Ta batterie ne tient plus que %@ % de sa charge d'origine. Apple conseille de la remplacer sous 80 %.",
     "Ta batterie ne tient plus que %@ % de sa charge d'origine. Les fabricants conseillent de la remplacer sous 80 %."},
    {"Ton Mac respire. Refais un nettoyage toutes les deux ou trois semaines.",
     "Ton PC respire. Refais un nettoyage toutes les deux ou trois semaines."},
    {"Un composant de macOS", "Un composant du système"},
    {"Une mesure toutes les 10 minutes quand Glimbo est ouvert (fenêtre ou barre de menu). Gardé 30 jours sur ton Mac, jamais envoyé.",
     "Une mesure toutes les 10 minutes quand Glimbo est ouvert (fenêtre ou zone de notification). Gardé 30 jours sur ton PC, jamais envoyé."},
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
    {"macOS protège %@ : elle a été installée avec ton mot de passe. Le Finder vient de s'ouvrir dessus, glisse-la dans la Corbeille et tape ton mot de passe.",
     "Le système protège %@ : il faut ton mot de passe pour la retirer. Le gestionnaire de fichiers vient de s'ouvrir dessus."},
    {"macOS signale un défaut de la batterie. Fais-la vérifier par Apple ou un réparateur agréé.",
     "Le système signale un défaut de la batterie. Fais-la vérifier par le fabricant de ton PC ou un réparateur agréé."},
    {"%@ utilise %@. Ferme ce qui ne sert pas pour que ton Mac reste rapide.",
     "%@ utilise %@. Ferme ce qui ne sert pas pour que ton PC reste rapide."},
    {"Analyser mon Mac",
     "Analyser mon PC"},
    {"Aucune (Mac de bureau)",
     "Aucune (PC de bureau)"},
    {"Capacité de %@ % par rapport au neuf. Apple conseille un remplacement sous 80 % ou après 1 000 cycles.",
     "Capacité de %@ % par rapport au neuf. Les fabricants conseillent un remplacement sous 80 % ou après 1 000 cycles."},
    {"Chiffrement (FileVault)",
     "Chiffrement du disque"},
    {"Indisponibles sur ce Mac",
     "Indisponibles sur ce PC"},
    {"Je démarre avec ton Mac ?",
     "Je démarre avec ton PC ?"},
    {"Je lis la fiche de ton Mac…",
     "Je lis la fiche de ton PC…"},
    {"Je n'ai pas pu redémarrer ton Mac. Redémarre-le depuis le menu Apple.",
     "Je n'ai pas pu redémarrer ton PC. Redémarre-le depuis le menu du système."},
    {"Je surveille la santé de ton Mac : sa mémoire, son disque et sa température. Je te donne une note sur 100 et je te dis quoi faire, sans jargon.",
     "Je surveille la santé de ton PC : sa mémoire, son disque et sa température. Je te donne une note sur 100 et je te dis quoi faire, sans jargon."},
    {"Je vais faire le tour de ton Mac : nettoyage, applications, démarrage et gros fichiers. Ça prend une minute, et rien n'est supprimé sans toi.",
     "Je vais faire le tour de ton PC : nettoyage, applications, démarrage et gros fichiers. Ça prend une minute, et rien n'est supprimé sans toi."},
    {"La liste des sites visités. Celui de Safari peut revenir depuis tes autres appareils.",
     "La liste des sites visités."},
    {"La puce est à %@ °C et macOS la ralentit. Ferme les apps gourmandes ou pose le Mac sur une surface dure.",
     "Le processeur est à %@ °C et le système le ralentit. Ferme les apps gourmandes ou pose le PC sur une surface dure."},
    {"Le mail s'ouvre avec ta version, ton macOS et ton modèle de Mac déjà écrits. Ajoute juste ce qui s'est passé.",
     "Le mail s'ouvre avec ta version, ton système et ton modèle de PC déjà écrits. Ajoute juste ce qui s'est passé."},
    {"Les apps que tu as autorisées. Je ne change rien : pour retirer un accès, passe par les Réglages.",
     "Les apps que tu as autorisées. Je ne change rien : pour retirer un accès, passe par les réglages du système."},
    {"Mac qui chauffe",
     "PC qui chauffe"},
    {"Mémoire saturée, disque presque plein, Mac qui chauffe : je t'envoie une petite alerte. Jamais plus d'une par heure pour le même souci.",
     "Mémoire saturée, disque presque plein, PC qui chauffe : je t'envoie une petite alerte. Jamais plus d'une par heure pour le même souci."},
    {"Ouvrir Glimbo au démarrage du Mac",
     "Ouvrir Glimbo au démarrage du PC"},
    {"Quand macOS ralentit la puce pour la refroidir.",
     "Quand le système ralentit le processeur pour le refroidir."},
    {"Quand ton Mac n'a pas redémarré depuis 7 jours.",
     "Quand ton PC n'a pas redémarré depuis 7 jours."},
    {"Redémarrer ton Mac ?",
     "Redémarrer ton PC ?"},
    {"Santé du Mac : ",
     "Santé du PC : "},
    {"Ta mémoire est presque pleine (%@). Ton Mac ralentit.",
     "Ta mémoire est presque pleine (%@). Ton PC ralentit."},
    {"Ton Mac chauffe",
     "Ton PC chauffe"},
    {"Ton Mac chauffe (%@ °C). macOS ralentit la puce pour la refroidir.",
     "Ton PC chauffe (%@ °C). Le système ralentit le processeur pour le refroidir."},
    {"Ton Mac chauffe. macOS ralentit la puce pour la refroidir.",
     "Ton PC chauffe. Le système ralentit le processeur pour le refroidir."},
    {"Ton Mac n'a pas redémarré depuis %@ jours. Un redémarrage vide la mémoire.",
     "Ton PC n'a pas redémarré depuis %@ jours. Un redémarrage vide la mémoire."},
    {"Ton Mac tourne depuis %@ jours. Un redémarrage vide la mémoire et le rend plus rapide.",
     "Ton PC tourne depuis %@ jours. Un redémarrage vide la mémoire et le rend plus rapide."},
    {"Ton Mac utilise %@ de disque comme mémoire de secours : c'est lent.",
     "Ton PC utilise %@ de disque comme mémoire de secours : c'est lent."},
    {"Ton Mac, net et rapide",
     "Ton PC, net et rapide"},
    {"Ton disque est plein à %@. macOS ralentit sous 10 % libres.",
     "Ton disque est plein à %@. Le système ralentit sous 10 % libres."},
    {"macOS ralentit la puce pour la refroidir. Ferme les apps gourmandes ou pose le Mac sur une surface dure.",
     "Le système ralentit le processeur pour le refroidir. Ferme les apps gourmandes ou pose le PC sur une surface dure."},
    {"« Système » suit la langue de ton Mac : français s'il est en français, anglais sinon. En ce moment : %@.",
     "« Système » suit la langue de ton PC : français s'il est en français, anglais sinon. En ce moment : %@."},
    {"État selon macOS",
     "État selon le système"},
    {"Santé du Mac", "Santé du PC"},
    // The program lives in the tray's notification area here, not in a menu bar.
    {"Afficher Zibou dans la barre de menu", "Afficher Zibou dans la zone de notification"},
    {"Comme ça, je veille dès l'allumage, depuis la barre de menu. Je reste très léger : moins de 1 % du processeur.",
     "Comme ça, je veille dès l'allumage, depuis la zone de notification. Je reste très léger : moins de 1 % du processeur."},
    // Applications are not dragged to the Trash here: what their removal leaves lies in the home.
    {"Glisser une app à la Corbeille laisse derrière elle ses réglages et ses fichiers cachés. Ici, Glimbo retrouve tout et le range dans la Corbeille : si tu te trompes, tu peux encore la récupérer.",
     "Supprimer une app laisse derrière elle ses réglages et ses fichiers cachés dans ton dossier personnel. Ici, Glimbo les retrouve et les range dans la Corbeille : si tu te trompes, tu peux encore les récupérer."},
    // The welcome flow's access step and its picture of the settings.
    {"Sans lui, macOS m'empêche de regarder dans certains dossiers, comme ta Corbeille. Je ne lis jamais tes documents : je mesure seulement la place qu'ils prennent.",
     "Sans lui, le système m'empêche de regarder dans certains dossiers, comme ta Corbeille. Je ne lis jamais tes documents : je mesure seulement la place qu'ils prennent."},
    {"Clique sur « Ouvrir les Réglages » : macOS s'ouvre sur Confidentialité et sécurité.",
     "Clique sur « Ouvrir les Réglages » : les réglages du système s'ouvrent sur Confidentialité et sécurité."},
    {"Active l'interrupteur à côté de Glimbo, puis confirme avec ton mot de passe ou Touch ID.",
     "Active l'interrupteur à côté de Glimbo, puis confirme avec ton mot de passe si le système le demande."},
    {"Dans « Accès complet au disque », trouve Glimbo. S'il n'y est pas, clique sur + et choisis-le dans Applications.",
     "Dans « Accès complet au disque », trouve Glimbo. S'il n'y est pas, clique sur + et choisis-le parmi tes applications."},
    {"Touch ID et mot de passe", "Utilisateurs"},
    {"Réglages Système, Confidentialité et sécurité, Accès complet au disque, interrupteur de Glimbo",
     "Réglages du système, Confidentialité et sécurité, Accès complet au disque, interrupteur de Glimbo"},
    // A PC has a processor, not a chip.
    {"Chaud : la puce est ralentie", "Chaud : le processeur est ralenti"},
    {"Critique : la puce est ralentie", "Critique : le processeur est ralenti"},
    {"Puce", "Processeur"},
    {"Puce : %@ · %@", "Processeur : %@ · %@"},
    {"Puce : %@ · %@ · %@", "Processeur : %@ · %@ · %@"},
    {"Ta puce a dépassé 90 °C une fois.", "Ton processeur a dépassé 90 °C une fois."},
    {"Ta puce a dépassé 90 °C à %@ reprises.", "Ton processeur a dépassé 90 °C à %@ reprises."},
    {"Ta puce est chaude (%@ °C).", "Ton processeur est chaud (%@ °C)."},
    {"Ta puce est restée sous %@ °C.", "Ton processeur est resté sous %@ °C."},
    {"Température de la puce", "Température du processeur"},
};

}  // namespace

// Built once, on the first lookup; read-only afterwards.
const QHash<QString, QString>& I18n::wording() {
  // The lambda is called on the spot, so the hash is filled before it becomes the const static and
  // no half-filled table can be seen. C++ runs the initialiser of a local static once even when
  // several threads arrive together: the others wait until it has finished. Being local also means
  // that the table is built when first asked for, so a static object in another source file may
  // call wording() from its own constructor without depending on the order in which files are
  // initialised.
  static const QHash<QString, QString> table = [] {
    // A mutable working copy, needed because the static itself is const and takes no inserts.
    // QHash keeps no insertion order, so the order of the rows in the array serves the reader
    // alone, and code that iterates over the table must not expect to meet them in that order.
    QHash<QString, QString> t;
    // Room for all the rows is made at once, so the hash does not have to grow and rehash during
    // the loop. std::size takes the count from the array type, which means that a row added or
    // removed needs no number changed here. The cast turns the unsigned size_t into a signed value
    // for reserve(), with no risk of overflow for a table written by hand. This affects speed
    // alone: the contents would be the same without it.
    t.reserve(int(std::size(kRows)));
    // The literals hold accents, guillemets and degree signs as UTF-8 bytes, so they have to be
    // decoded as such. The "é" of "Santé du Mac" is the two bytes C3 A9, which fromUtf8 turns into
    // one character; fromLatin1 would give two, "Ã©", and the key would no longer equal the
    // caller's text. Each pointer is read up to its terminating zero. insert() replaces the value
    // of a key already present, so if two rows had the same French text the later one would win
    // silently.
    for (const Row& row : kRows) t.insert(QString::fromUtf8(row.french), QString::fromUtf8(row.here));
    // Returning the local by value costs no copy of the entries: the compiler builds it in place
    // or moves it, and QHash shares its data implicitly in any case.
    return t;
  }();
  // The reference stays valid until static objects are destroyed at program exit, so callers can
  // keep it and need not copy the table. Since nothing modifies the hash after it is built,
  // several threads can read it at once without a lock. A text with no row is simply absent:
  // value(text) then gives a null QString, whereas value(text, text) gives the text back
  // unchanged, so a caller has to provide for the missing case.
  return table;
}
