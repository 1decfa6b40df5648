// Two seats on one database server, each a data module of its own on its own connection, as two
// computers in the hall would have them.

#include "CompetitionBuilder.h"
#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "SeatsDatabase.h"
#include "data/MarkRows.h"
#include "data/u_dm.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <map>
#include <memory>
#include <thread>

namespace {

// A program folder whose kw.ini names the shared server database and the seat.
class Seat {
  public:
    Seat(const QString& connection, const QString& name) {
        // Script and kw.ini must lie in the folder before start() makes a data module on it.
        QFile::copy(shippedCreationScript(), m_dir.filePath(QStringLiteral("GenerateDb.sql")));
        QFile ini(m_dir.filePath(QStringLiteral("kw.ini")));
        // EXPECT rather than ASSERT, as the latter returns from the function and does not compile
        // in a constructor.
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Datenbank]\nServer=" + connection.toUtf8() + "\nArbeitsplatz=" + name.toUtf8() + '\n');
        ini.close();
        start();
    }
    // A new start of the program on this seat.
    void start() {
        // The old module goes first; assigning alone would build the new one while the old still
        // held its connection. References taken from dm() or db() before a start are dangling
        // after it.
        m_dm.reset();
        m_dm = std::make_unique<Tdm>(m_dir.path());
        m_dm->DataModuleCreate();
    }
    Tdm& dm() { return *m_dm; }
    Database& db() { return m_dm->Db; }

  private:
    // Declared before the data module and therefore destroyed after it, so the folder outlasts its
    // user.
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_dm;
};

// Names a mark row by what people see instead of by ids. The order puts the judge first, so
// walking the map goes judge by judge.
struct MarkKey {
    int judge;  // the judge's number in the group
    int nr;     // the dancer's start number
    int round;
    bool operator<(const MarkKey& o) const {
        return std::tie(judge, nr, round) < std::tie(o.judge, o.nr, o.round);
    }
};

class TwoSeatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        connection = createSeatsDatabase();
        first = std::make_unique<Seat>(connection, QStringLiteral("Tisch 1"));
        // Both seats open while the database has no competition yet, so a table has to be
        // refreshed before it can show the rows made below.
        second = std::make_unique<Seat>(connection, QStringLiteral("Tisch 2"));
        CompetitionBuilder build(first->db());
        const int club = build.club(QStringLiteral("Miesbach"), QStringLiteral("D'Miesbacher"));
        const int event = build.event(QStringLiteral("Gaupreisplatteln"), QDate(2026, 6, 14),
                                      QStringLiteral("Miesbach"), club);
        group = build.group(event, QStringLiteral("Buam"), QString(), kRounds);
        for (int nr = 1; nr <= kJudges; ++nr)
            build.groupJudge(group, build.judge(QStringLiteral("Richter %1").arg(nr), QString()), nr);
        for (int nr = 1; nr <= kDancers; ++nr)
            participants[nr] = build.dancer(group, nr, QStringLiteral("Tänzer"), QString::number(nr), club);
        // Comes after judges and dancers, as it makes the rows for their combinations.
        MarkRows(first->dm()).createGroupRows(group);
        // Translates row ids into judge number, start number and round. The join also compares the
        // group, because the judge's number belongs to a judge within one group.
        Statement rows(first->db(),
                       QStringLiteral("select w.id, gr.Nr, t.Nr, w.Durchgang from Wertung w "
                                      "join Teilnehmer t on t.id=w.Teilnehmer_id join Gruppe_Richter gr on "
                                      "gr.Richter_id=w.Richter_id and gr.Gruppe_id=t.Gruppe_id "
                                      "where t.Gruppe_id=?1"));
        rows.bind(1, group);
        while (rows.step())
            marks[{rows.value(1).toInt(), rows.value(2).toInt(), rows.value(3).toInt()}] =
                rows.value(0).toInt();
        // 4 judges, 10 dancers and 2 rounds make 80 rows; a missing one would leave a key without
        // an id.
        ASSERT_EQ(int(marks.size()), kJudges * kDancers * kRounds);
    }

    // Gives each row a value of its own, so a mark stored in the wrong row shows. Judge 3, dancer
    // 7, round 2 gets 4 + 3 + 0.7 + 0.02 = 7.72; the values run from 5.11 to 9.02.
    static double markFor(const MarkKey& k) { return 4 + k.judge + k.nr / 10.0 + k.round / 100.0; }

    // Stores the marks of the judges from `fromJudge` to `toJudge` on the seat.
    void key(Seat& seat, int fromJudge, int toJudge) {
        // Only reads the map, so two threads can run this at once as long as each has its own
        // seat.
        MarkRows rows(seat.dm());
        for (const auto& [k, id] : marks)
            if (k.judge >= fromJudge && k.judge <= toJudge)
                rows.storeMark(id, markFor(k));
    }

    QVariant scalar(Database& db, const QString& sql) {
        Statement statement(db, sql);
        return statement.step() ? statement.value(0) : QVariant();
    }

    // The test with two keying threads splits the judges as 1-2 and 3-4 in its calls and its SQL,
    // so a change of kJudges has to be carried there too.
    static constexpr int kJudges = 4;
    static constexpr int kDancers = 10;
    static constexpr int kRounds = 2;
    QString connection;
    std::unique_ptr<Seat> first;
    std::unique_ptr<Seat> second;
    int group = 0;
    std::map<int, int> participants;  // by start number
    std::map<MarkKey, int> marks;     // mark row ids
};

