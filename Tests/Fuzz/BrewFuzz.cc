// Homebrew's JSON list of outdated casks: rows only for well-formed tokens.
#include "Updates/BrewReader.h"
#include "Updates/UpdatesModel.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<AppUpdate> rows = BrewReader::parseBrew(fuzz::bytes(data, size));
  for (const AppUpdate& row : rows) {
    // The token is later passed to brew as an argument: it must have a token's form.
    if (row.source.kind != AppUpdate::Source::brew || !BrewReader::isCaskToken(row.source.token)) std::abort();
    (void)UpdatesModel::dedupeKey(row.name);
  }
  (void)UpdatesModel::merge({}, rows);
  return 0;
}
