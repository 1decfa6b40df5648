/*
 * Three club queries under one naming rule: COALESCE takes the name and falls back to the place
 * only where the name is NULL. The two list functions run through the data module's shared query
 * and close it again, while findClubs leaves the caller's query open.
 */
#include "ClubSearch.h"

#include "platform/sql/SqlText.h"
#include "u_dm.h"

namespace ClubSearch {

namespace {

// Takes over dm.qry, so the caller must not be reading another result there.
QList<Club> clubs(Tdm& dm, const QString& sql) {
    Query& qry = dm.qry;
    qry.setSql(sql);
    qry.open();
    QList<Club> found;
    for (int row = 0; row < qry.recordCount(); ++row)
        found.append({qry.valueAt(row, QStringLiteral("id")).toInt(),
                      qry.valueAt(row, QStringLiteral("Bezeichnung")).toString().trimmed()});
    qry.close();
    return found;
}

const QString kClubNames =
    QStringLiteral("select COALESCE(v.Bezeichnung,v.Ort) as Bezeichnung,v.id from Verein v\n");

}  // namespace

QList<Club> allClubs(Tdm& dm) {
    return clubs(dm, kClubNames + QStringLiteral("order by COALESCE(v.Bezeichnung,v.Ort) collate german"));
}

QList<Club> clubsOfEvent(Tdm& dm, int eventId) {
    return clubs(
        dm,
        kClubNames + QStringLiteral(
                         ", Veranstaltung_Verein vv where v.id=vv.Verein_id\n"
                         "and vv.Veranstaltung_id=%1\norder by COALESCE(v.Bezeichnung,v.Ort) collate german")
                         .arg(eventId));
}

void findClubs(Query& query, const QString& text, bool anywhere) {
    query.close();
    QString sql = QStringLiteral("select COALESCE(Bezeichnung,Ort) as Vereinsname,id from Verein\n");
    if (!text.isEmpty())
        sql += QStringLiteral("where Bezeichnung like :Name escape '\\' or Ort like :Name escape '\\'\n");
    query.setSql(sql + QStringLiteral("order by Vereinsname collate german"));
    // The parameter exists only when the where clause was added, hence the same test again. "Ulm"
    // is searched as "Ulm%", with `anywhere` as "%Ulm%".
    if (!text.isEmpty())
        query.setParam(QStringLiteral("Name"), (anywhere ? QStringLiteral("%") : QString()) +
                                                   sqlLikeLiteral(text) + QLatin1Char('%'));
    query.open();
}

}  // namespace ClubSearch
