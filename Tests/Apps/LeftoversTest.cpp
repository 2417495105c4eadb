/*
 * Checks which files a search offers as left behind by an application and which of them it ticks
 * for removal. Most tests build a fixture tree, describe an application with a record, call
 * findLeftovers with the lower-cased identifiers of the listed applications, and compare the
 * result as text in which a trailing " +" means ticked. Being offered and being ticked are
 * separate decisions: an entry can be listed yet left for the user to tick. The cases cover
 * matches by identifier, by name and by login entry, then the order and measured size of the
 * results.
 */
#include <gtest/gtest.h>

#include "AppsSupport.h"

using namespace appsfx;

namespace {

// Sorts the text because the search returns the largest entries first, and sizes do not matter to
// the tests that compare names. Expected lists must be sorted the same way before they are
// compared.
QStringList found(const Tree& t, const InstalledApp& app, const QSet<QString>& others) {
  QStringList out = shown(AppsModel::findLeftovers(app, others, t.env));
  out.sort();
  return out;
}

QStringList sorted(QStringList l) {
  l.sort();
  return l;
}

// The identifier keeps its capitals here, while the sets of listed identifiers passed to the
// search are lower-cased. The fixture also holds entries in both cases, so matching has to ignore
// case.
InstalledApp editorOf(const Tree& t) {
  return record(t.app(QStringLiteral("Editor")), QStringLiteral("Editor"), QStringLiteral("com.acme.Editor"));
}

// Every entry of the fixture Library that belongs to Editor, matched by identifier.
const QStringList byIdentifier = {
    QStringLiteral("Preferences/com.acme.Editor.plist"),
    QStringLiteral("Containers/com.acme.Editor"),
    QStringLiteral("Group Containers/ABCDE12345.com.acme.Editor"),
    QStringLiteral("Group Containers/group.com.acme.editor"),
    QStringLiteral("Saved Application State/com.acme.Editor.savedState"),
    QStringLiteral("Cookies/com.acme.Editor.binarycookies"),
};
// Kept apart from the other identifier matches because its key, com.acme.editor.tool, can belong
// to another application. It is then no longer offered for Editor at all, whereas the entries
// above stay listed in every case.
const QString tool = QStringLiteral("Application Support/com.acme.editor.tool");
// Matched by name.
const QStringList byName = {QStringLiteral("Application Support/Editor"), QStringLiteral("Caches/editor_cache")};

// Adds the mark that shown() gives a ticked entry, so "Caches/editor_cache" becomes
// "Caches/editor_cache +" when selected and stays as it is otherwise.
QStringList marked(const QStringList& entries, bool selected) {
  QStringList out;
  for (const QString& e : entries) out << e + (selected ? QStringLiteral(" +") : QString());
  return out;
}

}  // namespace

