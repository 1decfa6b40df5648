#pragma once

#include <QStringView>

struct sqlite3;

// German order for names, clubs, places and group names: case-blind, umlauts and other accented
// letters sort with their base letter, "ß" as "ss". Where two texts are equal by that, the one
// without accent comes first, then the lower-case one, so the order is always the same:
// "Adler, Ähm, huber, Neu, Öttl, Zeller".
int compareGerman(QStringView a, QStringView b);

// Registers the order as the collation "german" on a connection. Statements name it
// ("order by Nachname collate german"); the stored schema never does, so a plain sqlite3 shell
// still reads the file.
void registerGermanCollation(sqlite3* db);
