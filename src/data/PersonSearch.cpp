#include "PersonSearch.h"

#include "platform/sql/Query.h"
#include "platform/sql/SqlText.h"

namespace PersonSearch {

namespace {

// The result columns in the order of the query; an order clause names them by position.
const QStringList kColumns{"Person_id", "Nachname", "Vorname", "Ge.", "Jahrgang", "Verein"};

// Only a to z become capitals; umlauts and everything else stay as typed.
QString upperAZ(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

}  // namespace

bool isResultColumn(const QString& field) {
    return kColumns.contains(field);
}

void findPersons(Query& query, int clubId, const QString& name, const QList<SortField>& order) {
    query.close();
    QStringList conditions;
    if (clubId >= 0)
        conditions << QStringLiteral("p.Verein_id=%1").arg(clubId);
    const bool byName = !name.isEmpty();
    if (byName)
        conditions << QStringLiteral("upper(p.Nachname) like :Name escape '\\'");
    const QString select = QStringLiteral(
        "select p.id as Person_id,p.Nachname,p.Vorname,CASE WHEN p.Geschlecht=1 THEN 'm' ELSE 'w' END as "
        "\"Ge.\","
        "p.Jahrgang,COALESCE(v.Bezeichnung,v.Ort) as Verein\n"
        "from Person p left outer join Verein v on (p.Verein_id=v.id)\n");
    const QString where = conditions.isEmpty()
                              ? QString()
                              : QStringLiteral("where ") + conditions.join(QStringLiteral(" and ")) + '\n';
    // Names and clubs in German order.
    static const QStringList kTexts{"Nachname", "Vorname", "Verein"};
    QStringList terms;
    for (const SortField& s : order)
        terms << QStringLiteral("%1%2 %3")
                     .arg(kColumns.indexOf(s.field) + 1)
                     .arg(kTexts.contains(s.field) ? " collate german" : "")
                     .arg(s.descending ? "DESC" : "ASC");
    if (terms.isEmpty())
        terms << QStringLiteral(
            "Nachname collate german,Vorname collate german,\"Ge.\",Verein collate german");
    // The id last: the rows are read in pages, which needs one order that every run repeats.
    query.setSql(select + where + QStringLiteral("order by ") + terms.join(',') + QStringLiteral(",1"));
    if (byName)
        query.setParam(QStringLiteral("Name"), sqlLikeLiteral(upperAZ(name)) + QLatin1Char('%'));
    query.open();
}

}  // namespace PersonSearch
