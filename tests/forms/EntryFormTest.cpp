/*
 * Checks how rows of a filled form become entries and how an entry is matched to the persons on
 * record. EntryForm finds the heading row, assigns columns to fields and returns each filled row,
 * with a refusal text where a value is unusable. PersonMatcher then compares name, year and club,
 * and decides between known, ambiguous, near and new.
 */
#include "data/EntryForm.h"
#include "platform/desktop/TableFileReader.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The headings stand in a different order, spelled loosely and below title lines, and an unknown
// column is passed over. Dates in three notations all come down to the year; 40975 as a
// spreadsheet day number is 7 March 2012.
TEST(EntryFormTest, ColumnsAreFoundByHeadingBelowTheTitleLines) {
    TableFile table;
    table.rows = {
        {"Gaupreisplatteln 2027"},
        {"Verein:", "GTEV Ruhpolding"},
        {},
        {"Gruppe", "Geburtsdatum", "Name", "Vor-Name", "M/W", "Spalte X"},
        {"Buam", "12.03.2011", "  Huber ", "Sepp", "m", "egal"},
        {"Dirndl", "2012-05-01", "Maier", "Resi", "weiblich"},
        {"Buam", "40975", "Gruber", "Toni", ""},  // a date cell read as its day number
        {},
        {"Buam", "2011", "", "Hans"},
        {"Buam", "elf", "Bauer", "Hans"},
        {"Buam", "2011", "Bauer", "Hans", "x"},
    };
    const QList<EntryRow> entries = EntryForm::entries(table);
    // Seven rows follow the headings and one is blank, which leaves six. Refused rows stay in the
    // list so that they can be shown to the user.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0].surname, "Huber");
    EXPECT_EQ(entries[0].firstName, "Sepp");
    EXPECT_EQ(entries[0].year, 2011);
    EXPECT_EQ(entries[0].sex, 1);
    EXPECT_EQ(entries[0].group, "Buam");
    EXPECT_EQ(entries[0].line, 5);
    EXPECT_EQ(entries[0].club, "GTEV Ruhpolding");
    EXPECT_EQ(entries[1].year, 2012);
    EXPECT_EQ(entries[1].sex, 2);
    EXPECT_EQ(entries[2].year, 2012);
    // 1 stands for male, 2 for female and 0 for not given. An empty cell is no reason to refuse
    // the row, unlike the "x" further down.
    EXPECT_EQ(entries[2].sex, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(entries[i].refusal.isEmpty()) << i;
    EXPECT_EQ(entries[3].line, 9);
    EXPECT_EQ(entries[3].refusal, "Nachname oder Vorname fehlt.");
    EXPECT_EQ(entries[4].refusal, "„elf“ ist kein Jahrgang.");
    EXPECT_EQ(entries[5].refusal, "„x“ ist kein Geschlecht (m oder w).");
}

TEST(EntryFormTest, AFileWithoutNameColumnsIsNoForm) {
    TableFile table;
    table.rows = {{"Artikel", "Preis"}, {"Hut", "20"}};
    EXPECT_THROW(EntryForm::entries(table), std::runtime_error);
}

TEST(EntryFormTest, AColumnNoFieldIsKnownByIsAskedForOnceInARun) {
    QStringList asked;
    // Stands in for the user: it notes each question with the number of fields still open and
    // returns a field, or -1 to ignore the column.
    EntryForm::ColumnAnswers answers([&asked](const QString& heading, const QList<int>& open) {
        asked.append(heading + ':' + QString::number(open.size()));
        return heading == "Teilnehmer" ? int(EntryForm::Surname) : -1;  // "Riege" is ignored
    });
    TableFile first;
    first.rows = {
        {"Verein:", "GTEV"},  // a label line is never the heading row
        {"Teilnehmer", "Vorname", "Riege", "Jahrgang", "Leer"},
        {"Huber", "Sepp", "Buam", "2011"},
    };
    TableFile second;  // the next form of the run: the same headings moved
    second.rows = {{"Vorname", "Teilnehmer", "Riege"}, {"Resi", "Maier", "Dirndl"}};

    const QList<EntryRow> entries = EntryForm::entries(first, &answers);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].surname, "Huber");
    EXPECT_EQ(entries[0].group, "");
    EXPECT_EQ(entries[0].year, 2011);
    // Here "Teilnehmer" is the second column, not the first. The answer is remembered by heading,
    // so the surname is still found.
    EXPECT_EQ(EntryForm::entries(second, &answers).value(0).surname, "Maier");
    // Asked with the five fields still open, the empty column not at all, and nothing twice.
    EXPECT_EQ(asked, (QStringList{"Teilnehmer:5", "Riege:4"}));

    // Without anyone to ask, the surname stays unknown and the file is no form.
    EXPECT_THROW(EntryForm::entries(second), std::runtime_error);
}

