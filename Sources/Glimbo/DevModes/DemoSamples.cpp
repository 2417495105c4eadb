// The sample lists of the demonstration: journal, cleaning categories, applications, agents,
// large files, machine description and history.
#include <QTimeZone>
#include <algorithm>
#include <cmath>

#include "Cleaning/Cleaner.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "DevModes/DemoData.h"

namespace {
// The French or the English form of a sample name.
QString pick(const char* french, const char* english) {
  return QString::fromUtf8(Demo::english ? english : french);
}

QString underHome(const QString& relative) { return Disk::home() + u'/' + relative; }

QDateTime daysBefore(const QDateTime& now, qint64 days) { return now.addSecs(-days * 86'400); }

// The home Trash's files folder, where the desktop's Trash keeps what it holds.
const QString kTrash = QStringLiteral(".local/share/Trash/files");

// An item moved to the home Trash under its own name.
JournalEntry::Item trashed(const QString& relative, qint64 size) {
  JournalEntry::Item i;
  i.original = underHome(relative);
  i.inTrash = underHome(kTrash + u'/' + relative.section(u'/', -1));
  i.size = size;
  return i;
}

// An item deleted for good.
JournalEntry::Item deleted(const QString& path, qint64 size) {
  JournalEntry::Item i;
  i.original = path;
  i.size = size;
  return i;
}

JournalEntry entry(const QDateTime& date, JournalEntry::Kind kind, const QString& title, qint64 freed,
                   const QList<JournalEntry::Item>& items) {
  JournalEntry e;
  e.id = QUuid::createUuid();
  e.date = date;
  e.kind = kind;
  e.title = title;
  e.freed = freed;
  e.items = items;
  return e;
}

QString backupName() { return pick("Sauvegarde-iPhone-2023.zip", "iPhone-Backup-2023.zip"); }

// A category as the scan names it, with the demonstration's items and first tick.
CleanCategory category(const char* id, bool selected, const QList<std::pair<QString, qint64>>& items) {
  CleanCategory c = Cleaner::category(id);
  c.selected = selected;
  for (const auto& [relative, size] : items) c.items << CleanItem(underHome(relative), size);
  return c;
}

BigFile bigFile(const QDateTime& now, const QString& relative, qint64 size, qint64 days) {
  BigFile f;
  f.url = underHome(relative);
  f.id = f.url;
  f.size = size;
  f.lastOpened = daysBefore(now, days);
  return f;
}

// A copy of a file kept under `keptFolder` with the same name.
BigFile duplicate(BigFile f, const QString& keptFolder) {
  const QString name = f.url.section(u'/', -1);
  f.duplicateOf = name;
  f.keepPath = underHome(keptFolder + u'/' + name);
  return f;
}

MacInfo::Row row(const QString& label, const QString& value, std::optional<bool> good = std::nullopt) {
  return MacInfo::Row(label, value, good);
}
}  // namespace

namespace Demo {

QString userFolder(const char* english) {
  static const std::pair<const char*, const char*> french[] = {
      {"Downloads", "Téléchargements"}, {"Videos", "Vidéos"}, {"Pictures", "Images"}, {"Desktop", "Bureau"}, {"Music", "Musique"}};
  if (!Demo::english)
    for (const auto& [en, fr] : french)
      if (qstrcmp(en, english) == 0) return QString::fromUtf8(fr);
  return QString::fromUtf8(english);
}

QString uninstalledApp() { return QStringLiteral("Jitsi Meet"); }

QList<JournalEntry> journal(const QDateTime& now) {
  using Kind = JournalEntry::Kind;
  QList<JournalEntry> out;

  QList<JournalEntry::Item> videos;
  const QString folder = pick("Photos-vacances", "Vacation-Photos");
  for (int n = 3200; n <= 3277; n += 7)
    videos << trashed(QStringLiteral("%1/%2/IMG_%3.MOV").arg(userFolder("Downloads"), folder).arg(n), n == 3200 ? 1'450'000'000 : 150'000'000);
  out << entry(now.addSecs(-2'100), Kind::duplicates, L("%@ doublons mis à la Corbeille", 12), 3'100'000'000, videos);

  // A video-call application gone from every other screen: only the journal still names it.
  QList<JournalEntry::Item> uninstalled;
  uninstalled << trashed(QStringLiteral("Applications/Jitsi-Meet.AppImage"), 480'000'000);
  static const char* const support[] = {
      ".config/Jitsi Meet",
      ".cache/jitsi-meet",
      ".config/jitsi-meet.conf",
      ".local/state/Jitsi Meet",
      ".local/share/Jitsi Meet",
      ".jitsi",
      ".local/share/applications/Jitsi-Meet.desktop",
      ".local/share/icons/hicolor/256x256/apps/jitsi-meet.png",
      ".config/autostart/jitsi-meet.desktop",
      ".config/systemd/user/jitsi-meet-updater.service",
      ".local/share/mime/packages/jitsi-meet.xml",
      ".var/app/org.jitsi.jitsi-meet",
      ".config/jitsi-meet-electron.json",
      ".cache/Jitsi Meet"};
  qint64 size = 6'000'000;
  for (const char* relative : support) {
    uninstalled << trashed(QString::fromLatin1(relative), size);
    size -= 300'000;
  }
  // The stated figure, not the sum of the items.
  out << entry(now.addSecs(-7'800), Kind::uninstall, L("%@ désinstallé (et %@ fichiers cachés)", uninstalledApp(), 14),
               520'000'000, uninstalled);

  // Six days ago the caches went, and the Trash was emptied of the backup put there the week
  // before; what the caches hold today has grown back since.
  out << entry(now.addSecs(-518'400), Kind::cleanup, L("Fichiers temporaires nettoyés"), 3'600'000'000,
               {deleted(underHome(QStringLiteral(".cache/spotify")), 1'300'000'000),
                deleted(underHome(QStringLiteral(".cache/google-chrome")), 1'200'000'000),
                deleted(underHome(QStringLiteral(".cache/slack")), 700'000'000),
                deleted(underHome(QStringLiteral(".cache/DaVinciResolve")), 400'000'000)});

  out << entry(now.addSecs(-518'580), Kind::cleanup, L("Corbeille vidée"), 7'300'000'000,
               {deleted(underHome(kTrash), 7'300'000'000)});

  const QString categories = (L("Fichiers temporaires des apps") + QStringLiteral(", ") + L("Journaux des apps")).toLower();
  out << entry(now.addSecs(-1'047'600), Kind::cleanup, L("Nettoyage (%@)", categories), 3'200'000'000,
               {deleted(underHome(QStringLiteral(".cache/google-chrome")), 1'700'000'000),
                deleted(underHome(QStringLiteral(".cache/spotify")), 1'000'000'000),
                deleted(underHome(QStringLiteral(".local/share/DaVinciResolve/logs")), 500'000'000)});

  out << entry(now.addSecs(-1'048'800), Kind::file, L("%@ mis à la Corbeille", backupName()), 5'680'000'000,
               {deleted(underHome(userFolder("Downloads") + u'/' + backupName()), 5'680'000'000)});
  return out;
}

QList<CleanCategory> cleanCategories() {
  const QString trashPhotos = kTrash + u'/' + pick("Anciennes-photos", "Old-Photos");
  const QString trashVideo = kTrash + u'/' + pick("Brouillons-video.mov", "Video-Drafts.mov");
  // The Trash holds what the journal says went there since it was last emptied, beside the
  // user's own.
  QList<std::pair<QString, qint64>> inTrash{{trashPhotos, 1'900'000'000}, {trashVideo, 660'000'000}};
  const QString home = Disk::home() + u'/';
  for (const JournalEntry& e : journal(Clock::now()))
    for (const JournalEntry::Item& i : e.items)
      if (i.inTrash) inTrash.append({i.inTrash->mid(home.size()), i.size});
  return {
      category("caches", true,
               {{QStringLiteral(".cache/spotify"), 1'400'000'000},
                {QStringLiteral(".cache/google-chrome"), 1'100'000'000},
                {QStringLiteral(".cache/slack"), 900'000'000},
                {QStringLiteral(".cache/zoom"), 500'000'000},
                {QStringLiteral(".cache/Tabulo"), 300'000'000}}),
      category("logs", true,
               {{QStringLiteral(".config/KivoMeet/logs"), 620'000'000}, {QStringLiteral(".local/share/DaVinciResolve/logs"), 480'000'000}}),
      category("trash", false, inTrash),
      category("installers", true,
               {{userFolder("Downloads") + QStringLiteral("/spotify-client_1.2.48_amd64.deb"), 290'000'000},
                {userFolder("Downloads") + QStringLiteral("/zoom_amd64.deb"), 250'000'000}}),
      // What removed Flatpak applications left in their data folders, to look over before it goes:
      // unticked, so what the screen offers to recover is what the optimisation's first line takes.
      category("orphans", false,
               {{QStringLiteral(".var/app/com.skype.Client"), 180'000'000},
                {QStringLiteral(".var/app/com.evernote.Evernote"), 80'000'000}}),
      category("dev", false, {}),
  };
}

QList<InstalledApp> installedApps(const QDateTime& now) {
  // Each one where the desktop's reading finds it: a package's program and its menu entry, a
  // Flatpak deployment by its id, an AppImage in ~/Applications.
  enum class From { package, flatpakSystem, flatpakUser, appImage };
  struct Named {
    const char* name;
    qint64 size;
    int days;
    From from;
    const char* id;  // the package, the Flatpak id or the AppImage's file name
  };
  // What runs in the activity and the tray was used today; the video editor made the export
  // that waits in the downloads.
  static const Named named[] = {
      {"Google Chrome", 1'400'000'000, 0, From::package, "google-chrome-stable"},
      {"DaVinci Resolve", 4'100'000'000, 0, From::package, "davinci-resolve"},
      {"Kdenlive", 820'000'000, 165, From::flatpakSystem, "org.kde.kdenlive"},
      {"Spotify", 612'000'000, 0, From::flatpakSystem, "com.spotify.Client"},
      {"Zoom", 480'000'000, 0, From::flatpakSystem, "us.zoom.Zoom"},
      {"Slack", 530'000'000, 0, From::flatpakSystem, "com.slack.Slack"},
      {"Obsidian", 450'000'000, 0, From::appImage, "Obsidian"},
      {"Discord", 390'000'000, 45, From::flatpakUser, "com.discordapp.Discord"},
      {"VLC", 190'000'000, 150, From::package, "vlc"},
      {"File Roller", 40'000'000, 400, From::package, "file-roller"},
      {"Firefox", 260'000'000, 1, From::package, "firefox"},
      {"Thunderbird", 240'000'000, 0, From::package, "thunderbird"},
      {"Dropbox", 310'000'000, 0, From::package, "dropbox"},
  };
  const QString userFlatpak = underHome(QStringLiteral(".local/share/flatpak"));
  const QString systemFlatpak = QStringLiteral("/var/lib/flatpak");
  auto make = [&](const QString& name, From from, const QString& id, qint64 size, const QDateTime& lastUsed) {
    InstalledApp a;
    a.id = QStringLiteral("demo:") + name;
    a.name = name;
    a.size = size;
    a.lastUsed = lastUsed;
    switch (from) {
      case From::package:
        a.kind = AppKind::package;
        a.package = id;
        a.entryId = id == QLatin1String("google-chrome-stable") ? QStringLiteral("google-chrome") : id;
        a.url = id == QLatin1String("google-chrome-stable") ? QStringLiteral("/opt/google/chrome/google-chrome")
                                                            : QStringLiteral("/usr/bin/") + id;
        a.entry = QStringLiteral("/usr/share/applications/") + a.entryId + QStringLiteral(".desktop");
        break;
      case From::flatpakSystem:
      case From::flatpakUser: {
        const bool user = from == From::flatpakUser;
        const QString root = user ? userFlatpak : systemFlatpak;
        a.kind = user ? AppKind::flatpakUser : AppKind::flatpakSystem;
        a.bundleID = id;
        a.entryId = id;
        a.url = root + QStringLiteral("/app/") + id;
        a.entry = root + QStringLiteral("/exports/share/applications/") + id + QStringLiteral(".desktop");
        break;
      }
      case From::appImage:
        a.kind = AppKind::appImage;
        a.entryId = id;
        a.url = underHome(QStringLiteral("Applications/") + id + QStringLiteral(".AppImage"));
        a.entry = underHome(QStringLiteral(".local/share/applications/") + id + QStringLiteral(".desktop"));
        break;
    }
    return a;
  };
  QList<InstalledApp> out;
  for (const Named& n : named) {
    // Used today reads as an hour ago.
    const QDateTime used = n.days == 0 ? now.addSecs(-3'600) : daysBefore(now, n.days);
    out << make(QString::fromUtf8(n.name), n.from, QString::fromLatin1(n.id), n.size, used);
  }
  static const char* const small[] = {
      "Flameshot", "Caffeine", "GNOME Calendar", "PeaZip", "Variety", "Mission Center", "CopyQ",
      "Celluloid", "OpenSnitch", "Meld", "Shotwell", "Rhythmbox", "Joplin", "Planify",
      "Foliate", "Gnote", "Krita", "darktable", "FileZilla", "Remmina", "KeePassXC",
      "Transmission", "Inkscape", "LibreOffice Calc", "LibreOffice Writer", "LibreOffice Impress", "Audacity", "Shotcut"};
  qint64 k = 0;
  for (const char* s : small) {
    const QString name = QString::fromUtf8(s);
    // Small tools come as packages, named as package names are: lower case, words joined by "-".
    const QString package = name.toLower().replace(u' ', u'-');
    out << make(name, From::package, package, 38'000'000 - 1'200'000 * k, daysBefore(now, 2 + 4 * k));
    ++k;
  }
  return out;
}

QList<BackgroundAgent> agents(bool fixed) {
  // The user's service-manager units, named as their unit files are; a repeating one is a timer.
  auto make = [](const char* id, const char* description, bool enabled, std::optional<qint64> interval, bool keepAlive,
                 BackgroundAgent::State state) {
    BackgroundAgent a;
    a.unit = true;
    a.id = QString::fromLatin1(id);
    a.description = QString::fromLatin1(description);
    a.plist = underHome(QStringLiteral(".config/systemd/user/") + a.id);
    a.enabled = enabled;
    a.interval = interval;
    a.keepAlive = keepAlive;
    a.state = state;
    return a;
  };
  using S = BackgroundAgent::State;
  // Repaired means switched off: the optimisation disables what keeps failing.
  const auto brokenOr = [fixed](qint32 status) { return fixed ? S{S::off, 0} : S{S::broken, status}; };
  return {
      make("dropbox-helper.service", "Dropbox Helper", !fixed, std::nullopt, false, brokenOr(1)),
      make("zoom-updater.service", "Zoom Updater", !fixed, std::nullopt, true, brokenOr(78)),
      make("flatpak-update.timer", "Flatpak Update", true, 3600, false, S{S::idle, 0}),
      make("google-updater.timer", "Google Updater", true, 3600, false, S{S::running, 0}),
      make("rclone-backup.timer", "Rclone Backup", true, 7200, false, S{S::idle, 0}),
  };
}

QList<BigFile> bigFiles(const QDateTime& now) {
  const QString movie = pick("Vacances-Italie-2024.mov", "Italy-Vacation-2024.mov");
  const QString wedding = pick("Mariage-Lison-montage.mov", "Lison-Wedding-edit.mov");
  QList<BigFile> out;
  out << duplicate(bigFile(now, userFolder("Downloads") + u'/' + movie, 4'600'000'000, 210), userFolder("Videos"));
  BigFile exported = bigFile(now, userFolder("Downloads") + u'/' + pick("Export-Kdenlive-final.mp4", "Kdenlive-Export-final.mp4"), 2'100'000'000, 160);
  exported.oldDownload = true;
  out << exported;
  BigFile photos = bigFile(now, userFolder("Downloads") + QStringLiteral("/Photos-2023.zip"), 1'800'000'000, 190);
  photos.alreadyExtracted = true;
  out << photos;
  BigFile installer = bigFile(now, userFolder("Downloads") + u'/' + QStringLiteral("onlyoffice-desktopeditors_amd64.deb"), 1'200'000'000, 230);
  installer.oldDownload = true;
  out << installer;
  out << duplicate(bigFile(now, userFolder("Downloads") + u'/' + wedding, 980'000'000, 95), userFolder("Videos"));
  out << bigFile(now, QStringLiteral("Documents/") + pick("Maquette-affiche.kra", "Poster-Mockup.kra"), 740'000'000, 12);
  out << bigFile(now, userFolder("Videos") + u'/' + pick("Tuto-montage.mp4", "Editing-Tutorial.mp4"), 610'000'000, 40);
  out << bigFile(now, userFolder("Desktop") + u'/' + pick("Enregistrement-reunion.mov", "Meeting-Recording.mov"), 560'000'000, 3);
  out << bigFile(now, pick("Documents/Cours/Cours-compta-S2.pdf", "Documents/Courses/Accounting-Course-S2.pdf"), 520'000'000, 20);

  // 62 phone videos that add up to exactly 1.22 GB: the last one takes what is left.
  const QString exportFolder = userFolder("Downloads") + u'/' + pick("Export-iPhone", "iPhone-Export");
  qint64 remainder = 1'220'000'000;
  for (int i = 0; i < 62; ++i) {
    const QString name = QStringLiteral("IMG_%1.MOV").arg(4810 + 3 * i);
    const qint64 size = i < 61 ? 19'557'000 + 40'000 * qint64(i) - 280'000 * qint64(i / 7) : remainder;
    remainder -= size;
    out << duplicate(bigFile(now, exportFolder + u'/' + name, size, 100 + i), userFolder("Pictures") + QStringLiteral("/iPhone"));
  }
  std::stable_sort(out.begin(), out.end(), [](const BigFile& a, const BigFile& b) { return a.size > b.size; });
  return out;
}

MacInfo macInfo() {
  // The laptop as this system's own reading gives it: the maker and the model as the firmware's
  // tables name them, the processor as the kernel lists it, the drive's own model name; neither
  // the graphics cores nor the memory's type, which the kernel does not tell.
  MacInfo m;
  m.fromKernel = true;
  m.laptop = true;
  m.marketingName = QStringLiteral("Dell Inc. XPS 13 9350");
  m.computerName = Demo::machineName();
  m.modelIdentifier = QStringLiteral("XPS 13 9350");
  m.modelNumber = QStringLiteral("0CDC");
  m.serial = QString(7, u'X');
  m.chip = QStringLiteral("Intel(R) Core(TM) Ultra 7 258V");
  m.cpuCores = L("%@ cœurs (%@ performance, %@ efficacité)", 8, 4, 4);
  m.memory = pick("16 Go", "16 GB");
  m.macOS = QStringLiteral("Ubuntu 24.04.3 LTS");
  m.kernel = QStringLiteral("6.14.0-29-generic");
  m.firmware = QStringLiteral("1.6.0");
  m.ssdName = QStringLiteral("SAMSUNG MZVL4512HBLU-00BL7");
  m.ssdTotal = 494'380'000'000;
  m.ssdFree = 96'000'000'000;
  m.ssdSmart = L("Vérifié, aucun problème");
  m.ssdVerified = true;
  m.hasBattery = true;
  m.batteryCharge = Demo::batteryCharge;
  m.batteryCycles = 312;
  m.batteryMaxCapacity = 91;
  m.batteryCondition = L("Bon état");
  m.batteryHealth = BatteryHealth{312, 1000, 6249, 5686, Demo::batteryCharge, Demo::batteryCharging, 31.0, false, std::nullopt};
  m.charging = Demo::batteryCharging;
  m.displays = {row(L("Écran intégré"), QStringLiteral("2560 × 1600 · 120 Hz"))};
  m.bluetooth = {row(QStringLiteral("WH-1000XM4"), L("connecté · batterie %@", pick("80 %", "80%")))};
  m.network = {row(L("Adresse sur ta box"), QStringLiteral("192.168.4.17")),
               row(L("Adresse Wi-Fi (MAC)"), QStringLiteral("02:5e:a1:7c:3b:d4"))};
  m.security = {row(L("Chiffrement du disque"), L("Activé"), true), row(L("Pare-feu"), L("Activé"), true)};
  return m;
}

QList<HistorySample> history(const QDateTime& now) {
  QList<HistorySample> out;
  out.reserve(720);
  for (int n = 720; n >= 1; --n) {
    HistorySample s;
    s.t = now.addSecs(-qint64(n) * 3'600);
    const int hour = s.t.toLocalTime().time().hour();
    const bool evening = hour >= 18 && hour <= 23;
    const double f = (std::sin(0.7 * n) + 1) * 0.5;
    s.mem = std::min(0.12 * f + (evening ? 0.84 : 0.58), 0.97);
    s.cpu = 0.1 * f + (evening ? 0.32 : 0.14);
    // A hot spike every 97 hours.
    s.temp = 12 * f + (evening ? 58 : 46) + (n % 97 == 0 ? 36 : 0);
    s.diskFree = 109'000'000'000 - qint64(720 - n) * 18'000'000;
    s.battery = 40 + int(55 * f);
    out << s;
  }
  return out;
}

}  // namespace Demo
