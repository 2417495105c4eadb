// The journal screen: day groups, subtitles, and putting entries back from a journal whose items
// really are in the test home's Trash.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "Core/Disk.h"
#include "App/JournalView.h"
#include "Kit/FocusRing.h"
#include "Kit/Kit.h"
#include "ShellSupport.h"
#include "Support.h"

namespace {
using Kind = JournalEntry::Kind;

// Makes an entry in memory for the grouping and subtitle tests, which touch no files; the fixture
// below serves the tests that move real ones. The item paths need not exist, since just their
// number matters here. Titles are all alike, so an entry is recognised by its fresh id.
JournalEntry entryAt(const QDateTime& date, int items = 1) {
  JournalEntry e;
  e.id = QUuid::createUuid();
  e.date = date;
  e.title = QStringLiteral("Nettoyage");
  for (int i = 0; i < items; ++i) e.items.append({QStringLiteral("/x/%1").arg(i), std::nullopt, 1, std::nullopt, std::nullopt});
  return e;
}

// Reads accessible names, not painted text, from the descendants with this object name. Hidden
// widgets and those still waiting to be deleted are found too, so callers flush deletions first
// when a list was rebuilt or closed.
QStringList texts(const QWidget& root, const QString& name) {
  QStringList out;
  for (QWidget* w : root.findChildren<QWidget*>(name)) out << w->accessibleName();
  return out;
}

// A folder of the test home with real files, and a journal file beside them.
class JournalFixture : public ::testing::Test {
 protected:
  // The temporary folder is created inside the test home, so the home is checked first. The
  // journal file is just given a path here; it does not exist until a journal writes it.
  void SetUp() override {
    ASSERT_TRUE(QDir(Disk::home()).exists());
    ASSERT_TRUE(dir_.isValid());
    journalFile_ = dir_.filePath(QStringLiteral("journal.json"));
  }
  // The file is closed when `f` goes out of scope, so its data is written by the time the caller
  // has the path.
  QString makeFile(const QString& name, const QByteArray& data = "data") {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
  }
  // A failed move is recorded as a test failure and gives an empty Moved, so the caller can go on
  // without reading an empty optional.
  Moved trash(const QString& path) {
    const std::optional<Moved> m = Disk::trashKeepingTrace(path);
    EXPECT_TRUE(m.has_value()) << path.toStdString();
    return m.value_or(Moved{});
  }
  static QList<QAbstractButton*> restoreButtons(const JournalView& v) {
    return v.findChildren<QAbstractButton*>(QStringLiteral("journalRestore"));
  }

  QTemporaryDir dir_{Disk::home() + QStringLiteral("/journal-view-XXXXXX")};
  QString journalFile_;
  // Held for the life of the fixture because the tests compare French texts.
  LanguageScope fr_;
};
}  // namespace

TEST(JournalViewGroups, DaysTodayYesterdayAndOlder) {
  LanguageScope fr;
  // The current time is passed in, so the result does not depend on the day the test runs.
  const QDateTime now(QDate(2025, 3, 14), QTime(12, 0));
  // Days follow the calendar, not elapsed hours: 23:59 on the 13th is about twelve hours before
  // `now` and still belongs to yesterday, while 00:05 on the 14th belongs to today.
  const QList<JournalEntry> entries{
      entryAt(QDateTime(QDate(2025, 3, 14), QTime(9, 0))),  entryAt(QDateTime(QDate(2025, 3, 14), QTime(0, 5))),
      entryAt(QDateTime(QDate(2025, 3, 13), QTime(23, 59))), entryAt(QDateTime(QDate(2025, 3, 10), QTime(8, 0))),
      entryAt(QDateTime(QDate(2024, 3, 10), QTime(8, 0))),   entryAt(QDateTime(QDate(2019, 3, 10), QTime(8, 0))),
  };
  const QList<JournalView::Group> groups = JournalView::groups(entries, now);
  QStringList labels;
  QList<int> sizes;
  for (const auto& g : groups) {
    labels << g.label;
    sizes << int(g.entries.size());
  }
  // The label holds no year: two Sundays the 10th of March share one group.
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Aujourd'hui"), QStringLiteral("Hier"), QStringLiteral("Lundi 10 mars"),
                                 QStringLiteral("Dimanche 10 mars")}));
  EXPECT_EQ(sizes, (QList<int>{2, 1, 1, 2}));
  // The second entry of today is the 00:05 one, given after the 9:00 one.
  EXPECT_EQ(groups.at(0).entries.at(1).id, entries.at(1).id) << "journal order is kept inside a day";

  LanguageScope en(AppLanguage::en);
  // The second argument is today's date. Four days back is neither today nor yesterday, so the
  // weekday and date are spelled out.
  EXPECT_EQ(JournalView::dayLabel(QDate(2025, 3, 10), QDate(2025, 3, 14)), QStringLiteral("Monday, March 10"));
}