// Crosses what is installed, running or known to the system with three outcomes: whether the
// helper's folder is offered, whether identifier matches are ticked, and whether name matches are
// ticked.
TEST(Leftovers, MatchesByIdentifierAndNameAndRefusesOthers) {
  // The application's own identifier is part of the set, as it is when the set comes from the full
  // list. It must not count as another owner of its own files.
  const QSet<QString> own{QStringLiteral("com.acme.editor")};
  struct Case {
    const char* name;
    QSet<QString> installed;  // other listed applications (lower-cased identifiers)
    // Changes the fake system before the search. An empty function leaves the tree as built.
    std::function<void(Tree&)> system;
    bool toolOffered;
    bool idTicked, nameTicked;
  };
  // A helper that is installed or running elsewhere takes its own key and also unticks the name
  // matches, as any application of the same vendor would. One that the system merely knows
  // elsewhere takes its key but leaves the name matches ticked.
  const Case cases[] = {
      {"alone", {}, {}, true, true, true},
      {"same vendor installed: names untrusted", {QStringLiteral("com.acme.viewer")}, {}, true, true, false},
      {"helper identifier installed owns its key", {QStringLiteral("com.acme.editor.tool")}, {}, false, true, false},
      {"vendor identifier above the own does not claim", {QStringLiteral("com.acme")}, {}, true, true, true},
      {"helper running elsewhere owns its key", {},
       [](Tree& t) { t.sys->run(7, t / QStringLiteral("Elsewhere/Tool.app"), QStringLiteral("com.acme.Editor.Tool")); },
       false, true, false},
      {"helper running from inside the bundle is no claimant", {},
       [](Tree& t) {
         // The path lies inside Editor.app, so the process is part of Editor and the helper's
         // folder stays offered and ticked.
         t.sys->run(8, t.app(QStringLiteral("Editor")) + QStringLiteral("/Contents/Helpers/Tool.app"),
                    QStringLiteral("com.acme.Editor.Tool"));
       },
       true, true, true},
      {"running without a bundle still claims", {},
       [](Tree& t) {
         // The list is written directly here instead of through run(), so the lock that guards it
         // has to be taken by hand.
         QMutexLocker l(&t.sys->lock);
         // No bundle path is given, so nothing shows that the process belongs to Editor. Its
         // identifier alone is enough to claim the key.
         t.sys->running << RunningApp{9, QStringLiteral("com.acme.editor.tool"), std::nullopt, QString()};
       },
       false, true, false},
      {"system knows the helper elsewhere", {},
       [](Tree& t) { t.sys->known.insert(QStringLiteral("com.acme.editor.tool"), {t / QStringLiteral("Elsewhere/Tool.app")}); },
       false, true, true},
      {"system knows the helper inside the bundle", {},
       [](Tree& t) {
         // Same identifier as in the case before, but the known path is inside Editor.app, so it
         // claims nothing.
         t.sys->known.insert(QStringLiteral("com.acme.editor.tool"),
                             {t.app(QStringLiteral("Editor")) + QStringLiteral("/Contents/Helpers/Tool.app")});
       },
       true, true, true},
      {"second copy on disk: nothing ticked", {},
       [](Tree& t) {
         // The first path is the application being removed and the second is another copy that
         // would go on using the same files. Everything is still offered, but nothing is ticked.
         t.sys->known.insert(QStringLiteral("com.acme.editor"),
                             {t.app(QStringLiteral("Editor")), t / QStringLiteral("HomeApplications/Editor.app")});
       },
       true, false, false},
      {"second copy running: nothing ticked", {},
       [](Tree& t) { t.sys->run(10, t / QStringLiteral("Backup/Editor.app"), QStringLiteral("com.acme.editor")); },
       true, false, false},
      {"own copy running: ticks stay", {},
       [](Tree& t) { t.sys->run(11, t.app(QStringLiteral("Editor")), QStringLiteral("com.acme.Editor")); },
       true, true, true},
  };
  for (const Case& c : cases) {
    // A new tree for each case keeps processes and known paths of one case out of the next.
    Tree t;
    if (c.system) c.system(t);
    // For "alone" this gives six identifier and two name entries, and the helper's folder makes
    // nine, all ending in " +". With com.acme.viewer installed the same nine are listed, but the
    // two name entries lose the mark.
    QStringList expected = marked(byIdentifier, c.idTicked) + marked(byName, c.nameTicked);
    // The helper's folder is matched by identifier, so its tick follows idTicked and not
    // nameTicked.
    if (c.toolOffered) expected << tool + (c.idTicked ? QStringLiteral(" +") : QString());
    EXPECT_EQ(found(t, editorOf(t), own + c.installed), sorted(expected)) << c.name;
  }
}

