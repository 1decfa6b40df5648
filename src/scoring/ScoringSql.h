#pragma once

#include "JudgeTotals.h"

#include <QString>
#include <QVariant>
#include <functional>

class Database;
class Statement;
class Tdm;

// Where the marks of a participant (`Wertung` by `Teilnehmer_id`) or of a tie-break entry
// (`Rittern` by `Teilnehmer_Rittern_id`) live.
struct MarkSource {
    QString table;
    QString key;
};
MarkSource markSource(bool bRittern);

// True when the group's event evaluates by "Summe" (exactly that text, case-sensitive); every other
// method averages. A group without an event follows the data module's current event.
bool sumMethod(Tdm& dm, int iGrId);
// The evaluation-method rule: sum of all marks, or their average rounded to one decimal; 0 without marks.
double methodScore(Tdm& dm, const MarkSource& source, int iId, bool sum);
// The plain sum of all marks; 0 without marks.
double totalOfMarks(Tdm& dm, const MarkSource& source, int iId);

// A row id read from the database; empty for NULL.
std::optional<qint64> optionalId(const QVariant& value);
// The judges' totals for the seven-judge rule. Throws SqlError when more than seven judges gave marks:
// the rule has seven slots.
std::vector<JudgeTotal> sevenJudgeTotals(const std::vector<MarkRow>& marks, const MarkSource& source,
                                         int iId);
// The marks read for the rules: "select <columns> from ..." gives what markRow() takes.
QString markColumns(const QString& alias);
MarkRow markRow(const Statement& statement, int firstColumn);
// Sets `gewertet` of the rule's mark rows: True for the counting ones, False for the others. Rows
// that hold the flag already are left alone.
void writeFlags(Database& db, const MarkSource& source, const RuleOutcome& outcome);
// Only the rows of the outcome whose stored flag differs from it.
RuleOutcome changedFlags(const RuleOutcome& outcome, const std::vector<MarkRow>& marks);
// "id in (3,7,12)": integer ids spliced into a statement.
QString idList(const std::vector<qint64>& ids);

// Leaves the participants table object as placement leaves it: on index PLATZ, without filter.
void showByPlace(Tdm& dm);

// Runs the work as one transaction, or inside the one already running: when it fails, nothing of it
// stays. The scoring reads and writes through statements of its own; no table object is left in edit
// state or filtered by a failure.
void runAsOneUnit(Tdm& dm, const std::function<void()>& work);
// The same for work on one group's results, kept apart from other seats' stores of the group's
// marks: the work reads them whole, before or after another seat's correction, never half of it.
void runAsOneUnitOfGroup(Tdm& dm, int groupId, const std::function<void()>& work);
