/*
 * Settles ties within the first N places (iAnzRitter) by dance-offs. analyse() picks the
 * candidates, gives provisional places, marks outdated dance-off entries as replaced and names the
 * places to dance off. createEntry() makes an entry with its mark rows, evaluateEntry() scores it,
 * decideRepetition() opens a further repetition for dancers still equal, and storeTieBreakValues()
 * puts the outcome into Teilnehmer.Rittern, by which the ranking order separates equal
 * participants. Several methods share the query m_dm.qryAw, so its rows must be copied and the
 * query closed before another of them is called.
 */
#include "TieBreak.h"

#include "GroupRanking.h"
#include "ParticipantScore.h"
#include "ScoringSql.h"
#include "data/CompetitionFacts.h"
#include "data/GroupLock.h"
#include "data/ReplacedTieBreak.h"
#include "data/u_dm.h"
#include "platform/sql/SqlText.h"
#include "platform/sql/Statement.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

// Rounds halves away from zero before formatting, so 8.25 gives "8.3". decideRepetition() compares
// these texts, which makes results equal when they agree to one decimal.
QString oneDecimalText(double value) {
    return QString::number(std::round(value * 10) / 10, 'f', 1);
}

// Positions of the entries that go into the next repetition; the results must be in descending
// order, so that equal ones are neighbours. For 9.0, 8.5, 8.5, 8.0 the start is 1 and the
// positions are 1 and 2. For 9.0, 8.0, 7.0 no pair is equal, and position 1 alone is returned.
std::vector<int> carriedPositions(const std::vector<double>& results) {
    const int count = int(results.size());
    if (count == 0)
        return {};
    // The first exactly equal pair that ends before the last entry; else the last-but-one entry.
    int start = count >= 2 ? count - 2 : 0;
    // The last pair needs no test, because start already points at it: with four results i runs
    // over 0 and 1, and start is 2.
    for (int i = 0; i + 1 < count - 1; ++i) {
        if (results[i] == results[i + 1]) {
            start = i;
            break;
        }
    }
    std::vector<int> carried;
    // Takes the whole run of equal results from the start on, so three equal dancers are all
    // carried.
    for (int i = start; i < count; ++i) {
        carried.push_back(i);
        if (i + 1 >= count || results[i] != results[i + 1])
            break;
    }
    return carried;
}

void TieBreak::evaluateEntry(int iTeilnehmer_Rittern_id) {
    // The group is known only after a read inside the transaction, so the lock is taken by hand
    // below instead of through runAsOneUnitOfGroup(). It has to come before the judges are counted
    // and the marks read.
    runAsOneUnit(m_dm, [&] {
        const int group =
            m_dm.qry
                .firstValue(QStringLiteral("select t.Gruppe_id from Teilnehmer_Rittern tr, Teilnehmer t "
                                           "where tr.Teilnehmer_id=t.id and tr.id=%1")
                                .arg(iTeilnehmer_Rittern_id))
                .toInt();
        GroupLock::forEvaluation(m_dm.Db, group);
        ParticipantScore score(m_dm);
        const int judges = score.judgesOfGroup(group);
        double result;
        double total;
        // The number of judges assigned to the group chooses the rule, not the number who gave
        // marks. Both rules leave marks out of the score, so WertungAlle gets a separate sum over
        // all of them; with any other number of judges the method's result fills both columns.
        if (judges == 7 || judges == 6) {
            result = judges == 7 ? score.sevenJudgeScore(iTeilnehmer_Rittern_id, true)
                                 : score.sixJudgeScore(iTeilnehmer_Rittern_id, true);
            total = score.tieBreakTotal(iTeilnehmer_Rittern_id);
        } else {
            result = methodScore(m_dm, markSource(true), iTeilnehmer_Rittern_id, sumMethod(m_dm, group));
            total = result;
        }
        m_dm.qryUpdate.execSql(
            QStringLiteral("update Teilnehmer_Rittern set Wertung = %1, WertungAlle=%2 where id=%3")
                .arg(sqlNumber(result), sqlNumber(total))
                .arg(iTeilnehmer_Rittern_id));
    });
}

