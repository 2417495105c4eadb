// Desktop entries: the one reader (every key's value, list and localised value; the Exec line's
// arguments, written out again and read back the same), then the same bytes as an autostart entry
// read as a login item, the applications' entries that name the programs' install folders, and the
// entries matched with running programs.
#include <unistd.h>

#include <algorithm>

#include "Cleaning/RunningApps.h"
#include "FuzzSupport.hh"
#include "Platform/DesktopEntry.h"
#include "Platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  if (const auto entry = Platform::DesktopEntry::parse(bytes)) {
    for (const QString& key : entry->keys()) {
      if (!entry->contains(key)) std::abort();
      (void)entry->value(key);
      for (const QString& item : entry->list(key))
        if (item.isEmpty()) std::abort();
      (void)entry->localized(key, QStringLiteral("fr_FR.UTF-8@euro"));
    }
    const QStringList args = Platform::execArguments(entry->value(QStringLiteral("Exec")));
    (void)Platform::execProgram(entry->value(QStringLiteral("Exec")));
    // A line's ends lose any white space, which the quoting leaves bare outside these.
    const auto bare = [](QChar c) { return c.isSpace() && c != u' ' && c != u'\t' && c != u'\n' && c != u'\r'; };
    if (!std::any_of(args.begin(), args.end(), [&](const QString& a) { return std::any_of(a.begin(), a.end(), bare); })) {
      const auto again = Platform::DesktopEntry::parse("[Desktop Entry]\nExec=" + Platform::desktopExec(args).toUtf8());
      if (!again || Platform::execArguments(again->value(QStringLiteral("Exec"))) != args) std::abort();
    }
  }
  const QString folder = fuzz::folder(QStringLiteral("applications"));
  const QString file = folder + QStringLiteral("/outil.desktop");
  fuzz::write(file, bytes);
  if (const auto entry = Platform::readAutostartEntry(file); entry && entry->name.isEmpty()) std::abort();
  (void)Platform::desktopApplications({folder}, fuzz::root() + QStringLiteral("/home"));
  const QString proc = fuzz::folder(QStringLiteral("proc"));
  fuzz::write(proc + QStringLiteral("/42/comm"), "outil\n");
  (void)RunningApps::keys(proc, {folder}, ::getuid());
  return 0;
}
