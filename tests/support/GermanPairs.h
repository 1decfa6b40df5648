#pragma once

// The order a German reader expects, the same for texts the program compares and for texts the
// database sorts, on either engine: letters first without case and accents, "ß" as "ss"; then no
// accent before an accent; then lower case before upper case.
struct GermanPair {
    const char* a;
    const char* b;
    int expected;  // -1: a before b, 0: equal, 1: a after b
};

inline constexpr GermanPair kGermanPairs[] = {
    {"Huber", "Huber", 0},
    {"huber", "Huber", -1},
    {"Adler", "Ähm", -1},
    {"Ähm", "Bauer", -1},
    {"Ahm", "Ähm", -1},
    {"Öttl", "Ottl", 1},
    {"Öttl", "Zeller", -1},
    {"Neu", "Neuer", -1},
    {"Strauss", "Strauß", -1},
    {"Straub", "Strauß", -1},
    {"Strauß", "Strausz", -1},
    {"Mueller", "Müller", -1},
    {"Müller", "Muller", 1},
    {"Müller", "Mullerin", -1},
    {"GTEV Höhe", "GTEV hohe", 1},
    {"", "A", -1},
    {"Zoë", "Zoe", 1},
    {"Łukasz", "Lukas", 1},
};