int TieBreak::replaceOpenedDanceOffs(int iGrId, int iAnzRitter) {
    const bool sum = sumMethod(m_dm, iGrId);
    int replaced = 0;
    // An open tie up to N is danced off anew at its place: the entries its dancers have from
    // elsewhere, and any other dance-off at that place, are replaced. Replacing a dance-off can open
    // a tie that rested on it; go on until nothing more is replaced.
    for (;;) {
        std::vector<qint64> dancers;
        std::vector<int> places;
        // Ranked anew in each pass, because the pass before cleared Rittern values and replaced
        // entries on which the order rested.
        for (const TieRun& tie : rankGroup(m_dm.Db, iGrId, sum).ties) {
            // A tie that a dance-off holds (danceOffPlace not 0) is left alone, whatever its other
            // flags say: that dance-off can go on.
            const bool open = tie.danceOffPlace == 0 && (tie.mixedEntries || tie.undecided);
            if (!open || tie.place > iAnzRitter)
                continue;
            dancers.insert(dancers.end(), tie.ids.begin(), tie.ids.end());
            // The tie is danced off at its place, which must not hold another dance-off.
            places.push_back(tie.place);
        }
        if (dancers.empty())
            return replaced;
        QStringList placeList;
        for (int p : places) placeList << QString::number(p);
        // For place 2 and dancers 3 and 7 the condition ends in "(tr.Platz in (2) or
        // tr.Teilnehmer_id in (3,7))". Entries replaced already are left out, so each pass has
        // fewer to find; the loop ends when no open tie is left or the open ones have no entries
        // any more.
        Statement select(m_dm.Db,
                         QStringLiteral("select tr.id from Teilnehmer_Rittern tr, Teilnehmer t "
                                        "where tr.Teilnehmer_id=t.id and t.Gruppe_id=%1 and "
                                        "%2 and (tr.Platz in (%3) or tr.%4)")
                             .arg(iGrId)
                             .arg(notReplacedTieBreak(QStringLiteral("tr")), placeList.join(QLatin1Char(',')),
                                  idList(dancers).replace(0, 2, QStringLiteral("Teilnehmer_id"))));
        std::vector<qint64> entries;
        while (select.step()) entries.push_back(select.int64(0));
        if (entries.empty())
            return replaced;
        const QString ids = idList(entries);
        // The stored value came from entries that no longer count and must not go on ordering the
        // dancers. This also reaches dancers outside the open ties, when their entry lies at one
        // of the places.
        m_dm.Db.exec(QStringLiteral("update Teilnehmer set Rittern=NULL where id in "
                                    "(select Teilnehmer_id from Teilnehmer_Rittern where %1)")
                         .arg(ids));
        // The entries and their marks stay in their tables. A row here takes them out of the
        // queries that use notReplacedTieBreak(), and its time is what replacedEntries() reports.
        Statement replace(m_dm.Db,
                          QStringLiteral("insert into ReplacedTieBreak (Teilnehmer_Rittern_id,ReplacedAt) "
                                         "select id,?1 from Teilnehmer_Rittern where %1")
                              .arg(ids));
        replace.bind(1, QDateTime::currentDateTime());
        replace.exec();
        replaced += int(entries.size());
    }
}

std::vector<int> TieBreak::placesToDanceOff(int iGrId, int iAnzRitter) {
    std::vector<int> places = tiedPlaces(iGrId, iAnzRitter);
    // A tie that one dance-off holds is danced off at that dance-off's place, where its entries are,
    // whatever place its dancers hold now (an interrupted dance-off goes on where it stopped).
    std::set<qint64> heldByDanceOff;
    std::set<int> danceOffPlaces;
    for (const TieRun& tie : rankGroup(m_dm.Db, iGrId, sumMethod(m_dm, iGrId)).ties) {
        if (tie.danceOffPlace == 0 || tie.place > iAnzRitter)
            continue;
        heldByDanceOff.insert(tie.ids.begin(), tie.ids.end());
        danceOffPlaces.insert(tie.danceOffPlace);
    }
    if (heldByDanceOff.empty())
        return places;
    // Needed to see who holds a tied place now, since tiedPlaces() returns the places without
    // their holders. A participant whose Platz is NULL lands under key 0.
    Statement holders(m_dm.Db, QStringLiteral("select Platz,id from Teilnehmer where Gruppe_id=?1"));
    holders.bind(1, iGrId);
    std::map<int, std::vector<qint64>> byPlace;
    while (holders.step()) byPlace[holders.value(0).toInt()].push_back(holders.int64(1));
    std::set<int> result(danceOffPlaces);
    for (int p : places) {
        const std::vector<qint64>& ids = byPlace[p];
        // A tied place is added when at least one of its holders is in no dance-off. If dancers 4
        // and 9 share place 2 but belong to a dance-off at place 1, the result has 1 and not 2.
        if (!std::all_of(ids.begin(), ids.end(), [&](qint64 id) { return heldByDanceOff.count(id); }))
            result.insert(p);
    }
    // The set returns the places in ascending order and without duplicates, also when a tied place
    // is a dance-off's place as well.
    return {result.begin(), result.end()};
}

