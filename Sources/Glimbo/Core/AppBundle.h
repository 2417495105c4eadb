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
void reportProblem();    // opens a pre-filled mail to the vendor's support address
QString supportAddress();  // the vendor's support address, shown in the settings' About tab

// The machine's model identifier as this platform tells it (empty when unknown).
QString modelIdentifier();
// The model text from an identifier and its French marketing name, in the active language.
QString modelText(const QString& identifier, const std::optional<QString>& frenchName);

struct Facts {
  QString version, build, os, model;
};
Facts facts();
QString diagnostics(const Facts& f);
// The mail that reportProblem opens; invalid when it cannot be formed.
QUrl reportUrl(const Facts& f);
}  // namespace AppBundle

// The vendor's web pages that the settings link to.
namespace AppLinks {
QUrl site();
QUrl legal();
QUrl privacy();
QUrl license();
}  // namespace AppLinks