TEST(JournalViewSubtitle, TimeCountAndWhatCanComeBack) {
  LanguageScope fr;
  // Serves as both the entry's date and its return time. The subtitle is handed "10:00" as text,
  // so 15:42 can come only from restoredAt.
  const QDateTime back(QDate(2025, 3, 14), QTime(15, 42));
  JournalEntry restored = entryAt(back, 2);
  restored.restoredAt = back;
  struct Case {
    JournalEntry entry;
    // Passed in by the caller, not counted from the entry's items.
    int restorable;
    QString expected;
  };
  // Nothing is added at zero, and the plural starts at two. The last case has one item restorable
  // and a return time: the return time is shown and the count is dropped.
  const QList<Case> cases{
      {entryAt(back, 1), 0, QStringLiteral("10:00 · 1 élément")},
      {entryAt(back, 3), 1, QStringLiteral("10:00 · 3 éléments · 1 restaurable")},
      {entryAt(back, 3), 2, QStringLiteral("10:00 · 3 éléments · 2 restaurables")},
      {restored, 1, QStringLiteral("10:00 · 2 éléments · restauré à ") + JournalView::timeText(back)},
  };
  for (const Case& c : cases) EXPECT_EQ(JournalView::subtitle(c.entry, QStringLiteral("10:00"), c.restorable), c.expected);
  EXPECT_EQ(JournalView::restoreMessage(1), QStringLiteral("1 élément remis à sa place."));
  // Zero takes the plural wording, in the noun as well as in "leur place".
  EXPECT_EQ(JournalView::restoreMessage(0), QStringLiteral("0 éléments remis à leur place."));
}

TEST_F(JournalFixture, EmptyJournalShowsTheEmptyStateOnly) {
  // No file has been written at this path yet, so the journal starts empty.
  Journal journal(journalFile_);
  JournalView v(journal);
  EXPECT_TRUE(texts(v, QStringLiteral("journalDay")).isEmpty());
  EXPECT_TRUE(v.findChildren<QWidget*>(QStringLiteral("journalTotal")).isEmpty());
  EXPECT_EQ(v.findChildren<EmptyState*>().size(), 1);
  EXPECT_TRUE(v.findChildren<QWidget*>(QStringLiteral("journalMessage")).isEmpty());
}

TEST_F(JournalFixture, RestoresAnEntryFromTheTrash) {
  const QString a = makeFile(QStringLiteral("a.txt"), "first");
  const QString b = makeFile(QStringLiteral("b.txt"), "second");
  Journal journal(journalFile_);
  // Both files go to the Trash and the list of permanent deletions is empty. The last list gives
  // the size of each original path, 100 and 200, adding up to the 300 of the entry.
  journal.add(Kind::file, QStringLiteral("Deux fichiers"), 300, {trash(a), trash(b)}, {}, {{a, 100}, {b, 200}});
  // Without this check, finding the files later would not prove that they had been put back.
  ASSERT_FALSE(QFile::exists(a));
  JournalView v(journal);
  ASSERT_EQ(texts(v, QStringLiteral("journalDay")), QStringList{QStringLiteral("Aujourd'hui")});
  EXPECT_TRUE(v.findChildren<QWidget*>(QStringLiteral("journalTotal")).isEmpty()) << "Trash moves free nothing for good";
  ASSERT_EQ(restoreButtons(v).size(), 1);

  restoreButtons(v).first()->click();
  // The restore ends after the click returns, and the message is the sign that it is done.
  // Replaced widgets are then flushed, or the searches below would still find the old row.
  ASSERT_TRUE(testsupport::waitFor([&v] { return v.message().has_value(); }));
  flushDeletes();
  EXPECT_TRUE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(b));
  EXPECT_EQ(v.message(), std::optional<QString>(QStringLiteral("2 éléments remis à leur place.")));
  const auto notes = v.findChildren<HelpNote*>(QStringLiteral("journalMessage"));
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes.first()->text(), QStringLiteral("2 éléments remis à leur place."));
  EXPECT_TRUE(restoreButtons(v).isEmpty());
  const QStringList sub = texts(v, QStringLiteral("journalSubtitle"));
  ASSERT_EQ(sub.size(), 1);
  EXPECT_TRUE(sub.first().contains(QStringLiteral("restauré à "))) << sub.first().toStdString();
  // Everything came back: the freed figure stays, struck out.
  const auto bytes = v.findChildren<QWidget*>(QStringLiteral("journalBytes"));
  ASSERT_EQ(bytes.size(), 1);
  EXPECT_TRUE(bytes.first()->font().strikeOut());

  // The journal file remembers the return.
  Journal reread(journalFile_);
  // A second Journal on the same path sees just what was saved, so this checks the file and not
  // the first object's memory.
  ASSERT_EQ(reread.entries().size(), 1);
  EXPECT_TRUE(reread.entries().first().restoredAt.has_value());
}