std::vector<int> TieBreak::tiedPlaces(int iGrId, int iAnzRitter) {
    Query& q = m_dm.qryAw;
    q.setSql(QStringLiteral("select Platz,Count(id) from Teilnehmer where Gruppe_id=%1 and Platz<=%2 "
                            "group by Platz having Count(id)>1 order by Platz")
                 .arg(iGrId)
                 .arg(iAnzRitter));
    q.open();
    std::vector<int> places;
    // The places come in ascending order, so a tie at place 0 shows in the first row; the list
    // then stays empty.
    if (!q.isEmpty() && q.valueAt(0, 0).toInt() != 0)
        for (int row = 0; row < q.recordCount(); ++row) places.push_back(q.valueAt(row, 0).toInt());
    q.close();
    return places;
}

namespace {

// Walks the candidates in runs of neighbours equal in score and total, giving each run a
// provisional place, and leaves in `list` the candidates still to be decided. A lone candidate at
// the head is settled: it leaves the list and the walk starts again at the new head. Returns the
// place counter at the end.
int walkRuns(TieBreakAnalysis& analysis, std::vector<int>& list, int iAnzRitter) {
    std::vector<TieBreakCandidate>& all = analysis.candidates;
    list.resize(all.size());
    for (size_t i = 0; i < list.size(); ++i) list[i] = int(i);
    int place = 1;
    int position = 0;
    // With N = 3 and scores 9, 8, 8 the first candidate gets place 1 and leaves the list. The walk
    // starts again with the two others, who form a run at place 2; the counter ends at 3 and the
    // list holds both of them.
    size_t head = 0;
    while (head < list.size()) {
        const TieBreakCandidate& first = all[list[head]];
        size_t end = head + 1;
        while (end < list.size() && all[list[end]].score == first.score &&
               all[list[end]].total == first.total)
            ++end;
        TieBreakRun run{place, {}};
        for (size_t k = head; k < end; ++k) {
            all[list[k]].place = place;
            run.participantIds.push_back(all[list[k]].participantId);
        }
        analysis.runs.push_back(run);
        // Counts the candidates passed since the last one was settled at the head. Once N is
        // reached the place stands still: with N = 2 and totals 60, 60, 59 at the same score, the
        // third candidate gets place 1 like the pair before it.
        position += int(end - head);
        if (position < iAnzRitter)
            ++place;
        if (end - head == 1 && head == 0) {
            // The next candidate moves up to index 0, so head stays where it is.
            list.erase(list.begin());
            position = 0;
        } else {
            head = end;
        }
    }
    return place;
}

}  // namespace

