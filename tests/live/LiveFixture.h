#pragma once

#include "ProgramFolderFixture.h"
#include "live/LiveServer.h"
#include "live/LiveState.h"

#include <QByteArray>
#include <QList>
#include <memory>

// A small event served by the live server on a free loopback port: one group of three dancers of
// two clubs, three judges, marks entered but not yet evaluated, and a second group without marks.
class LiveFixture : public ProgramFolderTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    struct Response {
        int status = 0;  // 0: closed without an answer
        QByteArray body;
    };
    // Sends the bytes as they stand and reads one answer.
    Response send(const QByteArray& raw, int timeoutMs = 3000) const;
    Response get(const QString& path) const;
    QString url(const QString& page = {}) const;
    void publish(int groupId = 0, int currentNr = 0, int nextNr = 0);
    // Evaluates the group on the program's own connection.
    void evaluate();

    LiveState state;
    std::unique_ptr<LiveServer> server;
    int eventId = 0;
    int groupId = 0;
    int emptyGroupId = 0;
    QList<int> participants;  // start numbers 1, 2, 3
};
