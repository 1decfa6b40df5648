// Evaluating a group: every participant's score and total, then the places in ranking order.

#include "ScoringSql.h"
#include "data/u_dm.h"
#include "platform/sql/SqlText.h"

void Tdm::procAuswertung(int iGrId) {
    runAsOneUnit(*this, [&] {
        const int judges = funcGetAnzRichter(iGrId);
        const bool sum = sumMethod(*this, iGrId);
        const MarkSource marks = markSource(false);
        qryAw.setSql(QStringLiteral("select * from Teilnehmer where Gruppe_id=%1").arg(iGrId));
        qryAw.open();
        for (qryAw.first(); !qryAw.eof(); qryAw.next()) {
            const int id = qryAw.value(QStringLiteral("id")).toInt();
            double score;
            if (judges == 7)
                score = funcPunkteWertung7(id, false);
            else if (judges == 6)
                score = funcPunkteWertung6(id, false);
            else
                score = methodScore(*this, marks, id, sum);
            const double total = totalOfMarks(*this, marks, id);
            // The numbers go into the text with 15 significant digits: equal marks added in another
            // order give the same stored score, and ties stay ties.
            qryUpdate.execSql(QStringLiteral("update Teilnehmer set Wertung=%1,WertungAlle=%2 where id=%3")
                                  .arg(sqlNumber(score), sqlNumber(total))
                                  .arg(id));
        }
        qryAw.close();
        procPlaetzeEintragen(1, iGrId);
    });
}

void Tdm::procSetAnzeigeAlle(int iId, int iId1) {
    qryUpdate.execSql(QStringLiteral("update Teilnehmer set AnzeigeAlle=True where id=%1;\n"
                                     "update Teilnehmer set AnzeigeAlle=True where id=%2;")
                          .arg(iId)
                          .arg(iId1));
}

namespace {

struct RankingKeys {
    double score;
    double total;
    double tieBreak;  // empty ranks as 0
    bool operator==(const RankingKeys&) const = default;
};

RankingKeys rankingKeys(const Table& participants) {
    return {participants.value(QStringLiteral("Wertung")).toDouble(),
            participants.value(QStringLiteral("WertungAlle")).toDouble(),
            participants.value(QStringLiteral("Rittern")).toDouble()};
}

}  // namespace

void Tdm::procPlaetzeEintragen(int iAbPlatz, int iGrId) {
    runAsOneUnit(*this, [&] {
        qryUpdate.execSql(
            QStringLiteral("update Teilnehmer set AnzeigeAlle=False where Gruppe_id=%1").arg(iGrId));
        const int judges = funcGetAnzRichter(iGrId);
        const bool marksNeighbours = judges == 6 || judges == 7;

        Table& participants = tbl_Teilnehmer;
        participants.open();
        participants.setIndexName(QStringLiteral("WERTUNG"));
        participants.setFilter(QStringLiteral("Gruppe_id=%1").arg(iGrId));
        int position = 0;
        int place = 1;
        RankingKeys reference{};
        int previousId = 0;
        for (participants.first(); !participants.eof(); participants.next()) {
            ++position;
            const int id = participants.value(QStringLiteral("id")).toInt();
            const RankingKeys keys = rankingKeys(participants);
            if (position == 1)
                reference = keys;
            if (marksNeighbours && position > 1 && keys.score == reference.score)
                procSetAnzeigeAlle(id, previousId);
            if (!(keys == reference)) {
                place = position;
                reference = keys;
            }
            if (place >= iAbPlatz) {
                participants.edit();
                participants.setValue(QStringLiteral("Platz"), place);
                participants.post();
            }
            previousId = id;
        }

        // Participants whom a tie-break left exactly equal get the total of all marks of their latest
        // tie-break entry as tie-break value; it separates them at the next evaluation.
        participants.setIndexName(QStringLiteral("PLATZ"));
        int previousPlace = 0;
        double previousTieBreak = 0.0;
        participants.first();
        previousId = participants.eof() ? 0 : participants.value(QStringLiteral("id")).toInt();
        for (; !participants.eof(); participants.next()) {
            const int id = participants.value(QStringLiteral("id")).toInt();
            const int place = participants.value(QStringLiteral("Platz")).toInt();
            const double tieBreak = participants.value(QStringLiteral("Rittern")).toDouble();
            if (place == previousPlace && tieBreak == previousTieBreak) {
                QString script;
                for (int participant : {previousId, id})
                    script += QStringLiteral(
                                  "update Teilnehmer set Rittern=\n"
                                  "(select tr.WertungAlle from Teilnehmer_Rittern tr where "
                                  "tr.Teilnehmer_id=%1 order by tr.id desc limit 1)\n"
                                  "where id=%1 and exists "
                                  "(select 1 from Teilnehmer_Rittern tr where tr.Teilnehmer_id=%1);\n")
                                  .arg(participant);
                qryUpdate.execSql(script);
            }
            previousPlace = place;
            previousTieBreak = tieBreak;
            previousId = id;
        }
        participants.setFilter(QString());
    });
}
