/*
 * Judges whether a group's results are final from two sources: marks not yet entered, and ties
 * still open in a freshly computed ranking. Each obstacle adds a reason, and the state follows
 * from whether any were added, so a provisional status has at least one. The short note for
 * printed lists is built from that status and the time of the last correction. It is stored as a
 * snapshot, so it describes the group as it was when last stored.
 */
#include "GroupStatus.h"

#include "GroupRanking.h"
#include "ScoringSql.h"
#include "data/MarkJournal.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"

#include <set>

QString GroupStatus::text() const {
    switch (state) {
        case State::NotScored:
            return QStringLiteral("noch nicht gewertet");
        case State::Provisional:
            return QStringLiteral("Vorläufiges Ergebnis – ") + reasons.join(QStringLiteral(" · "));
        case State::Final:
            break;
    }
    return QStringLiteral("Ergebnis");
}

// The recursive part yields the rounds 1 to `Durchgaenge`, and none when that is null or 0, so
// nothing is missing then. Crossing judges, active participants and rounds gives every expected
// mark: 3 judges, 10 participants and 2 rounds make 60. The left join keeps the combinations that
// have no mark row.
QStringList missingMarks(Tdm& dm, int groupId) {
    // Every judge of the group, round and active participant without an entered mark; a withdrawn
    // participant's marks are never missing.
    Statement missing(
        dm.Db,
        QStringLiteral(
            "with recursive rounds(n) as (select 1 where COALESCE((select Durchgaenge from Gruppe where "
            "id=?1),0)>=1 "
            "union all select n+1 from rounds where n<(select Durchgaenge from Gruppe where id=?1))\n"
            "select gr.Nr,TRIM(COALESCE(r.Vorname,'')||' '||COALESCE(r.Nachname,'')),d.n,count(*)\n"
            "from Gruppe_Richter gr join Richter r on r.id=gr.Richter_id\n"
            "join Teilnehmer t on t.Gruppe_id=gr.Gruppe_id and COALESCE(t.Abgesagt,False)=False\n"
            "cross join rounds d\n"
            "left join Wertung w on w.Teilnehmer_id=t.id and w.Richter_id=gr.Richter_id and w.Durchgang=d.n\n"
            "where gr.Gruppe_id=?1 and (w.id is null or not %1)\n"
            "group by gr.Richter_id,gr.Nr,r.Vorname,r.Nachname,d.n order by gr.Nr,2,d.n")
            .arg(MarkJournal::enteredMark(QStringLiteral("w"))));
    missing.bind(1, groupId);
    QStringList lines;
    while (missing.step()) {
        // A judge without a number in this group is shown by name.
        const QString judge = missing.value(0).isNull()
                                  ? missing.value(1).toString()
                                  : QStringLiteral("Richter %1").arg(missing.value(0).toInt());
        lines << QStringLiteral("%1, Durchgang %2 (%3 Teilnehmer)")
                     .arg(judge)
                     .arg(missing.value(2).toInt())
                     .arg(missing.int64(3));
    }
    return lines;
}

GroupStatus groupStatus(Tdm& dm, int groupId) {
    GroupStatus status;
    Statement entered(dm.Db, QStringLiteral("select count(*) from Wertung w, Teilnehmer t where "
                                            "w.Teilnehmer_id=t.id and t.Gruppe_id=?1 and %1")
                                 .arg(MarkJournal::enteredMark(QStringLiteral("w"))));
    entered.bind(1, groupId);
    // A count without grouping yields a row even when nothing matches, so the result of the step
    // needs no check.
    entered.step();
    if (entered.int64(0) == 0)
        return status;

    const QStringList missing = missingMarks(dm, groupId);
    if (!missing.isEmpty())
        status.reasons << QStringLiteral("Wertungen fehlen: ") + missing.join(QStringLiteral("; "));

    Statement places(dm.Db, QStringLiteral("select v.AnzRitter from Gruppe g, Veranstaltung v where "
                                           "g.Veranstaltung_id=v.id and g.id=?1"));
    places.bind(1, groupId);
    // Without a row, or with a null value, this is 0. Places start at 1, so no tie can then keep
    // the result provisional.
    const int decidedByDanceOff = places.step() ? places.value(0).toInt() : 0;
    // With 3 places decided by dance-off, an open tie starting at place 3 counts and one starting
    // at 4 does not. A tie that already has a shared dance-off is reported under that dance-off's
    // place. The set removes repeats and sorts the reasons by place.
    std::set<int> pending;
    for (const TieRun& tie : rankGroup(dm.Db, groupId, sumMethod(dm, groupId)).ties)
        if (tie.undecided && tie.place <= decidedByDanceOff)
            pending.insert(tie.danceOffPlace != 0 ? tie.danceOffPlace : tie.place);
    for (int place : pending) status.reasons << QStringLiteral("Rittern um Platz %1 ausstehend").arg(place);

    status.state = status.reasons.isEmpty() ? GroupStatus::State::Final : GroupStatus::State::Provisional;
    return status;
}

QString resultNote(Tdm& dm, int groupId) {
    // The reasons are left out of the note; only the state is used.
    const GroupStatus status = groupStatus(dm, groupId);
    if (status.state == GroupStatus::State::NotScored)
        return status.text();
    QStringList notes;
    if (status.provisional())
        notes << QStringLiteral("Vorläufiges Ergebnis");
    if (const QDateTime corrected = MarkJournal::correctedAt(dm.Db, groupId); corrected.isValid())
        notes << QStringLiteral("Berichtigte Fassung vom ") +
                     corrected.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return notes.join(QStringLiteral(" – "));
}

void storeResultNote(Tdm& dm, int groupId) {
    const QString note = resultNote(dm, groupId);
    Statement stored(dm.Db, QStringLiteral("select Note from GroupResultNote where Gruppe_id=?1"));
    stored.bind(1, groupId);
    // Skips writing when the stored note is already right, or when there is no row and none is
    // needed.
    if (stored.step() ? stored.value(0).toString() == note : note.isEmpty())
        return;
    Transaction transaction(dm.Db);
    // Delete and insert together replace the row. An empty note stops after the delete, so a
    // missing row stands for a final result that was never corrected.
    Statement remove(dm.Db, QStringLiteral("delete from GroupResultNote where Gruppe_id=?1"));
    remove.bind(1, groupId);
    remove.exec();
    if (!note.isEmpty()) {
        Statement insert(dm.Db,
                         QStringLiteral("insert into GroupResultNote (Gruppe_id,Note) values (?1,?2)"));
        insert.bind(1, groupId);
        insert.bind(2, note);
        insert.exec();
    }
    transaction.commit();
}

void storeResultNotes(Tdm& dm, int eventId) {
    Statement groups(dm.Db, QStringLiteral("select id from Gruppe where Veranstaltung_id=?1"));
    groups.bind(1, eventId);
    // The ids are collected first, so the query has been read to its end before notes are written.
    std::vector<int> ids;
    while (groups.step()) ids.push_back(groups.value(0).toInt());
    // `storeResultNote` opens a transaction of its own inside this one, so `Transaction` has to
    // allow nesting.
    Transaction transaction(dm.Db);
    for (int id : ids) storeResultNote(dm, id);
    transaction.commit();
}
