/*
 * Checks the services of the data module Tdm: values its tables fill in or look up, its functions
 * on groups, fees, clubs and judges, its fixed queries, pictures in blob columns and the copying
 * of events. Rows are mainly inserted with SQL, so a table of the data module is refreshed or
 * opened before it is read, and locate makes the wanted row current. EventCopyTest builds on the
 * same fixture and adds an event with two groups. There some writes are refused on purpose, to see
 * what a failed copy leaves behind.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlText.h"

#include <QBuffer>
#include <QImage>
#include <limits>

namespace {

class ServicesTest : public ProgramFolderTest {
  protected:
    ServicesTest() { startDataModule(); }
};

// Image file of the given format in memory: the buffer writes straight into bytes.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST_F(ServicesTest, NewGroupsAreNumberedPerEventFromZeroAndEditingKeepsSort) {
    exec("insert into Veranstaltung (id, Bezeichnung) values (1, 'A'), (2, 'B')");
    // Sort 7 in the other event must not count: numbering across events would give Erste 8 instead
    // of 0.
    exec("insert into Gruppe (Veranstaltung_id, Sort) values (2, 7)");
    Table& events = dm().tbl_Veranstaltung;
    Table& groups = dm().tbl_Gruppe;
    events.refresh();
    ASSERT_TRUE(events.locate({"id"}, {1}));
    for (const char* name : {"Erste", "Zweite"}) {
        groups.insert();
        groups.setValue("Bezeichnung", name);
        groups.post();
    }
    EXPECT_EQ(scalar("select Sort from Gruppe where Bezeichnung='Erste'").toInt(), 0);
    EXPECT_EQ(scalar("select Sort from Gruppe where Bezeichnung='Zweite'").toInt(), 1);
    EXPECT_EQ(scalar("select Veranstaltung_id from Gruppe where Bezeichnung='Zweite'").toInt(), 1);

    // The first group is Erste with Sort 0. If editing numbered it again, it would come after
    // Zweite with 1.
    groups.first();
    groups.edit();
    groups.setValue("Bezeichnung", "Umbenannt");
    groups.post();
    EXPECT_EQ(scalar("select Sort from Gruppe where Bezeichnung='Umbenannt'").toInt(), 0);
}

TEST_F(ServicesTest, GroupTableReportsItsScrolling) {
    exec("insert into Veranstaltung (id, Bezeichnung) values (1, 'A')");
    exec("insert into Gruppe (Veranstaltung_id, Sort) values (1, 0), (1, 1)");
    int scrolled = 0;
    // Declared after scrolled and therefore destroyed first, which ends the connection before the
    // counter is gone.
    QObject receiver;
    QObject::connect(&dm(), &Tdm::GruppeAfterScroll, &receiver, [&] { ++scrolled; });
    dm().tbl_Veranstaltung.refresh();
    dm().tbl_Gruppe.next();
    // A lower bound: refreshing the events may report more than one scroll.
    EXPECT_GE(scrolled, 2);
}

TEST_F(ServicesTest, MarksOfAGroup) {
    exec("insert into Teilnehmer (id, Gruppe_id) values (1, 10), (2, 11)");
    EXPECT_TRUE(dm().funcGruppeWertungenNeu(10));
    // A mark of 0 is a mark too, so the group no longer counts as new.
    exec("insert into Wertung (Teilnehmer_id, Wertung) values (1, 0)");
    EXPECT_FALSE(dm().funcGruppeWertungenNeu(10));
    EXPECT_TRUE(dm().funcGruppeWertungenNeu(11));
}

TEST_F(ServicesTest, FeesNeedABaseFeeAndGroupsAboveOneCent) {
    exec("insert into Veranstaltung (id, Grundbeitrag) values (1, 10), (2, NULL), (3, 5), (4, 0)");
    // Event 1 has a base fee of 10 and a group fee of 2. The fees in event 4 add up to 0.005 +
    // 0.004 = 0.009, less than one cent.
    exec("insert into Gruppe (Veranstaltung_id, Gebuehr) values (1, 2), (2, 20), (4, 0.005), (4, 0.004)");
    EXPECT_TRUE(dm().funcMitBeitraegen(1));
    EXPECT_FALSE(dm().funcMitBeitraegen(2));  // no base fee
    EXPECT_FALSE(dm().funcMitBeitraegen(3));  // no groups
    EXPECT_FALSE(dm().funcMitBeitraegen(4));  // 0.009
}

TEST_F(ServicesTest, NonParticipatingClubs) {
    exec("insert into Veranstaltung (id) values (1)");
    exec("insert into Verein (id, Ort) values (1, 'A'), (2, 'B'), (3, 'C'), (4, 'D')");
    exec("insert into Veranstaltung_Verein (Veranstaltung_id, Verein_id) values (1, 1), (1, 2), (1, 3)");
    exec("insert into Gruppe (id, Veranstaltung_id) values (5, 1)");
    // Person 3 has no club. In SQL, "not in" over a list with a NULL never becomes true, so such a
    // row can hide every club from a query written that way.
    exec("insert into Person (id, Verein_id) values (1, 1), (2, 2), (3, NULL)");
    exec(
        "insert into Teilnehmer (Person_id, Gruppe_id, Abgesagt) values (1, 5, False), (2, 5, True), (3, 5, "
        "False)");
    EXPECT_FALSE(dm().funcNichtTeilnehmer(1, 1));
    EXPECT_FALSE(dm().funcNichtTeilnehmer(2, 1));  // its only participant withdrew
    // A participant without a club does not hide a club that has none.
    EXPECT_TRUE(dm().funcNichtTeilnehmer(3, 1));
    EXPECT_FALSE(dm().funcNichtTeilnehmer(4, 1));  // not registered
}

TEST_F(ServicesTest, JudgeNumbers) {
    // In event 1 the judges 2 and 3 share number 2, while number 1 occurs once; its second use is
    // in event 2.
    exec(
        "insert into Veranstaltung_Richter (Veranstaltung_id, Richter_id, Nr) values "
        "(1, 1, 1), (2, 1, 1), (1, 2, 2), (1, 3, 2)");
    EXPECT_FALSE(dm().funcRichterNrDoppelt(1, 1));  // once here, once in another event
    EXPECT_TRUE(dm().funcRichterNrDoppelt(1, 2));
    EXPECT_EQ(dm().funcMaxRichterNr(1), 2);
    EXPECT_EQ(dm().funcMaxRichterNr(9), 0);

    exec("insert into Gruppe (id, Veranstaltung_id) values (10, 1), (11, 1), (20, 2)");
    exec(
        "insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (10, 1, 1), (11, 1, 1), (20, 1, 1), "
        "(10, 2, 2)");
    // Judge 1 gets number 5 in the groups 10 and 11 of event 1. Group 20 belongs to event 2 and
    // keeps 1, and judge 2 in group 10 keeps 2.
    dm().procUpdateRichterNrGruppe(1, 1, 5);
    EXPECT_EQ(scalar("select group_concat(Gruppe_id || ':' || Nr, ' ') from "
                     "(select * from Gruppe_Richter order by Gruppe_id, Richter_id) as listed")
                  .toString(),
              "10:5 10:2 11:5 20:1");
}

TEST_F(ServicesTest, ClubNameFallsBackToPlaceAndIsCut) {
    const QString longName = QString(70, 'x');
    exec("insert into Verein (id, Ort, Bezeichnung) values (1, 'Inzell', NULL), (2, 'Ort', '" + longName +
         "')");
    Table& clubs = dm().tbl_Verein;
    clubs.refresh();
    ASSERT_TRUE(clubs.locate({"id"}, {1}));
    // Bezeichnung is NULL here, so the place stands in; club 2 shows its name, of which 30 of 70
    // letters are left.
    EXPECT_EQ(clubs.value("Verein").toString(), "Inzell");
    ASSERT_TRUE(clubs.locate({"id"}, {2}));
    EXPECT_EQ(clubs.value("Verein").toString(), QString(30, 'x'));
}

TEST_F(ServicesTest, StartNumberRowsShowNameAndPlaceOfClubWithoutMovingTheTables) {
    exec("insert into Verein (id, Ort, Bezeichnung) values (1, 'Ruhpolding', 'GTEV'), (2, 'Inzell', NULL)");
    exec(
        "insert into Person (id, Nachname, Vorname, Verein_id) values (1, 'Huber', 'Sepp', 1), (2, 'Maier', "
        "'Hans', 9)");
    // Participant 2 leads to club 9 and participant 3 to person 7, neither of which exists.
    exec("insert into Teilnehmer (Person_id, Gruppe_id, Nr) values (1, 3, 1), (2, 3, 2), (7, 3, 3)");
    dm().tbl_Person.refresh();
    dm().tbl_Verein.refresh();
    Table& numbers = dm().tbl_TeilnehmerNr;
    // In the order of the index the rows 0, 1 and 2 are the start numbers 1, 2 and 3.
    numbers.setIndexName("NR");
    numbers.setFilter("Gruppe_id=3");
    numbers.open();
    EXPECT_EQ(numbers.valueAt(0, "Name").toString(), "Huber Sepp");
    EXPECT_EQ(numbers.valueAt(0, "Verein").toString(), "Ruhpolding");
    EXPECT_EQ(numbers.valueAt(1, "Name").toString(), "Maier Hans");
    EXPECT_TRUE(numbers.valueAt(1, "Verein").isNull());  // club missing
    EXPECT_TRUE(numbers.valueAt(2, "Name").isNull());    // person missing
    // Looking up names and clubs must not move the current row of the person table, which is still
    // the first.
    EXPECT_EQ(dm().tbl_Person.recNo(), 0);

    dm().tbl_Person.close();
    // With the person table closed the lookup gives NULL instead of failing.
    EXPECT_TRUE(numbers.valueAt(0, "Name").isNull());
}

TEST_F(ServicesTest, JudgesOfAGroupPositionTheJudgeTable) {
    exec("insert into Richter (id, Nachname) values (1, 'A'), (2, 'B'), (3, 'C')");
    // Judge 3 comes first with number 1, then judge 2 with number 2; the judge table is moved
    // along with the query, on opening as well as on next.
    exec("insert into Gruppe_Richter (Gruppe_id, Richter_id, Nr) values (4, 3, 1), (4, 2, 2)");
    dm().tbl_Richter.refresh();
    Query& judges = dm().qry_RichtWert;
    judges.setParam("Gruppe_id", 4);
    judges.open();
    EXPECT_EQ(dm().tbl_Richter.value("id").toInt(), 3);
    judges.next();
    EXPECT_EQ(dm().tbl_Richter.value("id").toInt(), 2);
}

TEST_F(ServicesTest, FixedQueriesRunOnTheSchema) {
    exec("insert into Verein (id, Ort) values (1, 'Inzell')");
    exec(
        "insert into Person (id, Nachname, Vorname, Geschlecht, Verein_id) values "
        "(1, 'Huber', 'Sepp', 1, 1), (2, 'Maier', 'Resi', 2, 1), (3, 'Gruber', 'Kim', NULL, NULL)");
    exec(
        "insert into Teilnehmer (Person_id, Gruppe_id, Nr, Platz, Abgesagt) values "
        "(1, 5, 2, 1, False), (2, 5, 1, 2, True), (3, 5, 3, NULL, False)");
    exec("insert into Gruppe (id) values (5)");
    Query& participants = dm().qry_GrpTeiln;
    participants.setParam("Gruppe_id", 5);
    participants.open();
    ASSERT_EQ(participants.recordCount(), 3);
    EXPECT_EQ(participants.valueAt(0, "Nachname").toString(), "Gruber");  // no place yet
    // Gruber has no sex stored and is shown as w; 1 is shown as m.
    EXPECT_EQ(participants.valueAt(0, "Geschlecht").toString(), "w");
    EXPECT_EQ(participants.valueAt(1, "Geschlecht").toString(), "m");
    EXPECT_EQ(participants.valueAt(1, "Verein").toString(), "Inzell");
    EXPECT_EQ(participants.valueAt(1, "id").toInt(), 1);  // the person's id

    Query& board = dm().qry_DispGrpAktuell;
    board.setParam("Gruppe_id", 5);
    board.open();
    ASSERT_EQ(board.recordCount(), 2);  // the withdrawn one is left out
    EXPECT_EQ(board.valueAt(0, "Name").toString(), "2 Huber Sepp");

    // Checks only that these queries run on the schema, so both parameters are set whichever of
    // them a query uses.
    for (Query* q :
         {&dm().qry_VerstRicht, &dm().qry_VerstVerein, &dm().qry_GrpRicht, &dm().qry_DispGrpVorbereiten}) {
        q->setParam("Veranstaltung_id", 1);
        q->setParam("Gruppe_id", 5);
        EXPECT_NO_THROW(q->open()) << q->sql().toStdString();
    }
}

TEST_F(ServicesTest, PicturesInBlobColumns) {
    exec("insert into Verein (id, Ort) values (1, 'A'), (2, 'B'), (3, 'C')");
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    Table& clubs = dm().tbl_Verein;
    clubs.refresh();
    ASSERT_TRUE(clubs.locate({"id"}, {2}));
    clubs.edit();
    // The bytes are stored as they came, in JPEG, which the first two bytes confirm below.
    // ShowImage then hands out PNG data.
    dm().SaveImage(Picture{red, encoded(red, "JPG")}, clubs, "Logo");
    clubs.post();
    ASSERT_TRUE(clubs.locate({"id"}, {3}));
    clubs.edit();
    dm().SaveImage(Picture{{}, "no picture"}, clubs, "Logo");
    clubs.post();
    EXPECT_TRUE(scalar("select Logo from Verein where id=2").toByteArray().startsWith("\xff\xd8"));

    Picture picture;
    ASSERT_TRUE(clubs.locate({"id"}, {2}));
    // The picture keeps its own 8 x 6 pixels. The size passed in is used for the white picture
    // given in place of a missing or unreadable one.
    EXPECT_TRUE(dm().ShowImage(picture, {50, 40}, clubs, "Logo"));
    EXPECT_EQ(picture.image.size(), QSize(8, 6));
    EXPECT_TRUE(picture.data.startsWith("\x89PNG"));

    for (int id : {1, 3}) {  // empty, and bytes that are no picture
        ASSERT_TRUE(clubs.locate({"id"}, {id}));
        EXPECT_FALSE(dm().ShowImage(picture, {50, 40}, clubs, "Logo"));
        EXPECT_EQ(picture.image.size(), QSize(50, 40));
        EXPECT_EQ(picture.image.pixel(0, 0), QColor(Qt::white).rgb());
        EXPECT_EQ(picture.image.pixel(49, 39), QColor(Qt::white).rgb());
    }
}

}  // namespace

namespace {

// The base class starts the data module, so its database is ready when this constructor fills it.
class EventCopyTest : public ServicesTest {
  protected:
    EventCopyTest() {
        CompetitionBuilder build(dm().Db);
        const int club = build.club(QStringLiteral("Inzell"));
        eventId = build.event(QStringLiteral("Gau"), QDate(2026, 6, 14), QStringLiteral("Inzell"), club);
        // Locked before copying, so that the 0 expected of the copy shows the lock is not taken
        // over.
        exec(QStringLiteral("update Veranstaltung set Locked=True where id=%1").arg(eventId));
        const int twoRounds = build.group(eventId, QStringLiteral("A"));
        exec(QStringLiteral("update Gruppe set Durchgaenge=2, Gebuehr=4.5 where id=%1").arg(twoRounds));
        build.group(eventId, QStringLiteral("B"));
    }
    int events() { return scalar("select count(*) from Veranstaltung").toInt(); }
    int groups() { return scalar("select count(*) from Gruppe").toInt(); }
    int eventId = 0;
};

TEST_F(EventCopyTest, CopyIsOneUnitOfWork) {
    const Tdm::EventCopy copy = dm().copyEvent(eventId, QStringLiteral("Gau 2027"));
    EXPECT_TRUE(copy.failedGroupScript.isEmpty());
    EXPECT_EQ(
        column(QStringLiteral("select Bezeichnung || '/' || Locked || '/' || Datum as x from Veranstaltung "
                              "where id=%1")
                   .arg(copy.id)),
        QStringLiteral("Gau 2027/0/2026-06-14"));
    // Group B has no fee. Joining NULL to text gives NULL, so COALESCE puts in a dash that keeps
    // the rest of the line.
    EXPECT_EQ(
        column(QStringLiteral(
                   "select Bezeichnung || '/' || Durchgaenge || '/' || COALESCE(Gebuehr || '', '-') as x "
                   "from Gruppe where Veranstaltung_id=%1 order by Sort")
                   .arg(copy.id)),
        QStringLiteral("A/2/4.5,B/1/-"));

    // A failure at the event row or its new title leaves no copy at all.
    for (const char* event : {"insert on Veranstaltung", "update on Veranstaltung"}) {
        SCOPED_TRACE(event);
        const int before = events();
        refuseWrites(QLatin1String(event));
        EXPECT_THROW(dm().copyEvent(eventId, QStringLiteral("Nie")), SqlError);
        allowWrites();
        EXPECT_EQ(events(), before);
        // Two groups of the original and two of the copy made above.
        EXPECT_EQ(groups(), 4);
    }
}

TEST_F(EventCopyTest, FailedGroupsLeaveTheEventCopyWithoutGroups) {
    // Refusing only B lets the insert of A succeed first.
    refuseWrites(QStringLiteral("insert on Gruppe"), QStringLiteral("new.Bezeichnung='B'"));
    const Tdm::EventCopy copy = dm().copyEvent(eventId, QStringLiteral("Kopie"));
    EXPECT_EQ(
        scalar(QStringLiteral("select Bezeichnung from Veranstaltung where id=%1").arg(copy.id)).toString(),
        QStringLiteral("Kopie"));
    EXPECT_EQ(groups(), 2);  // the first group's insert went back with the failing second one
    // The script holds the inserts of both groups, also the one that worked before it was undone,
    // with the id of the copy already filled in.
    EXPECT_EQ(copy.failedGroupScript.count(QStringLiteral("insert into Gruppe")), 2);
    EXPECT_TRUE(copy.failedGroupScript.contains(
        QStringLiteral("values ('A',NULL,NULL,0,-1,2,4.5,%1,NULL);").arg(copy.id)))
        << copy.failedGroupScript.toStdString();
}

TEST_F(ServicesTest, MarkThatIsNoNumberIsNamedWithParticipantAndJudge) {
    CompetitionBuilder build(dm().Db);
    const int club = build.club(QStringLiteral("Inzell"));
    const int group =
        build.group(build.event(QStringLiteral("Gau"), QDate(2026, 6, 14), QStringLiteral("Inzell"), club),
                    QStringLiteral("Buam"));
    const int judge = build.judge(QStringLiteral("Maier"), QStringLiteral("Vroni"));
    build.groupJudge(group, judge, 1);
    const int participant = build.dancer(group, 12, QStringLiteral("Huber"), QStringLiteral("Sepp"), club);
    build.mark(judge, participant, 1, 8.5);
    EXPECT_NO_THROW(dm().checkMarksAreNumbers(group));
    // Stored by an older program: an infinite mark, written as each engine reads it.
    exec(QStringLiteral(
             "insert into Wertung (Richter_id, Teilnehmer_id, Durchgang, Wertung) values (%1, %2, 2, %3)")
             .arg(judge)
             .arg(participant)
             .arg(dm().Db.isServer() ? "'Infinity'" : "9e999"));
    try {
        dm().checkMarksAreNumbers(group);
        FAIL();
    } catch (const SqlError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Die Wertung des Richters „Maier Vroni“ für den Teilnehmer Nr. 12 „Huber "
                                 "Sepp“ ist keine gültige Zahl. Bitte die Wertung neu eingeben und dann noch "
                                 "einmal auswerten."));
    }
    // Through the program, such a mark is never stored.
    Table& marks = dm().tbl_Wertung;
    marks.refresh();
    marks.first();
    marks.edit();
    // 9e999 lies beyond the range of double, which ends near 1.8e308, and would become infinite.
    // setValue refuses it at once, before post; cancel then leaves the edit without writing.
    EXPECT_THROW(marks.setValue("Wertung", QStringLiteral("9e999")), SqlError);
    marks.cancel();
    // SQL put together by the program is stopped as well when sqlNumber is given an infinite
    // value.
    EXPECT_THROW(dm().qry.execSql(QStringLiteral("update Wertung set Wertung=%1")
                                      .arg(sqlNumber(std::numeric_limits<double>::infinity()))),
                 SqlError);
}

}  // namespace
