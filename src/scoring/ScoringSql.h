#pragma once

#include <QString>
#include <QVariant>
#include <functional>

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

// Runs the work as one transaction, or inside the one already running. When it fails, everything is
// rolled back and the participants table is reloaded, so that it shows what the database holds.
void runAsOneUnit(Tdm& dm, const std::function<void()>& work);
