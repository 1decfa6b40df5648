#pragma once

#include <QVariant>
#include <vector>

class Database;

// A participant as placement sees it.
struct RankedParticipant {
    qint64 id = 0;
    double score = 0.0;
    double total = 0.0;
    double tieBreakValue = 0.0;  // `Rittern` as stored; empty ranks as 0
    QVariant storedPlace;
    // What orders the participant among those equal in score and total: its results in the dance-off
    // that all of them danced, repetition by repetition, then the total of its latest entry there.
    std::vector<double> tieBreak;
    int place = 0;
};

// Participants equal in score and total.
struct TieRun {
    std::vector<qint64> ids;  // in ranking order
    int place = 0;            // the place of the first of them
    // The place of the dance-off that all of them danced (its entries' `Platz`); 0 when there is none.
    int danceOffPlace = 0;
    // Some of them have tie-break entries, but no dance-off holds all of them: their order rests on
    // results they did not share, and the tie is open again.
    bool mixedEntries = false;
    // Two or more of them still share a place.
    bool undecided = false;
};

struct GroupRanking {
    std::vector<RankedParticipant> participants;  // in ranking order
    std::vector<TieRun> ties;                     // runs of two or more, in ranking order
};

// Ranks a group by score, then total of all marks; participants equal in both are ordered only by a
// dance-off that all of them danced: by its results repetition by repetition, then by the total of
// their latest entry in it. Where none did, they share a place (or, when none of them has tie-break
// entries at all, follow their stored tie-break values). Replaced tie-break entries take no part.
// `sum` tells how the results of one repetition are added up ("Summe": sum, else average).
GroupRanking rankGroup(Database& db, int groupId, bool sum);
