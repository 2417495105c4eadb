// The disk map's model: what a reading keeps, the breadcrumb, the cache, and superseded readings.
#include <gtest/gtest.h>

#include "Core/Fmt.h"
#include "Files/CarteModel.h"
#include "Files/CarteVue.h"
#include "FilesSupport.h"

namespace {
// A home whose children weigh known allocated sizes.
struct Map : fx::Home {
  std::unique_ptr<CarteModel> m = std::make_unique<CarteModel>(root);
  bool read() { return fx::waitFor([this] { return !m->enCours(); }); }
  QStringList names() const {
    QStringList out;
    for (const CarteModel::Bloc& b : m->blocs()) out << QFileInfo(b.url).fileName();
    return out;
  }
  const CarteModel::Bloc* bloc(const char* name) const {
    for (const CarteModel::Bloc& b : m->blocs())
      if (QFileInfo(b.url).fileName() == QLatin1String(name)) return &b;
    return nullptr;
  }
};
}  // namespace

TEST(Carte, ReadsChildrenFromTheFloorUp) {
  Map h;
  // 245 blocks is the first whole-block size of at least 1,000,000 bytes.
  fx::file(h / "at-floor.bin", 245 * fx::block);
  fx::file(h / "below-floor.bin", 244 * fx::block);
  fx::file(h / "Folder/a", 300 * fx::block);
  fx::file(h / "Folder/.hidden", 300 * fx::block);
  fx::file(h / "Tool.app/Contents/bin", 400 * fx::block);
  fx::file(h / ".secret/blob", 350 * fx::block);
  QTemporaryDir outside;
  fx::file(outside.path() + "/huge", 5000 * fx::block);
  QFile::link(outside.path(), h / "Link");
  ASSERT_EQ(fx::allocated(h / "at-floor.bin"), 1'003'520);
  ASSERT_EQ(fx::allocated(h / "below-floor.bin"), 999'424);

  h.m->ouvrir();
  EXPECT_TRUE(h.m->enCours());
  ASSERT_TRUE(h.read());
  EXPECT_EQ(h.names(), (QStringList{"Folder", "Tool.app", ".secret", "at-floor.bin"}));
  EXPECT_TRUE(h.bloc("Folder")->dossier);
  EXPECT_EQ(h.bloc("Folder")->octets, 600 * fx::block);
  EXPECT_FALSE(h.bloc("Tool.app")->dossier);
  EXPECT_TRUE(h.m->cached(h.root));

  // Already showing something: opening again reads nothing.
  fx::file(h / "late.bin", 1000 * fx::block);
  h.m->ouvrir();
  EXPECT_FALSE(h.m->enCours());
  EXPECT_EQ(h.m->blocs().size(), 4);
  // A file that grows keeps its old size until the folder is read again.
  h.m->remonter(0);
  EXPECT_FALSE(h.m->enCours());
  EXPECT_EQ(h.m->blocs().size(), 4);
  h.m->relire();
  EXPECT_TRUE(h.m->enCours());
  ASSERT_TRUE(h.read());
  EXPECT_EQ(h.names().first(), "late.bin");
}

TEST(Carte, EmptyOrUnreadableFoldersAreCachedEmpty) {
  Map h;
  fx::file(h / "Small/a", fx::block);
  h.m->entrer(h / "Small");
  ASSERT_TRUE(h.read());
  EXPECT_TRUE(h.m->blocs().isEmpty());
  EXPECT_TRUE(h.m->cached(h / "Small"));
  h.m->entrer(h / "Missing");
  ASSERT_TRUE(h.read());
  EXPECT_TRUE(h.m->blocs().isEmpty());
  EXPECT_TRUE(h.m->cached(h / "Missing"));
  EXPECT_EQ(h.m->chemin().size(), 3);
}

TEST(Carte, LeavingAReadingCancelsItAndNeverCachesIt) {
  Map h;
  fx::file(h / "Big/a", 500 * fx::block);
  QDir().mkpath(h / "Empty");
  h.m->ouvrir();
  ASSERT_TRUE(h.read());
  ASSERT_TRUE(h.m->cached(h.root));
  for (const char* folder : {"Big", "Empty"}) {
    // Back before the reading had a chance to publish anything. Big was measured on the way
    // and opens from its totals: it is read afresh here.
    h.m->entrer(h / folder);
    if (QByteArray(folder) == "Big") {
      EXPECT_FALSE(h.m->enCours());
      h.m->relire();
    }
    EXPECT_TRUE(h.m->enCours());
    h.m->remonter(0);
    EXPECT_FALSE(h.m->enCours());  // the home comes straight from the cache
    EXPECT_EQ(h.m->chemin(), QList<QString>{h.root});
    fx::waitFor([] { return false; }, 150);
    EXPECT_FALSE(h.m->cached(h / folder)) << folder;
    EXPECT_FALSE(h.m->enCours());
    EXPECT_EQ(h.names(), QStringList{"Big"});
  }
  // The current folder's own breadcrumb element keeps the path and starts its reading again.
  h.m->entrer(h / "Big");
  h.m->remonter(1);
  EXPECT_EQ(h.m->chemin().size(), 2);
  ASSERT_TRUE(h.read());
  EXPECT_TRUE(h.m->cached(h / "Big"));
}

TEST(Carte, SubfoldersOpenFromTheKeptTotals) {
  Map h;
  fx::file(h / "A/B/one", 300 * fx::block);
  fx::file(h / "A/B/C/two", 400 * fx::block);
  fx::file(h / "A/B/small", 10 * fx::block);
  fx::file(h / "A/B/Tool.app/x", 500 * fx::block);
  ASSERT_EQ(::link(QFile::encodeName(h / "A/B/one").constData(), QFile::encodeName(h / "A/B/C/again").constData()), 0);
  h.m->ouvrir();
  ASSERT_TRUE(h.read());
  ASSERT_EQ(h.names(), QStringList{"A"});
  EXPECT_EQ(h.bloc("A")->octets, 1210 * fx::block);  // the hard link once
  // Two levels down without measuring anything again: the same sizes as a fresh reading.
  h.m->entrer(h / "A");
  EXPECT_FALSE(h.m->enCours());
  h.m->entrer(h / "A/B");
  EXPECT_FALSE(h.m->enCours());
  EXPECT_TRUE(h.m->cached(h / "A/B"));
  EXPECT_EQ(h.names(), (QStringList{"Tool.app", "C", "one"}));
  EXPECT_TRUE(h.bloc("C")->dossier);
  EXPECT_FALSE(h.bloc("Tool.app")->dossier);
  EXPECT_FALSE(h.bloc("one")->dossier);
  const QList<CarteModel::Bloc> kept = h.m->blocs();
  // What changed on the disk shows only once the folder is read again.
  fx::file(h / "A/B/C/three", 1000 * fx::block);
  h.m->entrer(h / "A/B/C");
  EXPECT_FALSE(h.m->enCours());
  EXPECT_EQ(h.names(), QStringList{"two"});
  h.m->relire();
  EXPECT_TRUE(h.m->enCours());
  ASSERT_TRUE(h.read());
  // Measured on its own now, the second name of "one" counts here too.
  EXPECT_EQ(h.names(), (QStringList{"three", "two", "again"}));
  h.m->remonter(2);
  EXPECT_EQ(h.m->blocs(), kept);
}

TEST(Carte, AReadingGoesOnWithoutItsScreenAndShowsWholeWhenItComesBack) {
  Map h;
  qint64 total = 0;
  for (int i = 0; i < 6; ++i) {
    fx::file(h / QStringLiteral("d%1/a").arg(i), (300 + 10 * i) * fx::block);
    total += (300 + 10 * i) * fx::block;
  }
  {
    // Shown in a window, as on screen; then the map is left (or the language changes), which
    // destroys the screen while it reads.
    QWidget window;
    auto* v = new CarteVue(*h.m, &window);
    v->resize(900, 640);
    window.show();
    ASSERT_TRUE(h.m->enCours());
  }
  EXPECT_TRUE(h.m->enCours()) << "the reading belongs to the model";
  ASSERT_TRUE(h.read());
  EXPECT_TRUE(h.m->cached(h.root));
  EXPECT_EQ(h.names().size(), 6);

  // Back on the map: the whole reading shows, and nothing is read again.
  CarteVue again(*h.m);
  again.resize(900, 640);
  again.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(h.m->enCours());
  EXPECT_EQ(again.cells().size(), 6);
  EXPECT_EQ(again.listRows().size(), 5);
  EXPECT_EQ(again.totalText(), Fmt::bytes(total));
}

TEST(Carte, ACancelledMeasurementStops) {
  fx::Home h;
  for (int i = 0; i < 20; ++i) fx::file(h / QStringLiteral("T/d%1/f").arg(i), 10 * fx::block);
  std::atomic<bool> stop{true};
  EXPECT_EQ(Disk::size(h / "T", &stop), 0);
  stop = false;
  EXPECT_EQ(Disk::size(h / "T", &stop), 200 * fx::block);
  EXPECT_EQ(CarteLecture::mesurer(h / "T").octets, 200 * fx::block);
  QFile::link(h / "T", h / "L");
  const CarteModel::Bloc link = CarteLecture::mesurer(h / "L");
  EXPECT_EQ(link.octets, 0);
  EXPECT_FALSE(link.dossier);
}