TieBreakAnalysis TieBreak::analyse(int iGrId, int iAnzRitter) {
    TieBreakAnalysis analysis;
    runAsOneUnitOfGroup(m_dm, iGrId, [&] {
        // Best first, equal participants next to each other (the ranking order).
        Query& q = m_dm.qryAw;
        q.setSql(QStringLiteral("select * from Teilnehmer\nwhere Gruppe_id=%1\n"
                                "order by Wertung desc,WertungAlle desc,Rittern desc,id")
                     .arg(iGrId));
        q.open();
        // The best result is on top, so a 0 there is taken as a group without results. The return
        // leaves only the lambda; the caller gets an analysis with noResults set and no
        // candidates.
        if (q.isEmpty() || q.value(QStringLiteral("Wertung")).toDouble() == 0) {
            q.close();
            analysis.noResults = true;
            return;
        }
        std::vector<TieBreakCandidate>& all = analysis.candidates;
        for (int row = 0; row < q.recordCount(); ++row) {
            const TieBreakCandidate candidate{q.valueAt(row, QStringLiteral("id")).toInt(),
                                              q.valueAt(row, QStringLiteral("Wertung")).toDouble(),
                                              q.valueAt(row, QStringLiteral("WertungAlle")).toDouble(), 0};
            // The first N are taken, and after them those whose score equals the N-th. With N = 3
            // the scores 9.0, 8.5, 8.0, 8.0, 7.5 give four candidates; 7.5 ends the loop, since no
            // later row can be higher. The test for N above 0 keeps the index from becoming -1.
            const bool taken = int(all.size()) < iAnzRitter ||
                               (iAnzRitter > 0 && candidate.score == all[iAnzRitter - 1].score);
            if (!taken)
                break;
            all.push_back(candidate);
        }
        q.close();

        std::vector<int> list;
        const int place = walkRuns(analysis, list, iAnzRitter);
        // Has to run before the entries are counted and the places to dance off are determined, as
        // both leave replaced entries out.
        analysis.replacedEntries = replaceOpenedDanceOffs(iGrId, iAnzRitter);

        if (!list.empty()) {
            if (list.size() >= 2) {
                const TieBreakCandidate& last = all[list.back()];
                const TieBreakCandidate& before = all[list[list.size() - 2]];
                // The last candidate leaves the list only when score and total both differ from
                // those of the one before; a difference in just one of them keeps the candidate
                // in.
                if (last.score != before.score && last.total != before.total)
                    list.pop_back();
            }
            QString script;
            for (int index : list) {
                analysis.provisional.push_back(all[index]);
                script += QStringLiteral("update Teilnehmer set Platz=%1 where id=%2;\n")
                              .arg(all[index].place)
                              .arg(all[index].participantId);
            }
            // The script holds at least one update: the removal above needs two candidates and
            // leaves one.
            m_dm.qryUpdate.execSql(script);
            // Completion starts one past the counter that walkRuns() returned. For scores 9, 8, 8
            // with N = 3 the counter is 3, two dancers hold place 2, and the next place given is
            // 4.
            analysis.completedFrom = place + 1;
            m_dm.procPlaetzeEintragen(analysis.completedFrom, iGrId);
        }

        // Determined before the return for N of 0 or less, so that the caller learns of existing
        // entries in that case too.
        analysis.hasEntries = m_dm.qry
                                  .firstValue(QStringLiteral("select Count(r.id) from Teilnehmer_Rittern r, "
                                                             "Teilnehmer t where r.Teilnehmer_id=t.id and "
                                                             "t.Gruppe_id=%1 and %2")
                                                  .arg(iGrId)
                                                  .arg(notReplacedTieBreak(QStringLiteral("r"))))
                                  .toInt() > 0;
        if (iAnzRitter <= 0)
            return;
        analysis.places = placesToDanceOff(iGrId, iAnzRitter);
        // When no tie is left to dance off, the places of the entries that still count are offered
        // instead; the flag tells the caller where they come from.
        if (analysis.places.empty() && analysis.hasEntries) {
            q.setSql(QStringLiteral("select r.Platz from Teilnehmer_Rittern r, Teilnehmer t, Gruppe g\n"
                                    "where r.Teilnehmer_id=t.id and t.Gruppe_id=g.id\n"
                                    "and g.id=%1 and %2\ngroup by 1 order by 1")
                         .arg(iGrId)
                         .arg(notReplacedTieBreak(QStringLiteral("r"))));
            q.open();
            for (int row = 0; row < q.recordCount(); ++row)
                analysis.places.push_back(q.valueAt(row, 0).toInt());
            q.close();
            analysis.placesFromEarlierEntries = true;
        }
    });
    return analysis;
}

std::vector<RepetitionEntry> TieBreak::repetitionEntries(int iGrId, int iPlatz, int iWiederholung) {
    Query& q = m_dm.qryAw;
    // Ordered by result descending because carriedPositions() looks for equal neighbours; equal
    // results follow by Nr. An entry without a result is read as 0.
    q.setSql(
        QStringLiteral("select r.id,r.Teilnehmer_id,COALESCE(r.Wertung,0) as Wertung "
                       "from Teilnehmer_Rittern r, Teilnehmer t "
                       "where r.Teilnehmer_id=t.id and t.Gruppe_id=%1 and r.Platz=%2 and r.Wiederholung=%3 "
                       "and %4 order by 3 desc,t.Nr")
            .arg(iGrId)
            .arg(iPlatz)
            .arg(iWiederholung)
            .arg(notReplacedTieBreak(QStringLiteral("r"))));
    q.open();
    std::vector<RepetitionEntry> entries;
    for (int row = 0; row < q.recordCount(); ++row) {
        const double result = q.valueAt(row, 2).toDouble();
        entries.push_back(
            {q.valueAt(row, 0).toInt(), q.valueAt(row, 1).toInt(), result, oneDecimalText(result)});
    }
    q.close();
    return entries;
}