// What is restorable is worked out when the journal changes or the screen appears, not at each
// redraw; a restore that finds nothing left still says so.
TEST_F(JournalFixture, RestorableIsComputedOnChangeAndAppearance) {
  const QString a = makeFile(QStringLiteral("gone.txt"));
  Journal journal(journalFile_);
  const Moved m = trash(a);
  // One item is in the Trash and one is deleted for good: the first gives the entry its restore
  // button, the second makes the total appear.
  journal.add(Kind::cleanup, QStringLiteral("Nettoyage"), 10, {m}, {{Disk::home() + QStringLiteral("/cache/x"), 50}},
              {{a, 10}});
  JournalView v(journal);
  v.resize(900, 600);
  v.show();
  ASSERT_EQ(restoreButtons(v).size(), 1);
  ASSERT_EQ(texts(v, QStringLiteral("journalTotal")).size(), 1) << "a deletion for good counts in the total";

  ASSERT_TRUE(QFile::remove(m.inTrash));  // the Trash is emptied behind the screen's back
  v.repaint();
  EXPECT_EQ(restoreButtons(v).size(), 1) << "a redraw reuses what was computed";
  // The computed list still holds the item, not just the button made from it.
  EXPECT_EQ(v.restorable(journal.entries().first().id).size(), 1);

  restoreButtons(v).first()->click();
  ASSERT_TRUE(testsupport::waitFor([&v] { return v.message().has_value(); }));
  flushDeletes();
  EXPECT_EQ(v.message(), std::optional<QString>(QStringLiteral("0 éléments remis à leur place.")));
  EXPECT_FALSE(QFile::exists(a));
  // The restore itself changed the journal's rows: with nothing left to bring back, the button is
  // gone.
  EXPECT_TRUE(restoreButtons(v).isEmpty());

  // Coming back into view looks at the Trash again.
  const QString c = makeFile(QStringLiteral("later.txt"));
  const Moved mc = trash(c);
  journal.add(Kind::file, QStringLiteral("Fichier"), 5, {mc}, {}, {{c, 5}});
  // The view follows the journal at once, with no event loop run in between. The single button is
  // the new entry's, since the first has nothing left in the Trash.
  ASSERT_EQ(restoreButtons(v).size(), 1);
  ASSERT_TRUE(QFile::remove(mc.inTrash));
  v.hide();
  v.show();
  EXPECT_TRUE(restoreButtons(v).isEmpty());
  EXPECT_EQ(texts(v, QStringLiteral("journalSeparator")).size(), 1) << "only between the two entries of the day";
}

