/*
 * Prepares the rows that judges' marks are written into and hands each entered mark to
 * MarkJournal. Both create methods open a Transaction, take the group's evaluation lock and only
 * then look at what exists, so the check and the inserts belong together. Group marks hang
 * directly on a participant in Wertung, while tie-break marks in Rittern hang on an entry in
 * Teilnehmer_Rittern, which therefore has to exist first. The create methods write mark 0, and the
 * store methods later replace it by row id.
 */
#include "MarkRows.h"

#include "CompetitionFacts.h"
#include "GroupLock.h"
#include "MarkJournal.h"
#include "ReplacedTieBreak.h"

#include "platform/sql/Statement.h"
#include "u_dm.h"

int MarkRows::createGroupRows(int groupId) {
    Transaction transaction(m_dm.Db);
    // Two seats opening the group's entry at once make its rows once.
    GroupLock::forEvaluation(m_dm.Db, groupId);
    int created = 0;
    // Asked after the lock is held: a seat that waited for another one sees the rows made
    // meanwhile and creates nothing.
    if (m_dm.funcGruppeWertungenNeu(groupId)) {
        const int rounds = roundsOfGroup(m_dm, groupId);
        // Joining on the group alone pairs each judge with each participant. With 3 judges, 10
        // participants and 2 rounds there are 30 pairs and 60 rows; a group without judges has no
        // pairs and gives 0.
        Statement pairs(m_dm.Db, QStringLiteral("select gr.Richter_id,t.id\n"
                                                "from Gruppe_Richter gr, Teilnehmer t\n"
                                                "where gr.Gruppe_id=t.Gruppe_id and\n"
                                                "t.Gruppe_id=%1")
                                     .arg(groupId));
        Statement insert(m_dm.Db, QStringLiteral("insert into Wertung "
                                                 "(Richter_id,Teilnehmer_id,Durchgang,Wertung,gewertet) "
                                                 "values (?,?,?,0,False)"));
        // The loop reads Gruppe_Richter and Teilnehmer but writes to Wertung, so the inserts do
        // not disturb the running select.
        while (pairs.step()) {
            for (int round = 1; round <= rounds; ++round) {
                insert.reset();
                insert.bind(1, pairs.value(0));
                insert.bind(2, pairs.value(1));
                insert.bind(3, round);
                insert.exec();
                ++created;
            }
        }
    }
    transaction.commit();
    return created;
}

bool MarkRows::storeMark(int markId, double value) {
    return MarkJournal(m_dm.Db, m_dm.seatName()).storeMark(MarkJournal::Mark::Group, markId, value);
}

// The id alone does not say whether a group mark or a tie-break mark is meant, so the kind goes to
// the journal with it.
bool MarkRows::storeTieBreakMark(int markId, double value) {
    return MarkJournal(m_dm.Db, m_dm.seatName()).storeMark(MarkJournal::Mark::TieBreak, markId, value);
}

// Works in two passes: first the entries, then the mark rows of entries that have none. Calling it
// again for the same place and repetition adds just what is lacking, such as a participant who has
// come to hold the place since.
void MarkRows::createTieBreakRows(int groupId, int place, int repetition) {
    Transaction transaction(m_dm.Db);
    GroupLock::forEvaluation(m_dm.Db, groupId);

    // An entry is keyed by participant, place and repetition: an entry of another place (an
    // earlier tie-break) must not keep a participant out of this one.
    Statement dancers(m_dm.Db, QStringLiteral("select gr.Richter_id,t.id\n"
                                              "from Gruppe g, Teilnehmer t, Gruppe_Richter gr\n"
                                              "where g.id=t.Gruppe_id and g.id=gr.Gruppe_id and\n"
                                              "t.Platz=%1 and g.id=%2\n"
                                              "order by t.Nr")
                                   .arg(place)
                                   .arg(groupId));
    // An entry listed as replaced does not count here, so a participant whose entry was replaced
    // gets a new one for the same place and repetition.
    Statement hasEntry(m_dm.Db,
                       QStringLiteral("select count(*) from Teilnehmer_Rittern tr "
                                      "where tr.Teilnehmer_id=? and tr.Platz=%1 and tr.Wiederholung=%2 and ")
                               .arg(place)
                               .arg(repetition) +
                           notReplacedTieBreak(QStringLiteral("tr")));
    Statement insertEntry(m_dm.Db, QStringLiteral("insert into Teilnehmer_Rittern "
                                                  "(Teilnehmer_id,Platz,Wiederholung) values (?,%1,%2)")
                                       .arg(place)
                                       .arg(repetition));
    // The join with the judges returns a participant once per judge: 2 tied participants and 5
    // judges give 10 rows. The count is therefore run afresh for each row. It finds the entry
    // inserted at the participant's first row and skips the other four, leaving 2 entries.
    while (dancers.step()) {
        hasEntry.reset();
        hasEntry.bind(1, dancers.value(1));
        hasEntry.step();
        if (hasEntry.int64(0) > 0)
            continue;
        insertEntry.reset();
        insertEntry.bind(1, dancers.value(1));
        insertEntry.exec();
    }

    // Mark rows only for the entries of this place and repetition that have none: marks added to
    // an entry that has its own would count twice in its result.
    std::vector<QVariant> judges;
    Statement judgeList(m_dm.Db, QStringLiteral("select Richter_id from Gruppe_Richter where Gruppe_id=%1 "
                                                "order by Nr")
                                     .arg(groupId));
    while (judgeList.step()) judges.push_back(judgeList.value(0));
    // The list is read to its end before marks are inserted, because the query selects by the
    // absence of marks in Rittern, the table filled below. An entry with even one mark row is left
    // out, so a judge who joins the group later gets no rows for it.
    std::vector<QVariant> entries;
    Statement entryList(m_dm.Db, QStringLiteral("select tr.id\n"
                                                "from Gruppe g, Teilnehmer t, Teilnehmer_Rittern tr\n"
                                                "where g.id=t.Gruppe_id and t.id=tr.Teilnehmer_id and\n"
                                                "t.Platz=%1 and g.id=%2\n"
                                                "and tr.Platz=%1 and tr.Wiederholung=%3 and %4\n"
                                                "and not exists (select 1 from Rittern r "
                                                "where r.Teilnehmer_Rittern_id=tr.id)\n"
                                                "order by t.Nr")
                                     .arg(place)
                                     .arg(groupId)
                                     .arg(repetition)
                                     .arg(notReplacedTieBreak(QStringLiteral("tr"))));
    while (entryList.step()) entries.push_back(entryList.value(0));

    const int rounds = roundsOfGroup(m_dm, groupId);
    Statement insertMark(m_dm.Db, QStringLiteral("insert into Rittern "
                                                 "(Teilnehmer_Rittern_id,Richter_id,Durchgang,Wertung) "
                                                 "values (?,?,?,0)"));
    // With 5 judges, 2 rounds and 3 entries this makes 30 rows. If the group has no judges, or no
    // entry lacks marks, nothing is inserted.
    for (const QVariant& judge : judges)
        for (int round = 1; round <= rounds; ++round)
            for (const QVariant& entry : entries) {
                insertMark.reset();
                insertMark.bind(1, entry);
                insertMark.bind(2, judge);
                insertMark.bind(3, round);
                insertMark.exec();
            }
    transaction.commit();
}