int TieBreak::createEntry(int iGrId, int participantId, int iPlatz, int iWiederholung) {
    // Opens no transaction of its own: decideRepetition() calls this within its unit, so an entry
    // and its mark rows are kept or dropped together there.
    m_dm.qryUpdate.execSql(
        QStringLiteral("insert into Teilnehmer_Rittern (Teilnehmer_id,Platz,Wiederholung) values (%1,%2,%3)")
            .arg(participantId)
            .arg(iPlatz)
            .arg(iWiederholung));
    // Fetched before the same query object runs the inserts below, which create rows of their own.
    const int entryId = int(m_dm.qryUpdate.lastAutoInc());

    const int rounds = roundsOfGroup(m_dm, iGrId);
    Query& judges = m_dm.qryAw;
    judges.setSql(QStringLiteral("select Richter_id from Gruppe_Richter where Gruppe_id=%1").arg(iGrId));
    judges.open();
    // Builds one row per judge and round, with no mark named: seven judges and two rounds make 14
    // rows. Without judges or rounds the entry is created with no mark rows.
    QString script;
    for (int round = 1; round <= rounds; ++round)
        for (int row = 0; row < judges.recordCount(); ++row)
            script +=
                QStringLiteral(
                    "insert into Rittern (Teilnehmer_Rittern_id,Richter_id,Durchgang) values (%1,%2,%3);\n")
                    .arg(entryId)
                    .arg(judges.valueAt(row, 0).toInt())
                    .arg(round);
    judges.close();
    if (!script.isEmpty())
        m_dm.qryUpdate.execSql(script);
    return entryId;
}

RepetitionDecision TieBreak::decideRepetition(int iGrId, int iPlatz, int iWiederholung, int iAnzRitter) {
    RepetitionDecision decision;
    if (iAnzRitter <= 0)
        return decision;
    runAsOneUnitOfGroup(m_dm, iGrId, [&] {
        Query& q = m_dm.qryAw;
        // Entries without a result above 0 take no part in the decision. The entry id is among the
        // grouping columns, so each row stands for one entry.
        q.setSql(QStringLiteral("select r.Platz,r.id,SUM(r.Wertung) as Wertung,r.Teilnehmer_id\n"
                                "from Teilnehmer_Rittern r, Teilnehmer t, Gruppe g\n"
                                "where r.Teilnehmer_id=t.id and t.Gruppe_id=g.id and r.Wertung>0\n"
                                "and g.id=%1\nand r.Platz=%2\nand Wiederholung=%3 and %4\n"
                                "group by 1,2\norder by 3 desc")
                     .arg(iGrId)
                     .arg(iPlatz)
                     .arg(iWiederholung)
                     .arg(notReplacedTieBreak(QStringLiteral("r"))));
        q.open();
        const int firstPlace = q.isEmpty() ? 0 : q.valueAt(0, 0).toInt();
        for (int row = 0; row < q.recordCount(); ++row) {
            const double result = q.valueAt(row, 2).toDouble();
            decision.results.push_back(
                {q.valueAt(row, 1).toInt(), q.valueAt(row, 3).toInt(), result, oneDecimalText(result)});
        }
        q.close();

        const std::vector<RepetitionEntry>& results = decision.results;
        // firstPlace is iPlatz, or 0 when no entry has a result above 0; the list is then empty
        // and nothing is repeated.
        if (firstPlace < iAnzRitter) {
            // Every place still to be decided below N needs distinct results throughout.
            QString previous = oneDecimalText(0);
            // The results are in descending order, so comparing neighbours finds equal ones: 8.7,
            // 8.4, 8.4 asks for a repetition at the third.
            for (const RepetitionEntry& r : results) {
                decision.repeat = decision.repeat || r.text == previous;
                previous = r.text;
            }
        } else {
            // From place N on only the best dancer can still take a place within N, so only a tie
            // at the top matters: 8.7, 8.4, 8.4 is decided.
            decision.repeat = results.size() >= 2 && results[0].text == results[1].text;
        }
        if (!decision.repeat)
            return;

        // Read again instead of using the results above, because this list also holds the entries
        // left out there for want of a result.
        decision.entries = repetitionEntries(iGrId, iPlatz, iWiederholung);
        std::vector<double> sorted;
        for (const RepetitionEntry& e : decision.entries) sorted.push_back(e.result);
        decision.newRepetition = iWiederholung + 1;
        // For 8.7, 8.4, 8.4 the last two dancers get new entries and the first is done. The new
        // entries keep the place; the repetition number alone goes up, which keeps the rounds of
        // one dance-off together.
        for (int position : carriedPositions(sorted)) {
            const int participant = decision.entries[position].participantId;
            decision.carriedParticipantIds.push_back(participant);
            decision.newEntryIds.push_back(createEntry(iGrId, participant, iPlatz, decision.newRepetition));
        }
    });
    return decision;
}

