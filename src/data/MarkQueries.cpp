/*
 * Answers single questions with statements of its own on the database, leaving the shared query of
 * the data module untouched. The two list methods run nothing: they only set the SQL text of the
 * query handed in, for the caller to open.
 */
#include "MarkQueries.h"

#include "platform/sql/Query.h"
#include "platform/sql/Statement.h"
#include "u_dm.h"

#include <QStringList>

int MarkQueries::judgeCount(int groupId) {
    Statement count(m_dm.Db, QStringLiteral("select count(id) from Gruppe_Richter where Gruppe_id=?"));
    count.bind(1, groupId);
    count.step();
    return int(count.int64(0));
}

// Joins row count, sum and weighted sum into one text to compare with an earlier one. The weight
// from the id notices marks that trade places: 5 and 7 on ids 1 and 2 sum to 12 either way, but
// weigh 5*2+7*3=31 against 7*2+5*3=29. total() gives 0 instead of NULL, so a group without marks
// still has a fingerprint.
QVariant MarkQueries::marksFingerprint(int groupId) {
    Statement fingerprint(
        m_dm.Db,
        QStringLiteral("select count(*) || '/' || total(Wertung) || '/' || total(Wertung * (id % 1009 + 1)) "
                       "from Wertung where Teilnehmer_id in (select id from Teilnehmer where Gruppe_id=?)"));
    fingerprint.bind(1, groupId);
    fingerprint.step();
    return fingerprint.value(0);
}

int MarkQueries::highestRoundWithMarks(int groupId) {
    Statement round(m_dm.Db, QStringLiteral("select Max(w.Durchgang) from Wertung w, teilnehmer t "
                                            "where w.Teilnehmer_id=t.id and t.Gruppe_id=?"));
    round.bind(1, groupId);
    round.step();
    // Max() over no rows is NULL, which toInt() turns into 0.
    return round.value(0).toInt();
}

QString MarkQueries::judgeOfGroup(int groupId, int judgeId) {
    Statement judge(m_dm.Db,
                    QStringLiteral("select gr.Nr,r.Vorname,r.Nachname from Gruppe_Richter gr, Richter r "
                                   "where r.id=gr.Richter_id and gr.Gruppe_id=? and r.id=?"));
    judge.bind(1, groupId);
    judge.bind(2, judgeId);
    QStringList parts;
    if (judge.step())
        for (int column = 0; column < 3; ++column) {
            const QString part = judge.value(column).toString().trimmed();
            if (!part.isEmpty())
                parts << part;
        }
    return parts.join(QLatin1Char(' '));
}

// Participants without a mark row for this judge and round are missing from the list. Withdrawn
// ones stay in it, with Abgesagt to tell them by. Equal marks are ordered by start number.
void MarkQueries::selectGroupMarks(Query& marks, int groupId, int round, int judgeId, Order order) {
    marks.setSql(QStringLiteral("select t.Nr,p.Nachname,p.Vorname,w.Wertung,w.gewertet,t.id,t.Abgesagt\n"
                                "from Teilnehmer t, Person p, Wertung w\n"
                                "where t.Person_id=p.id and w.Teilnehmer_id=t.id and\n"
                                "t.Gruppe_id=%1\n"
                                "and w.Durchgang=%2\n"
                                "and w.Richter_id=%3\n")
                     .arg(groupId)
                     .arg(round)
                     .arg(judgeId) +
                 (order == Order::ByMark ? QStringLiteral("order by w.Wertung desc,Nr")
                                         : QStringLiteral("order by Nr")));
}

// The conditions on w need an existing mark row, so the rows must be made before this list can
// show anyone. A NULL mark is shown as 0, and Wertung_id carries the key of the row to store into.
void MarkQueries::selectMarksToEnter(Query& list, int groupId, int round, int judgeId) {
    list.setSql(
        QStringLiteral("select p.Nachname,p.Vorname,t.Nr,t.Abgesagt,t.id,COALESCE(w.Wertung,0) as "
                       "Wertung,w.id as Wertung_id\n"
                       "from Person p, Teilnehmer t left outer join Wertung w on (t.id=w.Teilnehmer_id)\n"
                       "where t.Person_id=p.id and w.Richter_id=%1 and\n"
                       "t.Gruppe_id=%2 and w.Durchgang=%3\n"
                       "order by Nr")
            .arg(judgeId)
            .arg(groupId)
            .arg(round));
}
