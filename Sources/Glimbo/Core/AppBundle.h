#pragma once
// Which copy of the program runs on which machine, and the problem report to the vendor.
#include <QString>
#include <QUrl>
#include <optional>

namespace AppBundle {
QString version();       // "dev" when the build gives none
QString build();         // "0" when the build gives none
QString macModel();      // marketing name and identifier, or the identifier alone
QString macOSVersion();  // the operating system's name and version
QString diagnostics();   // four lines: program, system, machine, language

// The vendor's addresses as the build sets them; each empty when it does not.
struct Vendor {
  QString site;     // the web site's home page
  QString support;  // the support address, shown in the settings' About tab
  QString report;   // where problem reports are mailed
};
Vendor vendor();
// Opens a pre-filled mail to `address`; nothing when it is empty.
void reportProblem(const QString& address);

// The machine's model identifier as this platform tells it (empty when unknown).
QString modelIdentifier();
// The model text from an identifier and its French marketing name, in the active language.
QString modelText(const QString& identifier, const std::optional<QString>& frenchName);

struct Facts {
  QString version, build, os, model;
};
Facts facts();
QString diagnostics(const Facts& f);
// The mail that reportProblem opens; invalid when it cannot be formed (no address).
QUrl reportUrl(const Facts& f, const QString& address);
}  // namespace AppBundle

// The vendor's web pages that the settings link to, from its site's home page; all empty when
// there is no site (or it is no web address).
namespace AppLinks {
struct Pages {
  QUrl legal, privacy, license, site;
};
Pages pages(const QString& site);
}  // namespace AppLinks
