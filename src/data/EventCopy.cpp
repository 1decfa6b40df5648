#include "EventCopy.h"

#include "platform/sql/Engine.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlText.h"
#include "platform/sql/Statement.h"
#include "u_dm.h"

#include <algorithm>

namespace {

// A value as it would stand in the statement text, for the record of a failed group copy.
QString literal(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return '\'' + value.toString().replace('\'', QLatin1String("''")) + '\'';
    if (value.typeId() == QMetaType::Double)
        return sqlNumber(value.toDouble());
    return value.toString();
}

}  // namespace

CopiedEvent EventCopy::copy(int sourceId, const QString& title) {
    Database& db = m_dm.Db;
    Query& qry = m_dm.qry;
    CopiedEvent copy;
    Transaction unit(db);
    // The event row with all its columns but the id, which the engine gives anew.
    QStringList columns;
    for (const Engine::Column& column : db.engine().columns(QStringLiteral("Veranstaltung")))
        if (column.name.compare(QLatin1String("id"), Qt::CaseInsensitive))
            columns << column.name;
    qry.execSql(QStringLiteral("insert into Veranstaltung (%1) select %1 from Veranstaltung where id=%2")
                    .arg(columns.join(','))
                    .arg(sourceId));
    copy.id = qry.lastAutoInc();
    if (copy.id == 0)
        throw SqlError(
            QStringLiteral("Die Veranstaltung wurde inzwischen gelöscht und kann nicht kopiert werden."));
    qry.setSql(QStringLiteral("update Veranstaltung set Bezeichnung=:Bezeichnung, Locked=False where id=%1")
                   .arg(copy.id));
    qry.setParam(QStringLiteral("Bezeichnung"), title);
    qry.execSql();

    // One insert per group, naming its columns: the column order of an upgraded table may differ.
    qry.setSql(QStringLiteral("select * from Gruppe where Veranstaltung_id=%1").arg(sourceId));
    qry.open();
    const QStringList copied{"Bezeichnung", "Plattler",    "Jahrgang", "Sort",
                             "Geschlecht",  "Durchgaenge", "Gebuehr"};
    QStringList statements;
    QVariantMap values;
    for (int row = 0; row < qry.recordCount(); ++row) {
        QStringList params;
        for (const QString& column : copied) {
            QVariant value = qry.valueAt(row, column);
            if (column == QLatin1String("Geschlecht") && value.isNull())
                value = -1;
            const QString param = QStringLiteral("%1_%2").arg(column).arg(row);
            params << ':' + param;
            values.insert(param, value);
        }
        statements << QStringLiteral("insert into Gruppe (%1,Veranstaltung_id,Notiz) values (%2,%3,NULL);")
                          .arg(copied.join(','), params.join(','))
                          .arg(copy.id);
    }
    qry.close();
    if (!statements.isEmpty()) {
        qry.setSql(statements.join('\n'));
        for (auto it = values.cbegin(); it != values.cend(); ++it) qry.setParam(it.key(), it.value());
        try {
            qry.execSql();  // a unit of its own: when it fails, no group of it stays
        } catch (const SqlError&) {
            QString script = statements.join('\n');
            // Longest names first, so that ":Sort_1" is never replaced inside ":Sort_10".
            QStringList names = values.keys();
            std::sort(names.begin(), names.end(),
                      [](const QString& a, const QString& b) { return a.size() > b.size(); });
            for (const QString& name : names) script.replace(':' + name, literal(values.value(name)));
            copy.failedGroupScript = script;
        }
        qry.setSql(QString());
    }
    unit.commit();
    return copy;
}
