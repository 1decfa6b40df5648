// The data module's scoring operations, handed to the scoring classes. They are defined here so
// that the data module itself needs nothing of the scoring.

#include "GroupEvaluation.h"
#include "MedalTable.h"
#include "ParticipantScore.h"
#include "TieBreak.h"
#include "data/u_dm.h"

int Tdm::funcGetAnzRichter(int iGrpId) {
    return ParticipantScore(*this).judgesOfGroup(iGrpId);
}

double Tdm::funcPunkteWertung7(int iId, bool bRittern) {
    return ParticipantScore(*this).sevenJudgeScore(iId, bRittern);
}

double Tdm::funcPunkteWertung6(int iId, bool bRittern) {
    return ParticipantScore(*this).sixJudgeScore(iId, bRittern);
}

double Tdm::funcPunkteRitternAlle(int iTeilRittern_id) {
    return ParticipantScore(*this).tieBreakTotal(iTeilRittern_id);
}

void Tdm::procAuswertung(int iGrId) {
    GroupEvaluation(*this).evaluate(iGrId);
}

void Tdm::procPlaetzeEintragen(int iAbPlatz, int iGrId) {
    GroupEvaluation(*this).enterPlaces(iAbPlatz, iGrId);
}

void Tdm::procSetAnzeigeAlle(int iId, int iId1) {
    GroupEvaluation(*this).showTotals(iId, iId1);
}

void Tdm::procAuswertenRittern(int iTeilnehmer_Rittern_id) {
    TieBreak(*this).evaluateEntry(iTeilnehmer_Rittern_id);
}

void Tdm::procMedallienspiegel() {
    MedalTable(*this).build();
}
