/*
 * Talks to the running live server over real sockets and checks its answers. The first tests read
 * the pages before and after an evaluation or a scoreboard step; the later ones send malformed,
 * oversized or very many requests, or start a second server. These later tests end with an
 * ordinary request that must get status 200, which shows that the server outlived the trouble.
 */
#include "LiveFixture.h"
#include "data/u_dm.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

TEST_F(LiveFixture, PagesShowTheEventItsGroupsAndTheirState) {
    const Response event = get(QStringLiteral("/"));
    ASSERT_EQ(event.status, 200);
    const QString html = QString::fromUtf8(event.body);
    for (const char* text :
         {"Gaupreisplatteln 2026", "09.05.2026", "Ruhpolding", "Veranstalter: GTEV Ruhpolding",
          "href=\"gruppe-", "Buben II", "Aktive Herren", "noch nicht gewertet"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;

    // Start number 2 is now on stage and 3 comes next; the group page has to mark the two rows
    // differently.
    publish(groupId, 2, 3);
    const QString running = QString::fromUtf8(get(QStringLiteral("/index.html")).body);
    EXPECT_TRUE(running.contains(QStringLiteral("läuft")));
    const QString group = QString::fromUtf8(get(QStringLiteral("/gruppe-%1.html").arg(groupId)).body);
    EXPECT_TRUE(group.contains(QStringLiteral("<tr class=\"buehne\"><td class=\"m\">2</td><td>Toni Maier")));
    EXPECT_TRUE(
        group.contains(QStringLiteral("<tr class=\"naechster\"><td class=\"m\">3</td><td>Hias Öttl")));
}

TEST_F(LiveFixture, GroupPageShowsPlacesOnceEvaluatedAndNothingThePrintedListsLeaveOut) {
    evaluate();
    const QString group = QString::fromUtf8(get(QStringLiteral("/gruppe-%1.html").arg(groupId)).body);
    const qsizetype first = group.indexOf(QStringLiteral("Toni Maier"));
    const qsizetype second = group.indexOf(QStringLiteral("Sepp Huber"));
    const qsizetype third = group.indexOf(QStringLiteral("Hias Öttl"));
    // The sums 99.0, 94.5 and 89.5 put the dancers in the order 2, 1, 3, so a page still sorted by
    // start number fails here.
    EXPECT_TRUE(first > 0 && first < second && second < third) << group.toStdString();
    EXPECT_TRUE(group.contains(QStringLiteral("<td class=\"m platz\">1.</td>")));
    EXPECT_TRUE(group.contains(QStringLiteral("99,0")));  // the score with the decimal comma
    // A year of birth, the domain of a club's mail address and a single judge's mark. Only the
    // total of the marks may appear.
    for (const char* hidden : {"2001", "example.org", "33,5"})
        EXPECT_FALSE(group.contains(QString::fromUtf8(hidden))) << hidden;

    // The figures in each row are first, second and third places, their number and the points.
    // They fit 3, 2 and 1 points for a place: 3 + 1 = 4 for the guests, 2 for the hosts.
    const QString medals = QString::fromUtf8(get(QStringLiteral("/medaillenspiegel.html")).body);
    // Two places of three for the guests: a first and a third, 4 points; a second for the hosts.
    EXPECT_TRUE(medals.contains(QStringLiteral(
        "<tr><td class=\"m\">1.</td><td>D'Falkenstoana Inzell</td><td class=\"m\">1</td><td "
        "class=\"m\">0</td>"
        "<td class=\"m\">1</td><td class=\"m\">2</td><td class=\"m\">4</td></tr>\n<tr><td class=\"m\">2.</td>"
        "<td>GTEV Ruhpolding</td><td class=\"m\">0</td><td class=\"m\">1</td><td class=\"m\">0</td><td "
        "class=\"m\">1</td><td class=\"m\">2</td></tr>")))
        << medals.toStdString();
    EXPECT_TRUE(QString::fromUtf8(get(QStringLiteral("/gesamtergebnis.html")).body)
                    .contains(QStringLiteral("Toni Maier")));
}

TEST_F(LiveFixture, StandChangesWithAnEvaluationAndAScoreboardStep) {
    const QByteArray before = get(QStringLiteral("/stand")).body;
    // Without a change the answer must stay the same byte for byte, or the comparisons below would
    // prove nothing.
    EXPECT_EQ(get(QStringLiteral("/stand")).body, before);
    evaluate();
    const QByteArray evaluated = get(QStringLiteral("/stand")).body;
    EXPECT_NE(evaluated, before);
    // This step touches the published state alone and not the database, so the answer has to
    // depend on both.
    publish(groupId, 1, 2);
    EXPECT_NE(get(QStringLiteral("/stand")).body, evaluated);
}

TEST_F(LiveFixture, HostileRequestsAreAnsweredOrClosedAndTheServerGoesOn) {
    struct Case {
        const char* what;
        QByteArray raw;
        int status;  // 0: closed without an answer is as good as any error answer
    };
    // The binary case gives its length, 5 bytes and the 4 of the line ends, because it begins with
    // a zero byte that would otherwise end the text. The case with too many headers goes one over
    // the server's bound.
    const Case cases[] = {
        {"traversal", "GET /../kw.ini HTTP/1.1\r\n\r\n", 0},
        {"encoded traversal", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", 0},
        {"encoded slash", "GET /..%2fDaten%2fKranzlwett.add HTTP/1.1\r\n\r\n", 0},
        {"double encoded", "GET /%252e%252e%252fkw.ini HTTP/1.1\r\n\r\n", 0},
        {"a folder", "GET /Daten/ HTTP/1.1\r\n\r\n", 0},
        {"a page below a page", "GET /style.css/../index.html HTTP/1.1\r\n\r\n", 0},
        {"a group of another event", "GET /gruppe-999999.html HTTP/1.1\r\n\r\n", 404},
        {"post", "POST /index.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"delete", "DELETE /index.html HTTP/1.1\r\n\r\n", 405},
        {"no request line", "\r\n\r\n", 0},
        {"garbage", "GARBAGE\r\n\r\n", 0},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe\r\n\r\n", 9), 0},
        {"no version", "GET /\r\n\r\n", 0},
        {"spaces in the path", "GET /index .html HTTP/1.1\r\n\r\n", 0},
        {"too many headers",
         "GET / HTTP/1.1\r\n" + QByteArray("X-A: b\r\n").repeated(LiveServer::kMaxHeaders + 1) + "\r\n", 431},
    };
    for (const Case& c : cases) {
        // The wait is longer than the server's idle time, so a request it regards as incomplete
        // can still run into the idle close.
        const Response response = send(c.raw, LiveServer::kIdleMs + 2000);
        if (c.status != 0)
            EXPECT_EQ(response.status, c.status) << c.what;
        else
            EXPECT_TRUE(response.status == 0 || response.status >= 400) << c.what << " " << response.status;
        EXPECT_EQ(get(QStringLiteral("/")).status, 200) << "after " << c.what;
    }
}

TEST_F(LiveFixture, AHeaderOfOneMegabyteIsClosedWithoutTakingIt) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("GET / HTTP/1.1\r\nX-Big: " + QByteArray(1024 * 1024, 'a') + "\r\n\r\n");
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    // Writing and reading take turns, because the server may answer or close before it has taken
    // the whole megabyte. The time limit lies beyond the idle time, so a close for idleness is
    // still seen.
    while (socket.state() == QAbstractSocket::ConnectedState &&
           clock.elapsed() < LiveServer::kIdleMs + 3000) {
        socket.waitForBytesWritten(100);
        if (socket.waitForReadyRead(100))
            answer += socket.readAll();
    }
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    // No answer at all is accepted as well as an error; it just must not be a success.
    EXPECT_FALSE(answer.startsWith("HTTP/1.1 200"));
    EXPECT_EQ(get(QStringLiteral("/")).status, 200);
}

TEST_F(LiveFixture, AThousandIdleConnectionsNeitherStopTheServerNorTheEvaluation) {
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, server->port());
    }
    // The results are not checked, since the server may turn some of these connections away.
    for (auto& socket : idle) socket->waitForConnected(3000);
    // The connections beyond the bound are turned away at once.
    const Response crowded = get(QStringLiteral("/"));
    EXPECT_TRUE(crowded.status == 503 || crowded.status == 0) << crowded.status;

    // The evaluation runs while the idle connections are still held, and must give start number 2
    // the first place.
    evaluate();
    EXPECT_EQ(scalar(QStringLiteral("select Platz from Teilnehmer where id=%1").arg(participants[1])).toInt(),
              1);

    // Idle connections are closed after a while; then phones are served again.
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (status != 200 && clock.elapsed() < LiveServer::kIdleMs + 5000) {
        QTest::qWait(200);
        // A wait of zero lets each socket notice that the server has closed it, without holding up
        // the loop.
        for (auto& socket : idle) socket->waitForReadyRead(0);
        status = get(QStringLiteral("/")).status;
    }
    EXPECT_EQ(status, 200);
    const QString group = QString::fromUtf8(get(QStringLiteral("/gruppe-%1.html").arg(groupId)).body);
    // First place beside start number 2: the page shows the evaluation that was made during the
    // crowd.
    EXPECT_TRUE(group.contains(QStringLiteral("<td class=\"m platz\">1.</td><td class=\"m\">2</td>")));
}

TEST_F(LiveFixture, ASecondServerOnTheSamePortIsRefusedInGerman) {
    LiveServer second(state);
    try {
        second.start(dm().Db, QHostAddress::LocalHost, server->port());
        // Reached only if start did not throw; it ends the test as failed.
        FAIL() << "started twice on one port";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(
            QString::fromStdString(e.what()).startsWith(QStringLiteral("Die Live-Ergebnisse können")));
    }
    // A failed start must leave the second server stopped and the first one serving.
    EXPECT_FALSE(second.isRunning());
    EXPECT_EQ(get(QStringLiteral("/")).status, 200);
}
