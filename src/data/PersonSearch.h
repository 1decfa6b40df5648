#pragma once

#include <QList>
#include <QString>

class Query;

// Finding stored persons by the beginning of the last name and by club.
namespace PersonSearch {

struct SortField {
    QString field;
    bool descending = false;
};

// Whether the results have a column of that name to sort by.
bool isResultColumn(const QString& field);

// Opens the query on the persons of the club (of every club for -1) whose last name begins with
// `name`, a to z read as capitals; ordered by the fields, or by name without any. Throws SqlError
// when the order is refused.
void findPersons(Query& query, int clubId, const QString& name, const QList<SortField>& order);

}  // namespace PersonSearch