TEST_F(JournalFixture, OpenEntryListsFortyItemsAndTheRest) {
  Journal journal(journalFile_);
  QList<std::pair<QString, qint64>> deleted;
  deleted.append({Disk::home() + QStringLiteral("/Library/Caches/app"), 2048});
  deleted.append({QStringLiteral("/opt/elsewhere/log"), 0});
  // Numbers 2 to 44 make 43 items, 45 with the two above. With 40 listed, "et 5 autres" stands for
  // the rest.
  for (int i = 2; i < 45; ++i) deleted.append({QStringLiteral("/tmp/item%1").arg(i), 1});
  journal.add(Kind::cleanup, QStringLiteral("Gros nettoyage"), 4096, {}, deleted);
  JournalView v(journal);
  // A closed entry has no item widgets at all, not hidden ones.
  EXPECT_TRUE(texts(v, QStringLiteral("journalItem")).isEmpty());

  v.toggle(journal.entries().first().id);
  const QStringList items = texts(v, QStringLiteral("journalItem"));
  ASSERT_EQ(items.size(), JournalView::shownItems);
  // A path inside the home is shortened to "~"; the next one, outside it, stays whole.
  EXPECT_EQ(items.at(0), QStringLiteral("~/Library/Caches/app"));
  EXPECT_EQ(items.at(1), QStringLiteral("/opt/elsewhere/log"));
  EXPECT_EQ(texts(v, QStringLiteral("journalMore")), QStringList{QStringLiteral("et 5 autres")});

  v.toggle(journal.entries().first().id);
  // The view is never shown in this test, so the list goes without the folding that
  // ShownListUnfoldsAndFolds has to wait for.
  flushDeletes();
  EXPECT_TRUE(texts(v, QStringLiteral("journalItem")).isEmpty());
}

// Outside text is never read as markup.
TEST_F(JournalFixture, TitlesAndPathsArePlainText) {
  Journal journal(journalFile_);
  journal.add(Kind::file, QStringLiteral("<b>gras</b> & <img src=x>"), 1, {}, {{QStringLiteral("/tmp/<i>x</i>"), 1}});
  JournalView v(journal);
  v.toggle(journal.entries().first().id);
  EXPECT_EQ(texts(v, QStringLiteral("journalTitle")), QStringList{QStringLiteral("<b>gras</b> & <img src=x>")});
  EXPECT_EQ(texts(v, QStringLiteral("journalItem")), QStringList{QStringLiteral("/tmp/<i>x</i>")});
  // QLabel's default format guesses whether a text is markup, so a label holding a "<" must have
  // been set to plain text explicitly.
  for (QLabel* l : v.findChildren<QLabel*>())
    if (l->text().contains(u'<')) { EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString(); }
}