void TieBreak::storeTieBreakValues(int iGrId, int iPlatz) {
    runAsOneUnitOfGroup(m_dm, iGrId, [&] {
        // Combines all repetitions a dancer has at this place: results 8.0 and 7.0 give 15.0 by
        // sum and 7.5 by average. Entries with a NULL result do not enter either figure.
        const QString value = sumMethod(m_dm, iGrId) ? QStringLiteral("SUM(r.Wertung)")
                                                     : QStringLiteral("Round(AVG(r.Wertung),1)");
        Query& q = m_dm.qryAw;
        q.setSql(QStringLiteral("select Teilnehmer_id,%1 as Wertung\n"
                                "from Teilnehmer_Rittern r, Teilnehmer t, Gruppe g\n"
                                "where r.Teilnehmer_id=t.id and t.Gruppe_id=g.id\n"
                                "and g.Id=%2\nand r.Platz=%3 and %4\ngroup by 1")
                     .arg(value)
                     .arg(iGrId)
                     .arg(iPlatz)
                     .arg(notReplacedTieBreak(QStringLiteral("r"))));
        q.open();
        QString script;
        // A NULL value means that none of the dancer's entries has a result; Rittern is then left
        // as it is.
        for (int row = 0; row < q.recordCount(); ++row)
            if (!q.valueAt(row, 1).isNull())
                script += QStringLiteral("update Teilnehmer set Rittern=%1 where id=%2;\n")
                              .arg(sqlNumber(q.valueAt(row, 1).toDouble()))
                              .arg(q.valueAt(row, 0).toInt());
        q.close();
        if (!script.isEmpty())
            m_dm.qryUpdate.execSql(script);
    });
}

std::pair<int, QDateTime> TieBreak::replacedEntries(int iGrId, int iPlatz) {
    Statement read(m_dm.Db,
                   QStringLiteral("select count(*),max(x.ReplacedAt) from ReplacedTieBreak x, "
                                  "Teilnehmer_Rittern tr, Teilnehmer t where x.Teilnehmer_Rittern_id=tr.id "
                                  "and tr.Teilnehmer_id=t.id and t.Gruppe_id=?1 and tr.Platz=?2"));
    read.bind(1, iGrId);
    read.bind(2, iPlatz);
    // An aggregate without grouping gives exactly one row, so the return value needs no test. When
    // nothing was replaced, the count is 0 and the time is invalid.
    read.step();
    return {int(read.int64(0)), read.value(1).toDateTime()};
}

int TieBreak::latestRepetition(int iGrId, int iPlatz) {
    Statement read(m_dm.Db,
                   QStringLiteral("select Max(r.Wiederholung) from Teilnehmer_Rittern r, Teilnehmer t "
                                  "where r.Teilnehmer_id=t.id and t.Gruppe_id=?1 and r.Platz=?2 and ") +
                       notReplacedTieBreak(QStringLiteral("r")));
    read.bind(1, iGrId);
    read.bind(2, iPlatz);
    // Max over no rows is NULL and reads as 0, so a 0 stands both for a place without entries and
    // for one where repetition 0 is the latest.
    return read.step() ? read.value(0).toInt() : 0;
}
