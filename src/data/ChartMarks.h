#pragma once

class Query;

// The marks that the chart of a group's judges shows.
namespace ChartMarks {

// Opens the query on every judge's marks for the group's dancing participants: per participant,
// named by start number or by name, then by judge.
void showMarksOfGroup(Query& query, int groupId, bool byName);

}  // namespace ChartMarks
