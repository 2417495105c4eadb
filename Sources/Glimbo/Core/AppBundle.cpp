#include "Core/AppBundle.h"

#include <QFile>
#include <QSysInfo>

#include "Core/I18n.h"
#include "Core/MacNames.h"
#include "Platform/Platform.h"

// Settings of the build: the vendor's web site and support address. They form the links and the
// problem report; the About tab also shows the address.
#ifndef GLIMBO_VENDOR_SITE
#define GLIMBO_VENDOR_SITE "https://www.glimbo.example"
#endif
#ifndef GLIMBO_SUPPORT_ADDRESS
#define GLIMBO_SUPPORT_ADDRESS "support@glimbo.example"
#endif

namespace {
constexpr const char* kVendorSite = GLIMBO_VENDOR_SITE;
constexpr const char* kSupportAddress = GLIMBO_SUPPORT_ADDRESS;

QUrl vendorPage(const char* path) {
  QUrl u(QString::fromUtf8(kVendorSite));
  if (*path) u.setPath(QString::fromUtf8(path));
  return u;
}
}  // namespace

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

QUrl reportUrl(const Facts& f) {
  const QString address = QString::fromUtf8(kSupportAddress);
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

QString supportAddress() { return QString::fromUtf8(kSupportAddress); }

void reportProblem() {
  const QUrl url = reportUrl(facts());
  if (url.isValid()) Platform::openUrl(url.toString(QUrl::FullyEncoded));
}

}  // namespace AppBundle

namespace AppLinks {
QUrl site() {
  static const QUrl u = vendorPage("");
  return u;
}
QUrl legal() {
  static const QUrl u = vendorPage("/mentions-legales");
  return u;
}
QUrl privacy() {
  static const QUrl u = vendorPage("/confidentialite");
  return u;
}
QUrl license() {
  static const QUrl u = vendorPage("/licence");
  return u;
}
}  // namespace AppLinks