// On screen, an entry's list unfolds and folds over 0.2 s instead of jumping.
TEST_F(JournalFixture, ShownListUnfoldsAndFolds) {
  Journal journal(journalFile_);
  QList<std::pair<QString, qint64>> deleted;
  for (int i = 0; i < 6; ++i) deleted.append({QStringLiteral("/tmp/item%1").arg(i), 1});
  journal.add(Kind::cleanup, QStringLiteral("Nettoyage"), 6, {}, deleted);
  JournalView v(journal);
  v.resize(900, 700);
  v.show();
  // Lets the window finish showing before the toggle, as the unfolding happens on screen.
  QCoreApplication::processEvents();
  const QUuid id = journal.entries().first().id;
  // Looks the list up anew at each call because folding deletes it; a stored pointer would be left
  // dangling.
  const auto items = [&v] { return v.findChild<QWidget*>(QStringLiteral("journalItems")); };

  v.toggle(id);
  ASSERT_NE(items(), nullptr);
  EXPECT_LT(items()->maximumHeight(), 20) << "starts folded";
  // QWIDGETSIZE_MAX is Qt's "no limit": once unfolded, the list must have its height cap lifted or
  // later growth would be cut off. Two seconds leaves ten times the length of the movement.
  ASSERT_TRUE(testsupport::waitFor([&] { return items()->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));

  v.toggle(id);
  // The entry counts as closed at once, while its widget stays until the folding ends.
  EXPECT_FALSE(v.expanded().contains(id));
  ASSERT_NE(items(), nullptr) << "the list folds before it goes";
  // The list is deleted at some point after the folding, so deletions are flushed on each try and
  // not once beforehand.
  ASSERT_TRUE(testsupport::waitFor([&] {
    flushDeletes();
    return items() == nullptr;
  }, 2000));
}

TEST_F(JournalFixture, AChangeRebuildsOnlyTheRowsItTouches) {
  Journal journal(journalFile_);
  const Moved a = trash(makeFile(QStringLiteral("a.txt")));
  journal.add(Kind::file, QStringLiteral("a"), 4, {a}, {}, {{a.original, 4}});
  journal.add(Kind::cleanup, QStringLiteral("b"), 1, {}, {{QStringLiteral("/tmp/b"), 1}});
  JournalView v(journal);
  v.resize(900, 700);
  v.show();
  // Finds a row by the id stored on it. A row that has been hidden while awaiting deletion is
  // passed over, so it cannot be taken for its replacement.
  const auto rowOf = [&v](const QUuid& id) -> QWidget* {
    for (QWidget* row : v.findChildren<QWidget*>(QStringLiteral("journalRow")))
      if (row->property("entryId").toString() == id.toString(QUuid::WithoutBraces) && row->isVisibleTo(&v)) return row;
    return nullptr;
  };
  // The newest entry comes first: "b", added last, is at 0 and "a" at 1.
  const QUuid idA = journal.entries().at(1).id, idB = journal.entries().at(0).id;
  QWidget* rowA = rowOf(idA);
  QWidget* rowB = rowOf(idB);
  ASSERT_TRUE(rowA && rowB);

  // A new entry: the two rows already there stay the same widgets, still shown.
  journal.add(Kind::cleanup, QStringLiteral("c"), 1, {}, {{QStringLiteral("/tmp/c"), 1}});
  flushDeletes();
  EXPECT_EQ(rowOf(idA), rowA);
  EXPECT_EQ(rowOf(idB), rowB);
  EXPECT_NE(rowOf(journal.entries().first().id), nullptr);

  // Putting "a" back changes its row only: the old one is gone, a new one shows the entry.
  QPointer<QWidget> oldA = rowA;
  // The return value says the restore has begun; its outcome comes later, with the message.
  ASSERT_TRUE(v.restore(idA));
  ASSERT_TRUE(testsupport::waitFor([&v] { return v.message().has_value(); }));
  EXPECT_EQ(v.message(), std::optional<QString>(QStringLiteral("1 élément remis à sa place.")));
  flushDeletes();
  EXPECT_EQ(rowOf(idB), rowB);
  // The QPointer turns null when the widget is destroyed. Comparing addresses would not do, since
  // a new row may be given the old one's.
  EXPECT_TRUE(oldA.isNull());
  EXPECT_NE(rowOf(idA), nullptr);
  // "b" and "c" were deleted for good, so no other entry offers a restore.
  EXPECT_TRUE(restoreButtons(v).isEmpty());
}

// Return on a row's "Restaurer" leaves the keyboard on that row: its button goes with what it did,
// and the row's next control (its chevron) takes the keyboard, never another row's button.
TEST_F(JournalFixture, TheKeyboardStaysOnTheRowPutBack) {
  const QString a = makeFile(QStringLiteral("a.txt"));
  const QString b = makeFile(QStringLiteral("b.txt"));
  Journal journal(journalFile_);
  journal.add(Kind::file, QStringLiteral("Premier"), 100, {trash(a)}, {}, {{a, 100}});
  journal.add(Kind::file, QStringLiteral("Second"), 100, {trash(b)}, {}, {{b, 100}});
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  // Gives the keyboard somewhere else to go, so a focus that leaves the journal would be noticed.
  auto* sidebar = new QPushButton(QStringLiteral("sidebar"), &window);
  col->addWidget(sidebar);
  auto* v = new JournalView(journal, &window);
  col->addWidget(v);
  window.resize(900, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto rows = v->findChildren<QWidget*>(QStringLiteral("journalRow"));
  ASSERT_EQ(rows.size(), 2);
  // Kept as text because the row is rebuilt by the restore, and its pointer must not be used
  // afterwards.
  const QString acted = rows.first()->property("entryId").toString();
  auto* restore = rows.first()->findChild<QAbstractButton*>(QStringLiteral("journalRestore"));
  ASSERT_TRUE(restore);
  // The Tab reason marks the focus as the keyboard's, which the final check on the ring relies on.
  restore->setFocus(Qt::TabFocusReason);
  QTest::keyClick(restore, Qt::Key_Return);
  ASSERT_TRUE(testsupport::waitFor([v] { return v->message().has_value(); }));
  // Handling events can post new ones, so several rounds are run before asking where the focus
  // ended up.
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
  flushDeletes();
  QWidget* now = QApplication::focusWidget();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->objectName(), QStringLiteral("journalToggle"));
  // The chevron's parent is the row, whose id must be that of the entry acted on. Without a parent
  // the comparison is made with an empty string and fails cleanly.
  QWidget* row = now->parentWidget();
  EXPECT_EQ(row ? row->property("entryId").toString() : QString(), acted);
  EXPECT_TRUE(KeyFocus::shown(now));
}
