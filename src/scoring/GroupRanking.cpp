/*
 * Reads a group's participants and its dance-off results with two queries and does the whole
 * ranking in memory. Sorting by score and total makes equal participants neighbours. Each run of
 * equals then gets tie-break vectors and is re-sorted within its own bounds, so a dance-off cannot
 * move anyone past a different score or total. Places come last, from the position and from
 * whether neighbouring vectors are equal. Nothing is written; the stored place is only carried
 * along.
 */
#include "GroupRanking.h"

#include "data/ReplacedTieBreak.h"
#include "platform/sql/Statement.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// One participant's results in the dance-off of one place.
struct DanceOffResults {
    std::vector<double> byRepetition;
    double latestTotal = 0.0;
};

// The group's dance-offs that are not replaced: place → participant → results.
using DanceOffs = std::map<int, std::map<qint64, DanceOffResults>>;

std::vector<RankedParticipant> readParticipants(Database& db, int groupId) {
    Statement statement(
        db, QStringLiteral("select id,Wertung,WertungAlle,Rittern,Platz from Teilnehmer where Gruppe_id=?1"));
    statement.bind(1, groupId);
    std::vector<RankedParticipant> participants;
    while (statement.step()) {
        RankedParticipant p;
        p.id = statement.int64(0);
        p.score = statement.value(1).toDouble();
        p.total = statement.value(2).toDouble();
        p.tieBreakValue = statement.value(3).toDouble();
        p.storedPlace = statement.value(4);
        participants.push_back(p);
    }
    return participants;
}

DanceOffs readDanceOffs(Database& db, int groupId, bool sum) {
    // Grouping yields one row per participant, place and repetition. The replaced-entry filter is
    // applied to both aliases, because otherwise the subquery could take the latest total from an
    // entry that the outer query leaves out.
    Statement statement(
        db, QStringLiteral(
                "select r.Teilnehmer_id,r.Platz,r.Wiederholung,%1,"
                "(select x.WertungAlle from Teilnehmer_Rittern x where x.Teilnehmer_id=r.Teilnehmer_id "
                "and x.Platz=r.Platz and %2 "
                "order by x.id desc limit 1) "
                "from Teilnehmer_Rittern r, Teilnehmer t "
                "where r.Teilnehmer_id=t.id and t.Gruppe_id=?1 and %3 "
                "group by 1,2,3 order by 1,2,3")
                .arg(sum ? QStringLiteral("SUM(r.Wertung)") : QStringLiteral("Round(AVG(r.Wertung),1)"),
                     notReplacedTieBreak(QStringLiteral("x")), notReplacedTieBreak(QStringLiteral("r"))));
    statement.bind(1, groupId);
    DanceOffs danceOffs;
    while (statement.step()) {
        // Being a key of the inner map is what counts later as having danced for that place, so
        // only rows of the query may create entries here.
        DanceOffResults& results = danceOffs[statement.value(1).toInt()][statement.int64(0)];
        results.byRepetition.push_back(statement.value(3).toDouble());
        // The subquery depends on participant and place alone, so each repetition overwrites this
        // with the same value.
        results.latestTotal = statement.value(4).toDouble();
    }
    return danceOffs;
}

// The lowest place whose dance-off every one of `ids` danced; 0 when there is none.
int sharedDanceOff(const DanceOffs& danceOffs, const std::vector<RankedParticipant*>& run) {
    // The map runs through places in ascending order, so the first hit is the lowest.
    for (const auto& [place, dancers] : danceOffs)
        if (std::all_of(run.begin(), run.end(),
                        [&](const RankedParticipant* p) { return dancers.count(p->id); }))
            return place;
    return 0;
}

}  // namespace

GroupRanking rankGroup(Database& db, int groupId, bool sum) {
    GroupRanking ranking;
    std::vector<RankedParticipant>& all = ranking.participants;
    all = readParticipants(db, groupId);
    const DanceOffs danceOffs = readDanceOffs(db, groupId, sum);
    std::set<qint64> withEntries;
    for (const auto& [place, dancers] : danceOffs)
        for (const auto& [id, results] : dancers) withEntries.insert(id);

    // The id as last key makes the order reproducible; participants whose tie stays open are
    // listed by id.
    std::sort(all.begin(), all.end(), [](const RankedParticipant& a, const RankedParticipant& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.total != b.total)
            return a.total > b.total;
        return a.id < b.id;
    });

    for (size_t head = 0; head < all.size();) {
        size_t end = head + 1;
        while (end < all.size() && all[end].score == all[head].score && all[end].total == all[head].total)
            ++end;
        // The pointers name positions in `all`. After the sort below they may point at other
        // participants, so from then on only the size of `run` is used.
        std::vector<RankedParticipant*> run;
        for (size_t i = head; i < end; ++i) run.push_back(&all[i]);

        TieRun tie;
        if (run.size() > 1) {
            tie.danceOffPlace = sharedDanceOff(danceOffs, run);
            const bool anyEntries = std::any_of(
                run.begin(), run.end(), [&](const RankedParticipant* p) { return withEntries.count(p->id); });
            // In the mixed case the vectors stay empty, compare as equal, and leave the whole run
            // on one place.
            tie.mixedEntries = tie.danceOffPlace == 0 && anyEntries;
            for (RankedParticipant* p : run) {
                if (tie.danceOffPlace != 0) {
                    const DanceOffResults& results = danceOffs.at(tie.danceOffPlace).at(p->id);
                    p->tieBreak = results.byRepetition;
                    p->tieBreak.push_back(results.latestTotal);
                } else if (!anyEntries) {
                    p->tieBreak = {p->tieBreakValue};
                }
            }
            std::stable_sort(all.begin() + head, all.begin() + end,
                             [](const RankedParticipant& a, const RankedParticipant& b) {
                                 // Vectors compare element by element: {8.5, 7.0, 40} ranks before
                                 // {8.5, 6.5, 44}, as 7.0 beats 6.5 before the totals are reached.
                                 return a.tieBreak > b.tieBreak;
                             });
        }
        // Competition ranking: equal participants share a place, the next place is the position.
        for (size_t i = head; i < end; ++i) {
            // With `head` at 1 and the vectors {9}, {9}, {8}, the places are 2, 2 and 4. The test
            // `i > head` keeps the first of a run from sharing a place with the run before it.
            all[i].place = i > head && all[i].tieBreak == all[i - 1].tieBreak ? all[i - 1].place : int(i) + 1;
            tie.undecided = tie.undecided || (i > head && all[i].place == all[i - 1].place);
        }
        if (run.size() > 1) {
            tie.place = all[head].place;
            for (size_t i = head; i < end; ++i) tie.ids.push_back(all[i].id);
            ranking.ties.push_back(tie);
        }
        head = end;
    }
    return ranking;
}