TEST(Leftovers, NameRules) {
  Tree t;
  struct Case {
    const char* what;
    InstalledApp app;
    QStringList expected;
  };
  // Names come from the record and not from the bundle's file name: the NoInfo bundle recorded as
  // "Editor" finds the Editor folders. Without an identifier it gets neither the preferences nor
  // the containers.
  const Case cases[] = {
      // Three letters are too few to trust a name: only the identifier finds its files.
      {"short name", record(t / QStringLiteral("HomeApplications/Zed.app"), QStringLiteral("Zed"), QStringLiteral("dev.zed.Zed")),
       {QStringLiteral("Preferences/dev.zed.Zed.plist +")}},
      {"spaced name, lowered and compact",
       record(t / QStringLiteral("HomeApplications/Visual Studio Code.app"), QStringLiteral("Visual Studio Code"),
              QStringLiteral("com.microsoft.VSCode")),
       {QStringLiteral("Application Support/Visual Studio Code +"), QStringLiteral("Logs/visualstudiocode.log +")}},
      {"no identifier: by name only",
       record(t.app(QStringLiteral("NoInfo")), QStringLiteral("Editor"), std::nullopt), sorted(marked(byName, true))},
      {"nothing matches", record(t.app(QStringLiteral("Plain")), QStringLiteral("Nothing"), QStringLiteral("org.none.Nothing")), {}},
  };
  for (const Case& c : cases) {
    // Only the application itself is listed, so no other vendor's application can untick a name
    // match. A record without an identifier leaves the set empty.
    QSet<QString> others;
    if (c.app.bundleID) others.insert(c.app.bundleID->toLower());
    EXPECT_EQ(found(t, c.app, others), sorted(c.expected)) << c.what;
  }
}

// Sharing the first two parts of an identifier normally means sharing a vendor, which makes a name
// match doubtful. The prefixes below are used by unrelated applications, so they must not have
// that effect.
TEST(Leftovers, SharedVendorPrefixesKeepNamesTrusted) {
  Tree t;
  file(t.lib(QStringLiteral("Application Support/Tool/data")));
  // A folder of another name next to the matching one. It must stay out of every result below.
  file(t.lib(QStringLiteral("Application Support/Other/data")));
  for (const char* vendor : {"com.electron", "com.todesktop", "io.github", "com.github", "org.chromium", "com.apple"}) {
    const QString v = QString::fromUtf8(vendor);
    const InstalledApp app = record(t.app(QStringLiteral("Tool")), QStringLiteral("Tool"), v + QStringLiteral(".someone.Tool"));
    // For com.electron the set holds com.electron.someone.tool and com.electron.other.app. They
    // share two parts, yet the folder named Tool stays ticked.
    const QSet<QString> others{app.bundleID->toLower(), v + QStringLiteral(".other.app")};
    EXPECT_EQ(found(t, app, others), QStringList{QStringLiteral("Application Support/Tool +")}) << vendor;
  }
  // Any other vendor shared with another application unticks the name match.
  const InstalledApp app = record(t.app(QStringLiteral("Tool")), QStringLiteral("Tool"), QStringLiteral("com.someone.Tool"));
  // Both identifiers begin with com.someone, which is not one of the shared prefixes. The folder
  // is still listed, but without the mark.
  EXPECT_EQ(found(t, app, {QStringLiteral("com.someone.tool"), QStringLiteral("com.someone.other")}),
            QStringList{QStringLiteral("Application Support/Tool")});
}

TEST(Leftovers, TeamPrefixOnlyWhenTenUppercaseOrDigits) {
  Tree t;
  struct Case {
    const char* entry;
    bool offered;
  };
  // ABCDE12345 has ten characters and is accepted as a prefix. Nine, eleven or lower-case letters
  // are refused. Editorial is refused because the identifier must end at a dot or at the end of
  // the name.
  const Case cases[] = {
      {"ABCDE12345.com.acme.Editor", true},
      {"ABCDE1234.com.acme.Editor", false},
      {"abcde12345.com.acme.Editor", false},
      {"ABCDE123456.com.acme.Editor", false},
      {"group.com.acme.Editor.shared", true},
      {"com.acme.Editor.plist", true},
      {"com.acme.Editor.savedState", true},
      {"com.acme.Editorial", false},
      {"com.acme.Editor.PLIST", true},  // under the identifier even with the suffix left on
  };
  for (const Case& c : cases) {
    const QString folder = t / QStringLiteral("Solo");
    // Emptied each time so that the folder holds exactly one entry, which makes the number of
    // results, 0 or 1, the answer for that entry.
    QDir(folder).removeRecursively();
    file(folder + u'/' + QString::fromUtf8(c.entry));
    // Works on a copy so that the search sees the single folder alone, without the fixture
    // Library's own Editor entries adding to the count.
    AppsEnv env = t.env;
    env.libraryFolders = {folder};
    const auto found = AppsModel::findLeftovers(editorOf(t), {QStringLiteral("com.acme.editor")}, env);
    EXPECT_EQ(found.size(), c.offered ? 1 : 0) << c.entry;
  }
}

