/*
 * Checks how Participants enters, withdraws, removes and corrects the dancers of a group. A person
 * is stored once and takes part through rows in Teilnehmer, so the tests watch that work on one
 * group leaves the person and the rows in other groups alone. The fixture builds its rows through
 * the builder and refreshes the person table before a test calls the service. Results are read
 * back with SQL, and a refused write is used to see that entering a dancer is undone as a whole.
 */
#include "CompetitionBuilder.h"
#include "ProgramFolderFixture.h"
#include "data/Participants.h"
#include "data/u_dm.h"
#include "platform/sql/SqlError.h"

namespace {

// One event with two groups; Sepp dances in both, Resi in the first.
class ParticipantServiceTest : public ProgramFolderTest {
  protected:
    ParticipantServiceTest() {
        startDataModule();
        CompetitionBuilder build(dm().Db);
        club = build.club(QStringLiteral("Ruhpolding"), QStringLiteral("GTEV"));
        const int event = build.event(QStringLiteral("Gaupreisplatteln"), QDate(2026, 6, 14),
                                      QStringLiteral("Inzell"), club);
        buam = build.group(event, QStringLiteral("Buam"));
        jugend = build.group(event, QStringLiteral("Jugend"));
        sepp = build.person(QStringLiteral("Huber"), QStringLiteral("Sepp"), club);
        resi = build.person(QStringLiteral("Maier"), QStringLiteral("Resi"), club);
        // These three participants are inserted one after the other; the tests count on Resi's id
        // being seppInBuam + 2.
        seppInBuam = build.participant(buam, sepp, 2);
        seppInJugend = build.participant(jugend, sepp, 1);
        build.participant(buam, resi, 1);
        dm().tbl_Person.refresh();
    }
    // Participant rows as "id/withdrawn", in the order of their ids.
    QString rows() { return column("select id || '/' || Abgesagt as x from Teilnehmer order by id"); }

