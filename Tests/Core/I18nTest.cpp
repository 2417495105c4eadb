/*
 * Checks the steps a shown text goes through: a rule decides between French and English, the
 * lookup keeps the French text when it has no entry, and values are put in its placeholders. The
 * audit tests then write small source folders and compare the texts found there with a table of
 * translations and a table of alternative wordings. The printed summary and its exit code are held
 * fixed too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Core/I18n.h"
#include "Core/I18nWording.h"

TEST(I18n, FillTable) {
  struct Case {
    QString text;
    QStringList values;
    QString expected;
  };
  // A plain %@ takes the next value, while a numbered one picks by position without moving that
  // place on: in "%1$@ et %@" both give a. Values too many are dropped, and a placeholder without
  // a value stays visible.
  const QList<Case> cases = {
      {"%@ sur %@ prévus", {"3", "5"}, "3 sur 5 prévus"},
      {"%@ sur %@ prévus", {"3"}, "3 sur %@ prévus"},
      {"%@ sur %@ prévus", {"3", "5", "7"}, "3 sur 5 prévus"},
      {"%2$@ puis %1$@", {"a", "b"}, "b puis a"},
      {"%1$@ et %@", {"a", "b"}, "a et a"},
      {"pas de valeur", {}, "pas de valeur"},
      // A value is never searched for placeholders again.
      {"Fichier %@ (%@)", {"50 %@", "x"}, "Fichier 50 %@ (x)"},
      {"%1$@ %@", {"%@"}, "%@ %@"},
      {"100 %", {"a"}, "100 %"},
  };
  for (const Case& c : cases) EXPECT_EQ(I18n::fill(c.text, c.values), c.expected) << c.text.toStdString();
}

TEST(I18n, LookupKeepsFrenchWithoutEntryAndConvertsValues) {
  I18n::english = false;
  EXPECT_EQ(L("Texte sans entrée %@ %@", 12345, QStringLiteral("x")), QStringLiteral("Texte sans entrée 12345 x"));
  I18n::english = true;
  EXPECT_EQ(L("Texte sans entrée %@", -3), QStringLiteral("Texte sans entrée -3"));
  // Back to French, since the flag outlives this test.
  I18n::english = false;
}

TEST(I18n, PlaceholderCount) {
  EXPECT_EQ(I18n::placeholders("%1$@ et %1$@ et %@"), 2);
  EXPECT_EQ(I18n::placeholders("aucun"), 0);
  // A repeated number counts once, but a number is not matched with the plain ones: this gives 3
  // although two values would fill it.
  EXPECT_EQ(I18n::placeholders("%@ %@ %2$@"), 3);
}

TEST(I18n, LanguageRule) {
  using I18n::Lang;
  EXPECT_FALSE(I18n::resolve(Lang::system, {"fr-CA"}));
  // The first system language decides: German leads here, so the answer is English although French
  // follows. An empty list gives French.
  EXPECT_TRUE(I18n::resolve(Lang::system, {"de-DE", "fr"}));
  EXPECT_FALSE(I18n::resolve(Lang::system, {}));
  EXPECT_FALSE(I18n::resolve(Lang::fr, {"en"}));
  EXPECT_TRUE(I18n::resolve(Lang::en, {"fr"}));
}

TEST(I18n, AuditOnFixtureFolder) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("Sub");
  QDir(dir.path()).mkpath("Translations");
  auto write = [&](const QString& rel, const QByteArray& content) {
    QFile f(dir.path() + "/" + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  };
  write("A.cpp",
        "auto a = L(\"Bonjour\");\n"
        "auto b = L(\"Dit \\\"oui\\\"\\nensuite\", 1);\n"
        "auto c = LL(\"Pas une clé\");\n"
        "auto d = L(variable);\n"
        "auto e = K(\"Marqué\");\n");
  write("Sub/B.h", "auto f = L(\"Profond\");\n");
  write("Translations/T.cpp", "auto g = L(\"Ignoré\");\n");
  write("notes.txt", "L(\"Pas une source\")\n");

  const QHash<QString, QString> table = {
      {"Bonjour", "Hello"},
      {"Profond %@", "Deep"},
      {"Tiret", "Dash — here"},
  };
  const I18n::AuditResult r = I18n::audit(dir.path(), table);
  EXPECT_TRUE(r.found);
  // The four are Bonjour, the one with quotes, Marqué and Profond; LL, a variable argument, the
  // Translations folder and a .txt file give none. Escapes are decoded before the lookup, and
  // Profond stays missing because the table's key carries a placeholder.
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.missing, (QStringList{"Dit \"oui\"\nensuite", "Marqué", "Profond"}));
  EXPECT_EQ(r.problems, (QStringList{"nombre de %@ différent : Profond %@", "tiret long : Tiret"}));

  QString text;
  QTextStream out(&text);
  EXPECT_EQ(I18n::printAudit(r, dir.path(), out), 1);
  EXPECT_TRUE(text.endsWith("4 textes, 3 sans traduction, 2 problèmes\n"));

  const I18n::AuditResult none = I18n::audit(dir.path() + "/absent", table);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.total, 0);
  EXPECT_TRUE(none.missing.isEmpty());
}

// The wording table is checked against the sources and the English table like the texts are.
TEST(I18n, AuditChecksTheWordingTable) {
  QTemporaryDir dir;
  QFile f(dir.path() + "/A.cpp");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("auto a = L(\"Voir dans le Finder\");\nauto b = L(\"%@ sur ton Mac\", 2);\n");
  f.close();
  const QHash<QString, QString> table = {
      {"Voir dans le Finder", "Show in Finder"},
      {"Voir dans le gestionnaire de fichiers", "Show in the file manager"},
      {"%@ sur ton Mac", "%@ on your Mac"},
      {"%@ sur ton PC", "%@ on your PC"},
  };
  struct Case {
    const char* name;
    QHash<QString, QString> wording;
    QStringList missing;
    QStringList problems;
  };
  // Each row maps a source text to the form shown instead. The form needs its own English row, the
  // text must occur in the sources, both must hold as many placeholders, and they must differ;
  // each failing case breaks just one of these rules.
  const QList<Case> cases = {
      {"sound rows", {{"Voir dans le Finder", "Voir dans le gestionnaire de fichiers"}, {"%@ sur ton Mac", "%@ sur ton PC"}}, {}, {}},
      {"a form without its English row", {{"Voir dans le Finder", "Voir dans l'explorateur"}}, {"Voir dans l'explorateur"}, {}},
      {"a key no source uses",
       {{"Ouvrir l'App Store", "Voir dans le gestionnaire de fichiers"}},
       {},
       {"formulation pour un texte absent des sources : Ouvrir l'App Store"}},
      {"a form that loses a value",
       {{"%@ sur ton Mac", "Voir dans le gestionnaire de fichiers"}},
       {},
       {"nombre de %@ différent dans la formulation : %@ sur ton Mac"}},
      {"a form that changes nothing",
       {{"Voir dans le Finder", "Voir dans le Finder"}},
       {},
       {"formulation identique au texte : Voir dans le Finder"}},
  };
  for (const Case& c : cases) {
    const I18n::WordingAudit w = I18n::auditAll(dir.path(), table, c.wording);
    EXPECT_EQ(w.texts.missing, c.missing) << c.name;
    EXPECT_EQ(w.texts.problems, c.problems) << c.name;
    EXPECT_EQ(w.rows, c.wording.size()) << c.name;
    QString text;
    QTextStream out(&text);
    const bool sound = c.missing.isEmpty() && c.problems.isEmpty();
    EXPECT_EQ(I18n::printAudit(w, dir.path(), out), sound ? 0 : 1) << c.name;
    // The wording table's count on its own line, then the summary alone as the last line.
    const QStringList lines = text.split(u'\n');
    ASSERT_GE(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines.last(), QString()) << text.toStdString();
    // The text ends in a newline, so split leaves an empty last piece: with the smallest accepted
    // output, two lines, this reads index 0.
    EXPECT_EQ(lines.at(lines.size() - 3), QStringLiteral("%1 formulations pour Linux").arg(c.wording.size())) << c.name;
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("2 textes, %1 sans traduction, %2 problèmes")
                                              .arg(c.missing.size()).arg(c.problems.size()))
        << c.name;
  }
}
