// Two seats working on one database server at once, each with its own data module and connection.

#include "CompetitionBuilder.h"
#include "PgCluster.h"
#include "ProgramFolderFixture.h"
#include "app/u_Main.h"
#include "data/SeatLink.h"
#include "data/u_dm.h"
#include "entry/MarkEdit.h"
#include "entry/u_WertungEdit.h"
#include "live/LiveServer.h"
#include "live/LiveState.h"
#include "platform/sql/Statement.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// What another seat did must show here within a second, without anything done on this seat.
constexpr int kFollowMs = 1000;

// Runs this thread's event loop until the condition holds, so signals from either seat can arrive
// while a test waits; a plain sleep would hold them back. The condition is tested before the
// clock, so it is looked at once more after the last round of events, and one that is already true
// returns without handling any.
bool within(int ms, const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(ms))
            return false;
        // Returns as soon as nothing is pending, so the loop spins rather than sleeps; the 20 ms
        // only cap a long burst of events, so that the clock gets its turn.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The body of the live server's answer to a GET of the path.
QByteArray fetch(const LiveServer& live, const QString& path) {
    // The waitFor calls block this thread without running its event loop, so the answer must not
    // depend on that loop.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, live.port());
    // A failed connection gives an empty body, which callers cannot tell from an empty answer.
    if (!socket.waitForConnected(3000))
        return {};
    socket.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // Ends when the body is complete, after three seconds of silence, or when the server closes
    // the connection.
    while (socket.waitForReadyRead(3000)) {
        answer += socket.readAll();
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        // Until the blank line has arrived headEnd is -1 and left() returns everything so far,
        // which is why the test below asks for headEnd >= 0 first. Lower case, because header
        // names may come in any case.
        const QByteArray head = answer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        // The 15 is the length of "content-length:", the 4 that of the blank line's "\r\n\r\n".
        // With a head of 100 bytes and a content length of 250 the answer is complete at 354
        // bytes.
        if (headEnd >= 0 && at >= 0 &&
            answer.size() - headEnd - 4 >=
                head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong())
            break;
    }
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

class Seat {
  public:
    explicit Seat(const QString& server) {
        // The data module is given nothing but the folder's path, so the creation script and
        // kw.ini must be in place before it is made.
        QFile::copy(shippedCreationScript(), QDir(m_dir.path()).filePath(QStringLiteral("GenerateDb.sql")));
        QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("kw.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Datenbank]\nServer=" + server.toUtf8() + '\n');
        // Closing writes the buffered text to disk before the data module looks at the file.
        ini.close();
        dm = std::make_unique<Tdm>(m_dir.path());
        dm->DataModuleCreate();
    }
    std::unique_ptr<Tdm> dm;

  private:
    QTemporaryDir m_dir;
};

class FollowingSeatsTest : public ::testing::Test {
  protected:
    // a() is already used in the initializer list, which works because m_first is declared, and so
    // built, before m_build.
    FollowingSeatsTest()
        : m_server(PgCluster::shared().createDatabase()), m_first(m_server), m_build(a().Db) {
        Dialogs::startScript();
        const int club = m_build.club(QStringLiteral("Ruhpolding"), QStringLiteral("GTEV Ruhpolding"));
        event = m_build.event(QStringLiteral("Gaupreisplatteln"), QDate(2026, 6, 14),
                              QStringLiteral("Ruhpolding"), club);
        group = m_build.group(event, QStringLiteral("Buben 10-12"));
        // dancers[i] is the id of start number i + 1, so dancers[2] is Huber3.
        for (int nr = 1; nr <= 5; ++nr)
            dancers << m_build.dancer(group, nr, QStringLiteral("Huber%1").arg(nr), QStringLiteral("Sepp"),
                                      club);
        // The second seat comes when the first has made the competition.
        m_second = std::make_unique<Seat>(m_server);
    }
    ~FollowingSeatsTest() override { Dialogs::stopScript(); }

    Tdm& a() { return *m_first.dm; }
    // Valid only once the constructor's body has made the second seat.
    Tdm& b() { return *m_second->dm; }

    // Writes straight through the seat's connection, past its tables and windows, so whatever the
    // other seat shows afterwards has come by way of the server.
    void withdraw(Tdm& seat, int participantId) {
        Statement update(seat.Db, QStringLiteral("update Teilnehmer set Abgesagt = ?1 where id = ?2"));
        update.bind(1, true);
        update.bind(2, participantId);
        update.exec();
    }

    QString m_server;
    Seat m_first;
    CompetitionBuilder m_build;
    std::unique_ptr<Seat> m_second;
    int event = 0;
    int group = 0;
    QList<int> dancers;
};

// Reads a hidden label as empty, so a leftover text in it does not count. The name must be that of
// an existing label, as the pointer is used unchecked.
QString shown(Tfrm_TurnierDisplay& display, const char* name) {
    QLabel* label = display.text(QLatin1String(name));
    return label->isVisible() ? label->text() : QString();
}

TEST_F(FollowingSeatsTest, ScoreboardFollowsTheStepsAndWithdrawalsOfAnotherSeat) {
    Tfrm_TurnierDisplay office(a());
    Tfrm_TurnierDisplay hall(b());
    // Labels of a window that is not shown are never visible, and shown() would return empty texts
    // for all of them. The office display is only operated, not read, and stays hidden.
    hall.show();

    Tfrm_TurnierDisplay::procOpenGroup(a(), group);
    office.ShowPanelGruppe();
    office.announceStep();
    ASSERT_TRUE(within(kFollowMs, [&] { return hall.groupPanelInFront(); }));
    EXPECT_EQ(shown(hall, "DBText4"), QStringLiteral("1 Huber1 Sepp"));
    EXPECT_EQ(shown(hall, "DBText3"), QStringLiteral("2 Huber2 Sepp"));

    office.NextPart();
    ASSERT_TRUE(within(kFollowMs, [&] { return shown(hall, "DBText4") == QStringLiteral("2 Huber2 Sepp"); }));
    EXPECT_EQ(shown(hall, "DBText3"), QStringLiteral("3 Huber3 Sepp"));

    // Withdrawn at the office: the hall's next dancer is the one after, and says who is missing.
    withdraw(a(), dancers[2]);
    // Start number 2 is still dancing; only the announced next one moves, from 3 to 4.
    ASSERT_TRUE(within(kFollowMs, [&] { return shown(hall, "DBText3") == QStringLiteral("4 Huber4 Sepp"); }));
    EXPECT_EQ(shown(hall, "DBText4"), QStringLiteral("2 Huber2 Sepp"));
    EXPECT_EQ(shown(hall, "lbl_Ausfall"), QStringLiteral("3 abgesagt"));

    // Past the last dancer no next one shows.
    for (int step = 0; step < 3; ++step) office.NextPart();
    // From start number 2, with 3 withdrawn, two of the three steps reach 4 and 5; the third finds
    // nobody left and stays at 5.
    ASSERT_TRUE(within(kFollowMs, [&] { return shown(hall, "DBText4") == QStringLiteral("5 Huber5 Sepp"); }));
    EXPECT_EQ(shown(hall, "DBText3"), QString());
    EXPECT_TRUE(Dialogs::texts().isEmpty()) << Dialogs::texts().join('\n').toStdString();
}

TEST_F(FollowingSeatsTest, ParticipantListFollowsAnotherSeatKeepingItsRow) {
    // The second seat reads its tables afresh before the window is built on them.
    for (Table* table :
         {&b().tbl_Verein, &b().tbl_VereinVeranstalter, &b().tbl_Veranstaltung, &b().tbl_Person})
        table->refresh();
    Tfrm_Main main(b());
    main.show();
    // procOpenEvent takes no argument, so the event table has to stand on the right row first.
    ASSERT_TRUE(b().tbl_Veranstaltung.locate({"id"}, {event}));
    main.procOpenEvent();
    ASSERT_EQ(main.currentGroupId(), group);
    Query& list = b().qry_GrpTeiln;
    // The selection is put away from the rows checked below and is compared by id, so a reload
    // that jumps to another dancer is noticed.
    list.moveTo(3);
    const QVariant selected = list.value(QStringLiteral("id"));

    withdraw(a(), dancers[1]);
    ASSERT_TRUE(within(kFollowMs, [&] { return list.valueAt(1, QStringLiteral("Abgesagt")).toBool(); }));
    EXPECT_EQ(list.value(QStringLiteral("id")), selected);

    // Scores and places written by another seat's evaluation.
    Statement scores(
        a().Db, QStringLiteral("update Teilnehmer set Wertung = 50 - Nr, Platz = Nr where Gruppe_id = ?1"));
    scores.bind(1, group);
    scores.exec();
    // One statement writes score and place together, so once the place has arrived the score can
    // be read without another wait. Start number 1 gets 50 - 1 = 49.
    ASSERT_TRUE(within(kFollowMs, [&] { return list.valueAt(0, QStringLiteral("Platz")).toInt() == 1; }));
    EXPECT_DOUBLE_EQ(list.valueAt(0, QStringLiteral("Wertung")).toDouble(), 49.0);
    EXPECT_EQ(list.value(QStringLiteral("id")), selected);
    EXPECT_TRUE(Dialogs::texts().isEmpty()) << Dialogs::texts().join('\n').toStdString();
}

TEST_F(FollowingSeatsTest, EveryChangeOfAnotherSeatNamesItsTableAndGroup) {
    QList<std::pair<QString, int>> heard;
    QObject::connect(&a().seats(), &SeatLink::changed, [&](const QString& table, int groupId) {
        heard.append({table, groupId});
    });
    // The seat's own changes are no news to it.
    withdraw(a(), dancers[0]);

    // Built on the second seat's connection, so everything it writes is another seat's change to
    // the first.
    CompetitionBuilder other(b().Db);
    const int judge = other.judge(QStringLiteral("Maier"), QStringLiteral("Hans"));
    const int dirndl = other.group(event, QStringLiteral("Dirndl"));
    other.mark(judge, dancers[4], 1, 8.5);
    const int tie = other.tieBreakEntry(dancers[3], 1, 1);
    other.tieBreakMark(judge, tie, 1, 9.0);
    // In the order of the writes. The new judge has no entry, and marks and tie-break rows are
    // named with the group of their dancer.
    const QList<std::pair<QString, int>> expected = {{QStringLiteral("Gruppe"), dirndl},
                                                     {QStringLiteral("Wertung"), group},
                                                     {QStringLiteral("Teilnehmer_Rittern"), group},
                                                     {QStringLiteral("Rittern"), group}};
    ASSERT_TRUE(within(kFollowMs, [&] { return heard.size() >= expected.size(); }));
    // A condition that never holds keeps events running for 200 ms more, so that a surplus change
    // still arrives and breaks the comparison.
    within(200, [] { return false; });
    EXPECT_EQ(heard, expected);
}

TEST_F(FollowingSeatsTest, SeatWhoseServerRestartsReconnectsByItselfAndStoresAgain) {
    Tfrm_Main main(a());
    // The spies have to exist before the restart, or the signals could pass uncounted.
    QSignalSpy lost(&a().seats(), &SeatLink::connectionLost);
    QSignalSpy restored(&a().seats(), &SeatLink::connectionRestored);
    QSignalSpy otherRestored(&b().seats(), &SeatLink::connectionRestored);
    Statement update(a().Db, QStringLiteral("update Teilnehmer set Abgesagt = ?1 where id = ?2"));

    PgCluster::shared().restart();
    ASSERT_TRUE(within(2000, [&] { return lost.count() == 1; }));
    // The main window is never shown here, so isVisible() would be false; isVisibleTo() asks
    // whether the line would show if the window did.
    EXPECT_TRUE(main.connectionLine()->isVisibleTo(&main));
    EXPECT_TRUE(
        main.connectionLine()->text().startsWith(QStringLiteral("Keine Verbindung zum Datenbankserver")));

    // Both seats must be back, because the update below is sent by one and has to be heard by the
    // other.
    ASSERT_TRUE(within(10000, [&] { return restored.count() == 1 && otherRestored.count() == 1; }));
    EXPECT_EQ(main.connectionLine()->text(), QStringLiteral("Wieder mit dem Datenbankserver verbunden."));
    // A statement prepared before the restart runs again, and the other seat, listening again, hears it.
    QList<int> heard;
    QObject::connect(&b().seats(), &SeatLink::changed,
                     [&](const QString&, int groupId) { heard << groupId; });
    update.bind(1, true);
    update.bind(2, dancers[0]);
    update.exec();
    EXPECT_TRUE(within(kFollowMs, [&] { return heard.contains(group); }));
    EXPECT_TRUE(Dialogs::texts().isEmpty()) << Dialogs::texts().join('\n').toStdString();
}

TEST_F(FollowingSeatsTest, AMarkTypedWhileTheServerIsGoneStaysToBeStoredAgain) {
    const int judge = m_build.judge(QStringLiteral("Maier"), QStringLiteral("Hans"));
    m_build.groupJudge(group, judge, 1);
    Tfrm_WertungEdit entry(a());
    // Group and judge are handed over through the form's fields before it is shown.
    entry.iGruppe_id = group;
    entry.iRichter_id = judge;
    entry.show();
    auto* typed = entry.findChild<MarkEdit*>(QStringLiteral("e_Wertung"));
    // With everything selected, the typed mark replaces whatever the field holds.
    typed->selectAll();
    QTest::keyClicks(typed, "8,5");

    PgCluster::shared().restart();
    // Called straight after the restart, without within() in between, so the store meets the
    // broken connection.
    entry.storeAndNext();
    ASSERT_EQ(Dialogs::texts().size(), 1);
    EXPECT_TRUE(
        Dialogs::texts()[0].startsWith(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen")))
        << Dialogs::texts()[0].toStdString();
    // The form has not moved on: the typed mark and start number 1 are both still there.
    EXPECT_EQ(typed->text(), QStringLiteral("8,5"));
    EXPECT_EQ(entry.findChild<QLabel*>(QStringLiteral("lbl_Nr"))->text(), QStringLiteral("1"));

    // These count from here on, so the test relies on neither seat having reconnected yet.
    QSignalSpy restored(&a().seats(), &SeatLink::connectionRestored);
    QSignalSpy otherRestored(&b().seats(), &SeatLink::connectionRestored);
    ASSERT_TRUE(within(10000, [&] { return restored.count() == 1 && otherRestored.count() == 1; }));
    // Nothing is typed again; the kept text is what gets stored. The count of dialogs staying at
    // one shows that this time there was no message.
    entry.storeAndNext();
    EXPECT_EQ(Dialogs::texts().size(), 1);
    EXPECT_EQ(entry.findChild<QLabel*>(QStringLiteral("lbl_Nr"))->text(), QStringLiteral("2"));
    // Read through the second seat, which proves that the mark is on the server and not just in
    // the first seat's form.
    Statement stored(
        b().Db, QStringLiteral("select Wertung from Wertung where Teilnehmer_id = ?1 and Richter_id = ?2"));
    stored.bind(1, dancers[0]);
    stored.bind(2, judge);
    ASSERT_TRUE(stored.step());
    EXPECT_DOUBLE_EQ(stored.value(0).toDouble(), 8.5);
}

TEST_F(FollowingSeatsTest, LivePagesReadTheServerAndSeeAnotherSeatsChange) {
    LiveState state;
    LiveSnapshot shown;
    shown.eventId = event;
    state.publish(shown);
    LiveServer live(state);
    // Port 0 lets the system pick a free port, which fetch() then asks the server for.
    live.start(a().Db, QHostAddress::LocalHost, 0);

    EXPECT_TRUE(fetch(live, QStringLiteral("/gruppe-%1.html").arg(group)).contains("Huber1"));
    const QByteArray before = fetch(live, QStringLiteral("/stand"));
    EXPECT_FALSE(before.isEmpty());
    // Without a change the answer must stay the same, otherwise the difference checked below would
    // prove nothing.
    EXPECT_EQ(fetch(live, QStringLiteral("/stand")), before);
    withdraw(b(), dancers[0]);
    // Asked without waiting: the very next request must already reflect the other seat's change.
    EXPECT_NE(fetch(live, QStringLiteral("/stand")), before);
}

}  // namespace
