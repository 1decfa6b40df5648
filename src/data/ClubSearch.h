#pragma once

#include <QList>
#include <QString>

class Query;
class Tdm;

// Finding clubs. A club goes by its name, or by its place where it has no name.
namespace ClubSearch {

struct Club {
    int id = 0;
    QString name;
};

// Every club, in German order of their names.
QList<Club> allClubs(Tdm& dm);
// The clubs registered for the event, in German order of their names.
QList<Club> clubsOfEvent(Tdm& dm, int eventId);

// Opens the query on the clubs whose name or place begins with `text` (contains it, with
// `anywhere`); on all clubs for an empty text.
void findClubs(Query& query, const QString& text, bool anywhere);

}  // namespace ClubSearch