TEST_F(TwoSeatsTest, BothSeatsKeyingJudgesOfOneGroupAtOnceLoseNothing) {
    std::thread other([&] { key(*second, 3, 4); });
    key(*first, 1, 2);
    // The second seat must have finished before the marks are counted and compared.
    other.join();

    for (const auto& [k, id] : marks)
        EXPECT_DOUBLE_EQ(
            scalar(first->db(), QStringLiteral("select Wertung from Wertung where id=%1").arg(id)).toDouble(),
            markFor(k))
            << "judge " << k.judge << ", dancer " << k.nr << ", round " << k.round;
    // One entry per mark, each naming the seat that keyed it.
    EXPECT_EQ(scalar(first->db(), QStringLiteral("select count(distinct MarkId) from MarkJournal where "
                                                 "Kind='entry' and Gruppe_id=%1")
                                      .arg(group))
                  .toInt(),
              int(marks.size()));
    // Counts only entries whose seat fits the judge, 40 from each seat; one under the wrong name
    // would be missing from the 80.
    EXPECT_EQ(
        scalar(first->db(), QStringLiteral("select count(*) from MarkJournal j join Gruppe_Richter gr on "
                                           "gr.Richter_id=j.Richter_id and gr.Gruppe_id=j.Gruppe_id where "
                                           "j.Kind='entry' and j.Seat=case when gr.Nr<=2 then 'Tisch 1' else "
                                           "'Tisch 2' end"))
            .toInt(),
        int(marks.size()));
}

TEST_F(TwoSeatsTest, TheSecondSeatToSaveARowIsToldAndSeesTheFirstOnesValues) {
    const int dancer = participants[1];
    // Both seats must have read start number 1 before either edits, otherwise the first seat would
    // not be holding an outdated row.
    for (Seat* seat : {first.get(), second.get()}) {
        Table& rows = seat->dm().tbl_Teilnehmer;
        rows.refresh();
        ASSERT_TRUE(rows.locate({QStringLiteral("id")}, {dancer}));
        ASSERT_EQ(rows.value(QStringLiteral("Nr")).toInt(), 1);  // both seats show the row
    }
    Table& theirs = second->dm().tbl_Teilnehmer;
    theirs.edit();
    theirs.setValue(QStringLiteral("Nr"), 12);
    theirs.post();

    Table& mine = first->dm().tbl_Teilnehmer;
    mine.edit();
    mine.setValue(QStringLiteral("Nr"), 21);
    try {
        // The row was read with start number 1 and the server now has 12, so this must throw;
        // coming back normally is the failure.
        mine.post();
        FAIL() << "the other seat's start number was overwritten";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert."));
    }
    // After the refusal the table is out of edit mode, still on the same dancer, and shows 12
    // without a refresh; the 21 is gone.
    EXPECT_EQ(mine.state(), Cursor::State::Browse);
    EXPECT_EQ(mine.value(QStringLiteral("id")).toInt(), dancer);
    EXPECT_EQ(mine.value(QStringLiteral("Nr")).toInt(), 12);
    EXPECT_EQ(
        scalar(first->db(), QStringLiteral("select Nr from Teilnehmer where id=%1").arg(dancer)).toInt(), 12);
}

