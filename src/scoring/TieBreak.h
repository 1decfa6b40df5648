#pragma once

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

class Tdm;

// A participant taken into the tie-break analysis, with the provisional place the walk gave it.
struct TieBreakCandidate {
    int participantId = 0;
    double score = 0.0;
    double total = 0.0;
    int place = 0;
};

// Neighbours equal in score and total; they share one provisional place.
struct TieBreakRun {
    int place = 0;
    std::vector<int> participantIds;
};

struct TieBreakAnalysis {
    // The group is empty or its best score is 0: nothing was looked at or written.
    bool noResults = false;
    // Everyone taken in: the first N participants and those with the N-th one's score.
    std::vector<TieBreakCandidate> candidates;
    std::vector<TieBreakRun> runs;
    // The provisional places written (what was left of the candidate list).
    std::vector<TieBreakCandidate> provisional;
    // Places from here on were completed from the scores; 0 when nothing was written.
    int completedFrom = 0;
    // The places to dance off, ascending. Either places up to N held by more than one participant,
    // or, when there are none, the places of the group's earlier tie-break entries.
    std::vector<int> places;
    bool placesFromEarlierEntries = false;
    // The group has tie-break entries from before.
    bool hasEntries = false;
    // Entries of dance-offs that a tie no longer rests on (a correction brought in a dancer who did
    // not dance them); they are kept, marked as replaced, and the tie is danced off anew.
    int replacedEntries = 0;
};

// An entry of the repetition that was decided on.
struct RepetitionEntry {
    int entryId = 0;
    int participantId = 0;
    double result = 0.0;
    QString text;  // the result as shown, one decimal
};

struct RepetitionDecision {
    // Entries with a result above 0, best first: what the decision compared.
    std::vector<RepetitionEntry> results;
    bool repeat = false;
    // When repeating: all entries of the repetition, best first (equal results by start number),
    // those carried into the next one, and what was created for it.
    std::vector<RepetitionEntry> entries;
    std::vector<int> carriedParticipantIds;
    int newRepetition = 0;
    std::vector<int> newEntryIds;
};

// The results shown with one decimal, as the decision compares them.
QString oneDecimalText(double value);
// Positions (into results sorted best first) of the entries carried into the next repetition.
std::vector<int> carriedPositions(const std::vector<double>& results);

// The tie-break steps of a group: which places to dance off, whether a place needs a further
// repetition, and the tie-break values that placement uses as third ranking key.
class TieBreak {
  public:
    explicit TieBreak(Tdm& dm) : m_dm(dm) {}

    // For group iGrId and the event's number of places decided by tie-break (AnzRitter): writes the
    // provisional places of tied candidates, completes the places behind them and lists the places
    // to dance off. With iAnzRitter 0 or less nothing is danced off.
    TieBreakAnalysis analyse(int iGrId, int iAnzRitter);
    // After repetition iWiederholung of place iPlatz: tells whether a further repetition is needed
    // and, when it is, creates it with its entries and mark rows.
    RepetitionDecision decideRepetition(int iGrId, int iPlatz, int iWiederholung, int iAnzRitter);
    // Result and total of one tie-break entry.
    void evaluateEntry(int iTeilnehmer_Rittern_id);
    // Stores `Teilnehmer`.`Rittern` for every participant with entries for the place.
    void storeTieBreakValues(int iGrId, int iPlatz);
    // The latest repetition of the place's dance-off (its entries not replaced); 0 when it has none.
    int latestRepetition(int iGrId, int iPlatz);
    // How many entries of the place were replaced, and when the last of them was; shown beside the
    // dance-off that took their place.
    std::pair<int, QDateTime> replacedEntries(int iGrId, int iPlatz);

  private:
    int replaceOpenedDanceOffs(int iGrId, int iAnzRitter);
    std::vector<int> placesToDanceOff(int iGrId, int iAnzRitter);
    std::vector<int> tiedPlaces(int iGrId, int iAnzRitter);
    std::vector<RepetitionEntry> repetitionEntries(int iGrId, int iPlatz, int iWiederholung);
    int createEntry(int iGrId, int participantId, int iPlatz, int iWiederholung);
    Tdm& m_dm;
};
