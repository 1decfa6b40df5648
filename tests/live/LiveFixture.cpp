/*
 * Builds a small event in a database and serves it over HTTP to the tests that derive from this
 * fixture. SetUp fills the tables first, then publishes the event, then starts the server, so that
 * the first request already finds both the data and a state. Tests change what is served through
 * publish and evaluate, and read it back through get, which goes through send and a plain socket.
 */
#include "LiveFixture.h"

#include "CompetitionBuilder.h"
#include "data/u_dm.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTcpSocket>

void LiveFixture::SetUp() {
    Tdm& data = startDataModule();
    CompetitionBuilder build(data.Db);
    const int host = build.club(QStringLiteral("Ruhpolding"), QStringLiteral("GTEV Ruhpolding"));
    const int guest = build.club(QStringLiteral("Inzell"), QStringLiteral("D'Falkenstoana Inzell"));
    // This address and the year set below are there so that a test can look for them in the pages
    // and find neither.
    exec(QStringLiteral("update Verein set EMail='vorstand@example.org' where id=%1").arg(guest));
    eventId = build.event(QStringLiteral("Gaupreisplatteln 2026"), QDate(2026, 5, 9),
                          QStringLiteral("Ruhpolding"), host);
    groupId = build.group(eventId, QStringLiteral("Buben II"), QStringLiteral("2012/2013"));
    emptyGroupId = build.group(eventId, QStringLiteral("Aktive Herren"));
    participants << build.dancer(groupId, 1, QStringLiteral("Huber"), QStringLiteral("Sepp"), host)
                 << build.dancer(groupId, 2, QStringLiteral("Maier"), QStringLiteral("Toni"), guest)
                 << build.dancer(groupId, 3, QStringLiteral("Öttl"), QStringLiteral("Hias"), guest);
    exec(QStringLiteral("update Person set Jahrgang=2001"));
    // One row for each dancer, one column for each judge. The sums are 94.5, 99.0 and 89.5, so
    // start number 2 wins, 1 is second and 3 is third.
    const double marks[3][3] = {{31.5, 32.0, 31.0}, {33.0, 33.5, 32.5}, {30.0, 30.5, 29.0}};
    for (int j = 0; j < 3; ++j) {
        const int judge = build.judge(QStringLiteral("Richter%1").arg(j + 1), QStringLiteral("Franz"));
        build.groupJudge(groupId, judge, j + 1);
        for (int p = 0; p < 3; ++p) build.mark(judge, participants[p], 1, marks[p][j]);
    }
    publish();
    // Port 0 lets the system pick a free port; url and send ask the server for the one it got.
    server = std::make_unique<LiveServer>(state);
    server->start(data.Db, QHostAddress::LocalHost, 0);
}

void LiveFixture::TearDown() {
    server.reset();
}

void LiveFixture::publish(int group, int currentNr, int nextNr) {
    LiveSnapshot snapshot;
    snapshot.eventId = eventId;
    snapshot.groupId = group;
    snapshot.currentNr = currentNr;
    snapshot.nextNr = nextNr;
    state.publish(snapshot);
}

void LiveFixture::evaluate() {
    dm().procAuswertung(groupId);
}

QString LiveFixture::url(const QString& page) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(server->port()).arg(page);
}

// Status 0 stands for a failed connection, an early close and a timeout alike. The waits block
// this thread without running its event loop, so the server has to answer from another one.
LiveFixture::Response LiveFixture::send(const QByteArray& raw, int timeoutMs) const {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(raw);
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // Reads until the head and as much body as it announces have come, or the server closed.
    while (clock.elapsed() < timeoutMs) {
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = data.left(headEnd).toLower();
            // The head is in lower case by now, so any spelling of the header matches. Its name
            // and colon take 15 characters, and an answer without it counts as having an empty
            // body.
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (data.size() >= headEnd + 4 + length) {
                const QList<QByteArray> statusLine = data.left(data.indexOf("\r\n")).split(' ');
                return {statusLine.value(1).toInt(), data.mid(headEnd + 4, length)};
            }
        }
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        // Short waits let the loop look at the clock and at the state of the socket again.
        if (socket.waitForReadyRead(100))
            data += socket.readAll();
    }
    return {};
}

LiveFixture::Response LiveFixture::get(const QString& path) const {
    return send("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}
