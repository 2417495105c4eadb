#include "Core/AppBundle.h"

#include <QFile>
#include <QSysInfo>

#include "Core/I18n.h"
#include "Core/MacNames.h"
#include "Platform/Platform.h"

// Settings of the build (CMake cache variables of the same names): the vendor's web site, its
// support address and the address problem reports go to. Each is empty unless the build sets it,
// and what it would form (links, the address line, the report) is then left out.
#ifndef GLIMBO_VENDOR_SITE
#define GLIMBO_VENDOR_SITE ""
#endif
#ifndef GLIMBO_SUPPORT_ADDRESS
#define GLIMBO_SUPPORT_ADDRESS ""
#endif
#ifndef GLIMBO_REPORT_ADDRESS
#define GLIMBO_REPORT_ADDRESS ""
#endif

namespace AppBundle {

QString version() {
#ifdef GLIMBO_VERSION
  const QString v = QStringLiteral(GLIMBO_VERSION);
  if (!v.isEmpty()) return v;
#endif
  return QStringLiteral("dev");
}

QString build() {
#ifdef GLIMBO_BUILD
  const QString b = QStringLiteral(GLIMBO_BUILD);
  if (!b.isEmpty()) return b;
#endif
  return QStringLiteral("0");
}

QString modelIdentifier() { return Platform::machineModel(); }

QString modelText(const QString& identifier, const std::optional<QString>& frenchName) {
  if (!frenchName || frenchName->isEmpty()) return identifier;
  return MacNames::shown(*frenchName) + QStringLiteral(" (") + identifier + u')';
}

QString macModel() {
  const QString id = modelIdentifier();
  return modelText(id, MacNames::name(id));
}

// This system has no "macOS" version to tell: its own name and version stand in its place.
QString macOSVersion() { return QSysInfo::prettyProductName(); }

Facts facts() { return {version(), build(), macOSVersion(), macModel()}; }

QString diagnostics(const Facts& f) {
  const QStringList lines = {
      QStringLiteral("Glimbo ") + f.version + QStringLiteral(" (build ") + f.build + u')',
      f.os,
      L("Mac") + QStringLiteral(" : ") + f.model,
      L("Langue") + QStringLiteral(" : ") + (I18n::english ? QStringLiteral("English") : QStringLiteral("Français")),
  };
  return lines.join(u'\n');
}

QString diagnostics() { return diagnostics(facts()); }

Vendor vendor() {
  return {QString::fromUtf8(GLIMBO_VENDOR_SITE).trimmed(), QString::fromUtf8(GLIMBO_SUPPORT_ADDRESS).trimmed(),
          QString::fromUtf8(GLIMBO_REPORT_ADDRESS).trimmed()};
}

QUrl reportUrl(const Facts& f, const QString& address) {
  if (address.isEmpty()) return {};
  const QString subject = L("Problème avec Glimbo %@", f.version);
  const QString body = L("Décris ce qui s'est passé :") + QStringLiteral("\n\n\n---\n") + diagnostics(f);
  // Every reserved character of the texts is encoded, so "&", "=" or "+" in them stay text.
  const QString query = QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
                        QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(address);
  url.setQuery(query, QUrl::StrictMode);
  return url.isValid() ? url : QUrl();
}

void reportProblem(const QString& address) {
  const QUrl url = reportUrl(facts(), address);
  if (url.isValid()) Platform::openUrl(url.toString(QUrl::FullyEncoded));
}

}  // namespace AppBundle

namespace AppLinks {
Pages pages(const QString& site) {
  const QUrl home(site, QUrl::StrictMode);
  // Only a web address forms links; anything else leaves them out.
  if (site.isEmpty() || !home.isValid() || (home.scheme() != QLatin1String("https") && home.scheme() != QLatin1String("http")) ||
      home.host().isEmpty())
    return {};
  const auto page = [&home](const char* path) {
    QUrl u = home;
    u.setPath(QString::fromUtf8(path));
    return u;
  };
  return {page("/mentions-legales"), page("/confidentialite"), page("/licence"), home};
}
}  // namespace AppLinks
