/*
 * Builds the condition that leaves out tie-break entries listed as replaced.
 */
#include "ReplacedTieBreak.h"

QString notReplacedTieBreak(const QString& alias) {
    return alias + QStringLiteral(".id not in (select Teilnehmer_Rittern_id from ReplacedTieBreak)");
}