TEST(PersonMatcherTest, DecisionsForSpellingsNamesakesAndClubs) {
    constexpr int club = 1, otherClub = 2;
    // Each record holds id, surname, first name, year and club, with year 0 meaning unknown.
    const PersonMatcher matcher({
        {10, "Müller", "Josef", 2011, club},
        {11, "Huber", "Maria", 2012, club},
        {12, "Huber", "Maria", 2014, club},  // namesake of the same club, another year
        {13, "Gruber", "Anton", 2010, otherClub},
        {14, "Strauß", "Theresa", 0, club},  // year unknown
        {15, "Bauer", "Kathi", 2011, club},
        {16, "Bauer", "Kathi", 2011, club},  // entered twice long ago
    });
    // Case, outer spaces and the spellings ü/ue and ß/ss do not count as differences, and an
    // unknown year on either side fits any year. One letter off is near only if the year agrees,
    // while the exact name with another year is still near. Candidates are compared in order.
    const struct {
        QString surname, firstName;
        int year;
        PersonMatch::Decision decision;
        QList<int> candidates;
    } cases[] = {
        {"Müller", "Josef", 2011, PersonMatch::KnownPerson, {10}},
        {"MUELLER", "josef", 2011, PersonMatch::KnownPerson, {10}},
        {"  Müller ", "Josef ", 0, PersonMatch::KnownPerson, {10}},
        {"Strauss", "Theresa", 2013, PersonMatch::KnownPerson, {14}},
        {"Huber", "Maria", 2014, PersonMatch::KnownPerson, {12}},
        {"Huber", "Maria", 0, PersonMatch::Ambiguous, {11, 12}},
        {"Bauer", "Kathi", 2011, PersonMatch::Ambiguous, {15, 16}},
        {"Huber", "Maria", 2016, PersonMatch::NearMatch, {11, 12}},
        {"Gruber", "Anton", 2010, PersonMatch::NearMatch, {13}},  // known in another club
        {"Muller", "Josef", 2011, PersonMatch::NearMatch, {10}},  // one letter less
        {"Müler", "Josef", 2011, PersonMatch::NearMatch, {10}},
        {"Mueller", "Josep", 2011, PersonMatch::NearMatch, {10}},  // one letter changed
        {"Josef", "Müller", 2011, PersonMatch::NearMatch, {10}},   // swapped
        {"Mueller", "Joseph", 2011, PersonMatch::NewPerson, {}},   // two letters off
        {"Muller", "Josef", 2005, PersonMatch::NewPerson, {}},     // near, but another year
        {"Schmid", "Lena", 2012, PersonMatch::NewPerson, {}},
    };
    for (const auto& c : cases) {
        EntryRow row;
        row.surname = c.surname;
        row.firstName = c.firstName;
        row.year = c.year;
        const PersonMatch match = matcher.match(row, club);
        // Names the case in the failure message, as all cases share the same two expectations.
        const QString name = c.firstName + ' ' + c.surname + ' ' + QString::number(c.year);
        EXPECT_EQ(match.decision, c.decision) << name.toStdString();
        EXPECT_EQ(match.candidates, c.candidates) << name.toStdString();
    }
}

}  // namespace
