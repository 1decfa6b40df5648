/*
 * Reads the events and groups offered for a preview, as pairs of id and display text.
 */
#include "PreviewChoices.h"

#include "platform/sql/Statement.h"

#include <QDate>

QList<PreviewChoice> previewEvents(const Database& db) {
    QList<PreviewChoice> events;
    // The id settles the order of events on the same day, the higher one first.
    Statement query(db, QStringLiteral("select id, COALESCE(Bezeichnung, Ort), Datum from Veranstaltung\n"
                                       "order by Datum desc, id desc"));
    while (query.step()) {
        QString text = query.value(1).toString().trimmed();
        // The first ten characters cut off a time of day: "2001-02-03 00:00:00" is shown as
        // "(03.02.2001)". An empty or unreadable date leaves the name alone.
        const QDate date = QDate::fromString(query.value(2).toString().left(10), Qt::ISODate);
        if (date.isValid())
            text += QStringLiteral(" (%1)").arg(date.toString(QStringLiteral("dd.MM.yyyy")));
        events.append({query.value(0).toInt(), text});
    }
    return events;
}

QList<PreviewChoice> previewGroups(const Database& db, int eventId) {
    QList<PreviewChoice> groups;
    Statement query(db, QStringLiteral("select id, Bezeichnung from Gruppe where Veranstaltung_id=%1\n"
                                       "order by Sort, id")
                            .arg(eventId));
    while (query.step()) groups.append({query.value(0).toInt(), query.value(1).toString().trimmed()});
    return groups;
}