TEST(Leftovers, LargestFirstAndMeasured) {
  Tree t;
  // The 262144 bytes sit one level below the entry, so the entry comes first only if the search
  // measures what a folder contains.
  file(t.lib(QStringLiteral("Logs/com.acme.Editor/big.log")), QByteArray(256 * 1024, 'x'));
  const auto found = AppsModel::findLeftovers(editorOf(t), {QStringLiteral("com.acme.editor")}, t.env);
  // Stops here on an empty list, because first() needs at least one element.
  ASSERT_FALSE(found.isEmpty());
  EXPECT_EQ(found.first().url, t.lib(QStringLiteral("Logs/com.acme.Editor")));
  EXPECT_GE(found.first().size, 256 * 1024);
  // Equal sizes are allowed, so the order between them is left open.
  for (qsizetype i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].size, found[i].size);
  // A set drops duplicates, so equal counts prove that each id is unique. The uninstall tests tick
  // and untick entries by this id.
  QSet<QUuid> ids;
  for (const Leftover& l : found) ids.insert(l.id);
  EXPECT_EQ(ids.size(), found.size());
}

// What starts at login runs whatever it names: an entry or unit is ticked only when it runs the
// application itself; one of the same name is only listed; an identifier matches the whole name;
// masks, drop-in folders and entries that only hide a system one are never offered.
TEST(Leftovers, LoginEntriesAreTickedOnlyWhenTheyRunTheApplication) {
  struct Case {
    const char* what;
    std::function<InstalledApp(const Tree&)> app;
    std::function<void(const Tree&)> make;  // in the fixture home's login folders
    QStringList expected;
  };
  const auto autostart = [](const Tree& t, const QString& name) { return t / (QStringLiteral("home/.config/autostart/") + name); };
  const auto units = [](const Tree& t, const QString& name) { return t / (QStringLiteral("home/.config/systemd/user/") + name); };
  // A null id gives a record with no identifier, which leaves the name and the program as the only
  // ways to match.
  const auto inHome = [](const Tree& t, const QString& rel, const QString& name, const char* id, AppKind kind) {
    InstalledApp a = record(t / rel, name, id ? std::optional<QString>(QString::fromUtf8(id)) : std::nullopt);
    a.kind = kind;
    return a;
  };
  const QByteArray hiding = "[Desktop Entry]\nType=Application\nHidden=true\n";
  // The user's entry that hides a system one, a drop-in folder and the unit itself.
  const auto software = [&](const Tree& t) {
    // Hidden=true in a user's entry switches off the system entry of the same file name. Removing
    // it would let that program start again at login.
    file(autostart(t, "org.gnome.Software.desktop"), hiding);
    file(units(t, "org.gnome.Software.service.d/override.conf"), "[Service]\nEnvironment=X=1\n");
    file(units(t, "org.gnome.Software.service"), "[Service]\nExecStart=/usr/bin/gnome-software --gapplication-service\n");
  };
  const Case cases[] = {
      {"a daemon's entry and unit named like the application",
       [&](const Tree& t) { return inHome(t, "home/Apps/Syncthing", "Syncthing", nullptr, AppKind::home); },
       [&](const Tree& t) {
         // The program lies outside home/Apps/Syncthing, so both entries match by name only and
         // are listed without a tick.
         file(t / "bin/syncthing");
         file(autostart(t, "syncthing.desktop"), "[Desktop Entry]\nType=Application\nName=Start Syncthing\nExec=" +
                                                     (t / "bin/syncthing").toUtf8() + " serve --no-browser\n");
         file(units(t, "syncthing.service"), "[Unit]\nDescription=Syncthing\n[Service]\nExecStart=" + (t / "bin/syncthing").toUtf8() +
                                                 " serve\n");
       },
       {"autostart/syncthing.desktop", "user/syncthing.service"}},
      {"a unit of the same name", [&](const Tree& t) { return inHome(t, "Applications/Emacs.app", "Emacs", "org.gnu.Emacs", AppKind::bundle); },
       [&](const Tree& t) { file(units(t, "emacs.service"), "[Service]\nType=notify\nExecStart=/usr/bin/emacs --fg-daemon\n"); },
       {"user/emacs.service"}},
      {"a vendor's identifier is no prefix of its applications'",
       [&](const Tree& t) { return inHome(t, "home/Apps/Gnome", "GNOME", "org.gnome", AppKind::home); },
       software,
       {}},
      {"the exact identifier: listed, never its hiding entry nor its drop-ins",
       [&](const Tree& t) { return inHome(t, "home/Apps/Software", "Logiciels", "org.gnome.Software", AppKind::home); },
       software,
       {"user/org.gnome.Software.service"}},
      {"masks", [&](const Tree& t) { return inHome(t, "home/Apps/IBus", "IBus", "org.freedesktop.IBus", AppKind::home); },
       [&](const Tree& t) {
         // QFile::link does not create missing folders, so the units folder has to exist first.
         // The empty name gives the folder itself.
         QDir().mkpath(units(t, QString()));
         // A link to /dev/null is how systemd masks a unit. The names cover the exact identifier,
         // a longer name that begins with it and the plain application name, and none is offered.
         for (const char* unit : {"org.freedesktop.IBus.session.GNOME.service", "org.freedesktop.IBus.service", "ibus.service"})
           ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), units(t, QString::fromUtf8(unit))));
       },
       {}},
      {"its own program", [&](const Tree& t) { return inHome(t, "home/opt/Paint", "Paint", nullptr, AppKind::home); },
       [&](const Tree& t) {
         file(t / "home/opt/Paint/bin/paint");
         // The path is quoted and followed by an option. Both have to be taken off before it can
         // be recognised as a program inside home/opt/Paint.
         file(autostart(t, "paint.desktop"), "[Desktop Entry]\nType=Application\nName=Paint\nExec=\"" +
                                                 (t / "home/opt/Paint/bin/paint").toUtf8() + "\" --tray\n");
         // The leading "-" tells systemd to ignore a failure and is not part of the path. The unit
         // is ticked only if it is skipped.
         file(units(t, "paint.service"), "[Service]\nExecStart=-" + (t / "home/opt/Paint/bin/paint").toUtf8() + " --daemon\n");
         // Its name, yet another program's.
         file(units(t, "paint.timer"), "[Timer]\nOnCalendar=daily\n");
       },
       {"autostart/paint.desktop +", "user/paint.service +", "user/paint.timer"}},
      {"Flatpak running its identifier",
       [&](const Tree& t) {
         return inHome(t, "flatpak/app/org.flat.Draw/current/active/files", "Draw", "org.flat.Draw", AppKind::flatpakUser);
       },
       [&](const Tree& t) {
         // The options come before the identifier, so the first word after "run" is not the
         // application. The entry is ticked because the identifier follows them.
         file(autostart(t, "org.flat.Draw.desktop"),
              "[Desktop Entry]\nType=Application\nName=Draw\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 org.flat.Draw "
              "--minimized\n");
         // org.flat.Drawing begins with org.flat.Draw but is another application, so identifiers
         // are compared whole. The unit is listed for its name, draw, without a tick.
         file(units(t, "draw.service"), "[Service]\nExecStart=flatpak run org.flat.Drawing\n");
         // Runs the application, yet its file name is neither the identifier nor the name, so it
         // is not offered. The command decides the tick, not whether an entry is listed.
         file(units(t, "org.flat.Draw.Helper.service"), "[Service]\nExecStart=flatpak run org.flat.Draw\n");
       },
       {"autostart/org.flat.Draw.desktop +", "user/draw.service"}},
  };
  for (const Case& c : cases) {
    Tree t;
    // With no Library folders, whatever is found comes from the two login folders. It is shown
    // under their last part, "autostart" or "user".
    t.env.libraryFolders = {};
    t.env.loginFolders = {t / QStringLiteral("home/.config/autostart"), t / QStringLiteral("home/.config/systemd/user")};
    t.env.exactNames = true;
    c.make(t);
    const InstalledApp app = c.app(t);
    QSet<QString> others;
    if (app.bundleID) others.insert(app.bundleID->toLower());
    EXPECT_EQ(found(t, app, others), sorted(c.expected)) << c.what;
  }
}
