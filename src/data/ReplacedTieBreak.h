#pragma once

#include <QString>

// SQL: the tie-break entry `alias` (a row of `Teilnehmer_Rittern`) has not been replaced. A
// correction that brings a new dancer into a tie replaces the entries of the old dance-off; they stay
// stored but no longer count anywhere.
QString notReplacedTieBreak(const QString& alias);