TEST_F(TwoSeatsTest, AnEvaluationWaitsForAnotherSeatsCorrectionAndSeesItWhole) {
    key(*first, 1, kJudges);
    first->dm().procAuswertung(group);
    const QString scoreOfFirst =
        QStringLiteral("select Wertung from Teilnehmer where id=%1").arg(participants[1]);
    const double before = scalar(first->db(), scoreOfFirst).toDouble();

    // The second seat corrects two marks of dancer 1 in one unit of work; the evaluation on the first
    // seat starts after the first of them.
    std::promise<void> firstCorrected;
    // A plain bool is enough: the other thread writes it, and this one reads it only after join().
    bool evaluationWaited = false;
    std::thread correction([&] {
        // Needs a connection of its own, as the second seat's is inside the transaction and the
        // first seat's is busy with the evaluation.
        Database observer;
        observer.connectServer(connection);
        Transaction unit(second->db());
        MarkRows rows(second->dm());
        rows.storeMark(marks[{1, 1, 1}], 10.0);
        // Given only after the first mark is stored, so the evaluation starts in the middle of the
        // open unit of work.
        firstCorrected.set_value();
        // Waits until some advisory lock request is held up, which is the evaluation standing in
        // line. After ten seconds it goes on regardless, so an evaluation that does not wait ends
        // in a failed check and not in a hang.
        for (QDeadlineTimer deadline(10000); !evaluationWaited && !deadline.hasExpired(); QThread::msleep(20))
            evaluationWaited = scalar(observer, QStringLiteral("select count(*) from pg_locks where "
                                                               "locktype='advisory' and not granted"))
                                   .toInt() > 0;
        // Stored while the evaluation is already waiting; an evaluation that had not waited would
        // miss this mark.
        rows.storeMark(marks[{2, 1, 1}], 10.0);
        unit.commit();
    });
    firstCorrected.get_future().wait();
    first->dm().procAuswertung(group);
    correction.join();

    EXPECT_TRUE(evaluationWaited);
    // The marks were 5.11 and 6.11, so the score must rise by 4.89 + 3.89 = 8.78. Having seen only
    // the first would give 4.89.
    const double corrections = (10.0 - markFor({1, 1, 1})) + (10.0 - markFor({2, 1, 1}));
    EXPECT_NEAR(scalar(first->db(), scoreOfFirst).toDouble(), before + corrections, 1e-9);
}

TEST_F(TwoSeatsTest, ASeatWhoseServerRestartsKeepsNothingHalfAndStoresAgainAfterwards) {
    const int firstMark = marks[{1, 1, 1}];
    const int secondMark = marks[{1, 2, 1}];
    const QString stored = QStringLiteral("select Wertung from Wertung where id=%1");
    // Stored outside any unit of work, so this 8.0 is what must survive.
    MarkRows(first->dm()).storeMark(firstMark, 8.0);
    try {
        // A correction of two marks, the server gone between them.
        Transaction unit(first->db());
        MarkRows(first->dm()).storeMark(firstMark, 9.0);
        PgCluster::shared().restart();
        // Expected to throw, which skips the commit and the FAIL and destroys the unit before the
        // handler runs.
        MarkRows(first->dm()).storeMark(secondMark, 9.0);
        unit.commit();
        FAIL() << "a store on a lost connection counted as done";
    } catch (const SqlError& e) {
        EXPECT_TRUE(
            e.text().startsWith(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen")))
            << e.text().toStdString();
    }

    first->start();
    EXPECT_EQ(scalar(first->db(), stored.arg(firstMark)).toDouble(), 8.0);
    // This mark was never stored, and an empty one reads as 0.
    EXPECT_EQ(scalar(first->db(), stored.arg(secondMark)).toDouble(), 0.0);
    // The one entry belongs to the 8.0. The entry for the 9.0 must vanish with its mark, so
    // journal and mark have to be written in the same transaction.
    EXPECT_EQ(scalar(first->db(), QStringLiteral("select count(*) from MarkJournal where MarkId in (%1,%2)")
                                      .arg(firstMark)
                                      .arg(secondMark))
                  .toInt(),
              1);
    EXPECT_TRUE(MarkRows(first->dm()).storeMark(secondMark, 9.0));
    EXPECT_EQ(scalar(first->db(), stored.arg(secondMark)).toDouble(), 9.0);
}

}  // namespace
