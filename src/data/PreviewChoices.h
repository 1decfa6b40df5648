#pragma once

#include <QList>
#include <QString>

class Database;

// What a template's preview can be built for, when the template asks for an event or a group.
struct PreviewChoice {
    int id = 0;
    QString text;
};

// The events of the database, newest first, each named with its date.
QList<PreviewChoice> previewEvents(const Database& db);
// The groups of an event, in the order of the main window's list.
QList<PreviewChoice> previewGroups(const Database& db, int eventId);
