/*
 * Builds the SQL text for the tie-break windows and runs the two small lookups they need. The
 * lookups step a Statement on the database and hand back plain values at once. The select
 * functions only set the text of a Query that the caller owns, so no row is read until the caller
 * opens it. The lists of results and of one judge's marks share the name expression, the tables
 * and the condition on the entries, so a change to one of these parts reaches both. The list for
 * entering marks carries its own joins.
 */
#include "TieBreakMarks.h"

#include "data/ReplacedTieBreak.h"
#include "data/u_dm.h"
#include "platform/sql/Query.h"
#include "platform/sql/Statement.h"

namespace {

// The dancer's name as both views show it; either part may be empty.
const char* const kDancer =
    "TRIM(TRIM(COALESCE(p.Nachname,''))||' '||TRIM(COALESCE(p.Vorname,''))) as Teilnehmer";
// The left outer join belongs to Person alone, so a dancer without a club stays in the list. The
// comma tables have no join conditions here: each where clause must tie t, tr, r and p together,
// or every row would be paired with every other. The aliases are used by the shared name and
// condition texts.
const char* const kFrom =
    "from Teilnehmer t, Teilnehmer_Rittern tr,Rittern r,Person p left outer join Verein v on "
    "(p.Verein_id=v.id)\n";

// The entries of the place's repetition, and their marks of the round; a mark without a round counts
// as round 1.
QString entriesOfRepetition(int groupId, int place, int repetition, int round) {
    // Each arg call fills the lowest number still open, so the calls must keep the order %1 to %5.
    // For round 1 the last line matches marks with Durchgang 1 or null, for round 2 just those
    // with 2.
    return QStringLiteral(
               "t.Gruppe_id=%1 and tr.Platz=%2 and\ntr.Wiederholung=%3 and %4 and\n"
               "COALESCE(r.Durchgang,1)=%5")
        .arg(groupId)
        .arg(place)
        .arg(repetition)
        .arg(notReplacedTieBreak(QStringLiteral("tr")))
        .arg(round);
}

}  // namespace

QString TieBreakMarks::judgeName(int judgeId) {
    Statement name(m_dm.Db, QStringLiteral("select COALESCE(TRIM(Nachname),'')||' '||"
                                           "COALESCE(TRIM(Vorname),'') from Richter where id=?"));
    name.bind(1, judgeId);
    // An id that matches no judge gives an empty string.
    return name.step() ? name.value(0).toString() : QString();
}

// All joins are inner ones, so a missing judge, entry, participant or person row also leads to an
// empty result. Replaced entries are not filtered out here.
std::optional<TieBreakMarkToCorrect> TieBreakMarks::markToCorrect(int markId) {
    Statement read(
        m_dm.Db,
        QStringLiteral("select TRIM(COALESCE(TRIM(ri.Vorname),'')||' '||COALESCE(TRIM(ri.Nachname),'')) "
                       "as Richter,tr.Platz,r.Wertung,\n"
                       "TRIM(COALESCE(TRIM(p.Vorname),'')||' '||COALESCE(TRIM(p.Nachname),'')) as Person\n"
                       "from Rittern r, Teilnehmer_Rittern tr, Richter ri, Teilnehmer t, Person p\n"
                       "where r.Richter_id=ri.id and tr.Teilnehmer_id=t.id and t.Person_id=p.id and\n"
                       "r.Teilnehmer_Rittern_id=tr.id and\n"
                       "r.id=?"));
    read.bind(1, markId);
    if (!read.step())
        return std::nullopt;
    // Values are read by position, so this order must follow the select list: judge, place, mark,
    // dancer.
    return TieBreakMarkToCorrect{read.value(0).toString(), read.value(1).toInt(), read.value(2).toDouble(),
                                 read.value(3).toString()};
}

void TieBreakMarks::selectJudges(Query& judges, int groupId) {
    judges.setSql(QStringLiteral("select r.Nachname,r.Vorname,r.id,gr.Richter_id\n"
                                 "from Gruppe_Richter gr, Gruppe g, Richter r \n"
                                 "where gr.Gruppe_id=g.id and r.id=gr.Richter_id and\n"
                                 "g.id=%1\n"
                                 " order by gr.Nr")
                      .arg(groupId));
}

// The join with Rittern yields a row for each mark: an entry marked by five judges comes five
// times, and the grouping folds these into one. The group by names all six columns by position and
// must grow with the select list. An entry without a mark in the round does not appear.
void TieBreakMarks::selectResults(Query& view, int groupId, int place, int repetition, int round) {
    view.setSql(QStringLiteral("select t.Nr,") + QLatin1String(kDancer) +
                QStringLiteral(",\nCOALESCE(v.Bezeichnung,v.Ort) as Verein,\n"
                               "tr.Wertung,tr.id as Teilnehmer_Rittern_id,t.id as Teilnehmer_id\n") +
                QLatin1String(kFrom) +
                QStringLiteral("where t.Person_id=p.id and tr.Teilnehmer_id=t.id and "
                               "tr.id=r.Teilnehmer_Rittern_id and\n") +
                entriesOfRepetition(groupId, place, repetition, round) +
                QStringLiteral("\ngroup by 1,2,3,4,5,6\norder by 1"));
}

// No grouping is needed, as the rows are the judge's single marks, with r.id to identify each. The
// final arg applies to the last literal alone, so its %1 does not touch the condition inserted
// before it.
void TieBreakMarks::selectJudgeMarks(Query& view, int groupId, int place, int repetition, int round,
                                     int judgeId) {
    view.setSql(
        QStringLiteral("select t.Nr,") + QLatin1String(kDancer) +
        QStringLiteral(",COALESCE(v.Bezeichnung,v.Ort) as Verein,\n"
                       "r.Wertung,r.id,r.Teilnehmer_Rittern_id,t.id as Teilnehmer_id,r.gewertet as W\n") +
        QLatin1String(kFrom) +
        QStringLiteral("where t.Person_id=p.id and tr.Teilnehmer_id=t.id and\n"
                       "tr.id=r.Teilnehmer_Rittern_id and\n") +
        entriesOfRepetition(groupId, place, repetition, round) +
        QStringLiteral(" and\nr.Richter_id=%1\norder by 1").arg(judgeId));
}

// The number %6 stands ahead of %4 and %5 in the text but is filled last, because arg goes by
// number and not by position. Order by 3 means t.Nr.
void TieBreakMarks::selectMarksToEnter(Query& list, int groupId, int place, int repetition, int round,
                                       int judgeId) {
    list.setSql(
        QStringLiteral("select p.Nachname,p.Vorname,t.Nr,\n"
                       "COALESCE(TRIM(ri.Nachname),'')||' '||COALESCE(TRIM(ri.Vorname),'') as "
                       "Richter,r.Richter_id,r.id\n"
                       "from Teilnehmer_Rittern tr,Rittern r, Richter ri,Teilnehmer t, Person p, Gruppe g\n"
                       "where tr.id=r.Teilnehmer_Rittern_id and r.Richter_id=ri.id and "
                       "tr.Teilnehmer_id=t.id\n"
                       "and t.Person_id=p.id and t.Gruppe_id=g.id and\n"
                       "tr.Platz=%1 and g.id=%2\n"
                       "and tr.Wiederholung=%3 and %6 and\n"
                       "r.Richter_id=%4 and\n"
                       "r.Durchgang=%5\n"
                       "order by 3")
            .arg(place)
            .arg(groupId)
            .arg(repetition)
            .arg(judgeId)
            .arg(round)
            .arg(notReplacedTieBreak(QStringLiteral("tr"))));
}
