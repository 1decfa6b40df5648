#pragma once

#include <QString>

class Database;

// A competition day as a club would have it: an organiser with an emblem, clubs, dancers,
// judges, groups with one or two rounds, start numbers, marks, scores, places, a decided tie and
// the medal table. Deterministic for a given size.
struct EventFixture {
    int eventId = 0;
    int groupId = 0;     // the first group, two rounds
    int clubId = 0;      // the organiser, with participants
    int idleClubId = 0;  // registered, without participants
    int judgeId = 0;     // judge number 1
    int judges = 5;

    static EventFixture build(Database& db, int groups = 6, int participants = 60);
    // Names as long as their columns allow (clubs 70 characters, dancers and judges 30 + 30,
    // groups 50), seven judges on the first group, and two dancers of the first group without a
    // club: the event as a list must print it without cutting a word.
    void useLongestNames(Database& db) const;
};