    Participants participants() { return Participants(dm()); }
    int club = 0, buam = 0, jugend = 0, sepp = 0, resi = 0, seppInBuam = 0, seppInJugend = 0;
};

TEST_F(ParticipantServiceTest, WithdrawAndReactivateTouchOnlyTheParticipantOfThatGroup) {
    participants().withdrawParticipant(buam, sepp);
    EXPECT_EQ(rows(), QStringLiteral("%1/1,%2/0,%3/0").arg(seppInBuam).arg(seppInJugend).arg(seppInBuam + 2));
    // Withdrawing sets the flag Abgesagt and keeps the start number 2.
    EXPECT_EQ(scalar(QStringLiteral("select Nr from Teilnehmer where id=%1").arg(seppInBuam)).toInt(), 2);
    participants().reactivateParticipant(buam, sepp);
    EXPECT_EQ(scalar("select count(*) from Teilnehmer where Abgesagt").toInt(), 0);
}

TEST_F(ParticipantServiceTest, RemovalTakesMarksAndTieBreakEntriesOfThatGroupOnly) {
    CompetitionBuilder build(dm().Db);
    const int judge = build.judge(QStringLiteral("Kofler"), QStringLiteral("Alois"));
    // Both participations get a mark and a tie-break entry, so what is left below must belong to
    // the group Jugend.
    for (const int participant : {seppInBuam, seppInJugend}) {
        build.mark(judge, participant, 1, 8.5);
        build.tieBreakMark(judge, build.tieBreakEntry(participant, 1, 1), 1, 9.0);
    }
    participants().removeParticipant(buam, sepp);
    const QString left = QString::number(seppInJugend);
    EXPECT_EQ(column("select Person_id || '/' || Gruppe_id as x from Teilnehmer where Person_id=" +
                     QString::number(sepp)),
              QStringLiteral("%1/%2").arg(sepp).arg(jugend));
    EXPECT_EQ(column("select Teilnehmer_id as x from Wertung"), left);
    EXPECT_EQ(column("select Teilnehmer_id as x from Teilnehmer_Rittern"), left);
    EXPECT_EQ(scalar("select count(*) from Rittern").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from Person").toInt(), 2);  // the person stays

    participants().removeParticipant(buam, sepp);  // no longer there: nothing happens
    EXPECT_EQ(scalar("select count(*) from Teilnehmer").toInt(), 2);
}

TEST_F(ParticipantServiceTest, CountAndHighestStartNumberOfAGroup) {
    CompetitionBuilder build(dm().Db);
    const int withdrawn = build.participant(jugend, resi, 7, true);
    // Sepp loses his number here, so 7 comes from the withdrawn Resi; a missing number is passed
    // over.
    exec(QStringLiteral("update Teilnehmer set Nr=NULL where id=%1").arg(seppInJugend));
    EXPECT_EQ(participants().participantCount(buam), 2);
    EXPECT_EQ(participants().participantCount(jugend), 2);  // withdrawn ones count
    EXPECT_EQ(participants().highestStartNumber(buam), 2);
    EXPECT_EQ(participants().highestStartNumber(jugend), 7);
    exec(QStringLiteral("update Teilnehmer set Nr=NULL where id=%1").arg(withdrawn));
    EXPECT_EQ(participants().highestStartNumber(jugend), 0);  // no numbers set
    EXPECT_EQ(participants().highestStartNumber(9999), 0);    // no participants
    EXPECT_EQ(participants().participantCount(9999), 0);
}

TEST_F(ParticipantServiceTest, EnteredDancerIsTheSamePersonOnlyWithSameNamesClubAndSex) {
    const int other = CompetitionBuilder(dm().Db).club(QStringLiteral("Inzell"));
    dm().tbl_Verein.refresh();
    struct Case {
        Dancer dancer;
        bool samePerson;
        // Null means no year in the database. That holds for Sepp, who was stored without one and
        // does not take over 1990, and for the entry with 1900.
        QVariant storedYear;
    } const cases[] = {
        {{"sEPP", "HUBER", club, 1, 1990}, true, QVariant()},  // names in any case; the person stays
        {{"Sepp", "Huber", other, 1, 1990}, false, 1990},
        {{"Sepp", "Huber", club, 2, 1901}, false, 1901},
        {{"Sepp", "Huber", -1, 1, 1900}, false, QVariant()},  // no club; 1900 is no year of birth
    };
    for (const Case& c : cases) {
        // Counted anew for each case, because the cases before it may have added persons.
        const int persons = scalar("select count(*) from Person").toInt();
        const int person = participants().enterDancer(jugend, c.dancer);
        // The first case finds sepp although the letters differ in case; another club, another sex
        // or no club makes a new person.
        EXPECT_EQ(person == sepp, c.samePerson) << c.dancer.clubId << "/" << c.dancer.sex;
        EXPECT_EQ(scalar("select count(*) from Person").toInt(), persons + (c.samePerson ? 0 : 1));
        EXPECT_EQ(scalar(QStringLiteral("select Jahrgang from Person where id=%1").arg(person)),
                  c.storedYear);
        // The highest id comes first, and scalar takes that row: the participation just entered,
        // in the group and not withdrawn.
        EXPECT_EQ(
            scalar("select Person_id || '/' || Gruppe_id || '/' || Abgesagt from Teilnehmer order by id "
                   "desc")
                .toString(),
            QStringLiteral("%1/%2/0").arg(person).arg(jugend));
    }
    // The entry sEPP HUBER did not overwrite the spelling stored before.
    EXPECT_EQ(scalar(QStringLiteral("select Vorname || ' ' || Nachname from Person where id=%1").arg(sepp)),
              QStringLiteral("Sepp Huber"));
}

TEST_F(ParticipantServiceTest, RefusedParticipantLeavesNoNewPersonBehind) {
    refuseWrites(QStringLiteral("insert on Teilnehmer"));
    EXPECT_THROW(participants().enterDancer(jugend, {"Lena", "Moser", club, 2, 2001}), SqlError);
    // Still Sepp and Resi: once the participant is refused, a person inserted for Lena must be
    // gone too.
    EXPECT_EQ(scalar("select count(*) from Person").toInt(), 2);
}

TEST_F(ParticipantServiceTest, CorrectedPersonKeepsItsYearUnlessANewOneIsGiven) {
    exec(QStringLiteral("update Person set Jahrgang=2001 where id=%1").arg(resi));
    dm().tbl_Person.refresh();
    // The year 1900 counts as not given, so 2001 stays, while the club is set to -1 for none.
    EXPECT_TRUE(participants().correctPerson(resi, {"Theresia", "Maier", -1, 2, 1900}));
    EXPECT_EQ(column(QStringLiteral("select Vorname || '/' || Verein_id || '/' || Geschlecht || '/' || "
                                    "Jahrgang as x from Person where id=%1")
                         .arg(resi)),
              QStringLiteral("Theresia/-1/2/2001"));
    EXPECT_TRUE(participants().correctPerson(resi, {"Theresia", "Maier", club, 2, 2002}));
    EXPECT_EQ(scalar(QStringLiteral("select Jahrgang from Person where id=%1").arg(resi)).toInt(), 2002);
    // An unknown id is answered with false and not with an exception.
    EXPECT_FALSE(participants().correctPerson(9999, {"Niemand", "Da", club, 1, 0}));
}

}  // namespace
