/*
 * Turns the table of an entry form into rows and looks up each row's person among the known ones.
 * entries() finds the heading row, may have unknown headings assigned through ColumnAnswers, and
 * then reads the rows below; a row with a bad value stays in the list with its refusal.
 * PersonMatcher indexes the known persons once, and match() tries equal names before similar ones.
 * Both halves compare text through nameKey, so a change there affects headings and persons alike.
 */
#include "EntryForm.h"

#include "platform/desktop/TableFileReader.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace {

using namespace EntryForm;

// The headings a column is known by, as name keys without blanks and punctuation.
const QList<QStringList>& headings() {
    // The position in this list is the field's number, so the order must follow the field
    // constants. Entries must be written as headingKey delivers them: lower case, umlauts spelt
    // out, letters only. "Geburts-Jahr" arrives as "geburtsjahr", "m/w" as "mw".
    static const QList<QStringList> known{
        {"nachname", "name", "familienname", "zuname"},
        {"vorname", "rufname"},
        {"jahrgang", "geburtsjahr", "geburtsdatum", "geboren", "gebdatum", "jahr"},
        {"geschlecht", "mw", "sex"},
        {"gruppe", "wettbewerb", "klasse", "gruppen"},
        {"bemerkung", "bemerkungen", "anmerkung", "notiz"},
        {"verein", "vereinsname", "club"},
    };
    return known;
}

QString headingKey(const QString& text) {
    QString key = EntryForm::nameKey(text);
    key.removeIf([](QChar c) { return !c.isLetter(); });
    return key;
}

// The whole key must match: "Name des Vereins" becomes "namedesvereins" and belongs to no field.
int fieldOf(const QString& heading) {
    const QString key = headingKey(heading);
    for (int field = 0; field < FieldCount; ++field)
        if (headings()[field].contains(key))
            return field;
    return -1;
}

// The form's columns: the column of each field, -1 where the form has none.
struct Columns {
    int row = -1;
    QList<int> ofField = QList<int>(FieldCount, -1);
    // Counts different fields, not columns; a second column for the same field adds nothing.
    int known = 0;
};

Columns columnsIn(const QStringList& row, int r) {
    Columns columns;
    columns.row = r;
    // The leftmost column wins when two headings name the same field.
    for (int c = 0; c < row.size(); ++c)
        if (const int field = fieldOf(row[c]); field >= 0 && columns.ofField[field] < 0) {
            columns.ofField[field] = c;
            ++columns.known;
        }
    return columns;
}

// The heading row: the first naming the surname and the first name; failing that, the one naming
// the most fields. A label row ("Verein:", "Datum:") of the title lines is none.
Columns headingRow(const TableFile& table) {
    constexpr int kHeadingSearchRows = 30;
    Columns best;
    for (int r = 0; r < std::min<int>(table.rows.size(), kHeadingSearchRows); ++r) {
        const QStringList& row = table.rows[r];
        // One cell ending in a colon rules out the whole row.
        if (std::any_of(row.begin(), row.end(), [](const QString& c) { return c.trimmed().endsWith(u':'); }))
            continue;
        const Columns columns = columnsIn(row, r);
        if (columns.ofField[Surname] >= 0 && columns.ofField[FirstName] >= 0)
            return columns;
        // At least two filled cells are asked for, so that a lone title such as "Gruppe" is not
        // taken for the heading row. On a tie the earlier row stays, because the count must be
        // larger.
        const qsizetype filled =
            std::count_if(row.begin(), row.end(), [](const QString& c) { return !c.trimmed().isEmpty(); });
        if (columns.known > best.known && filled >= 2)
            best = columns;
    }
    return best;
}

// The text beside the label "Verein:" in the title lines above the heading row.
QString formClub(const TableFile& table, int headingRow) {
    for (int r = 0; r < headingRow; ++r) {
        const QStringList& row = table.rows[r];
        // The value may stand several cells to the right of the label, so blank cells are passed
        // over. A label with nothing beside it does not end the search.
        for (int c = 0; c + 1 < row.size(); ++c)
            if (row[c].trimmed().endsWith(u':') && headingKey(row[c]) == u"verein")
                for (int value = c + 1; value < row.size(); ++value)
                    if (!row[value].trimmed().isEmpty())
                        return row[value].simplified();
    }
    return {};
}

// Rows may differ in length, hence the bounds test before each cell.
bool hasEntries(const TableFile& table, int headingRow, int column) {
    for (int r = headingRow + 1; r < table.rows.size(); ++r)
        if (column < table.rows[r].size() && !table.rows[r][column].trimmed().isEmpty())
            return true;
    return false;
}

// The year of a year, a date ("12.03.2011", "2011-03-12") or a spreadsheet's day number.
int yearOf(const QString& text, bool* ok) {
    *ok = true;
    const QString trimmed = text.trimmed();
    // An empty cell is no error: the year is 0, unknown, with ok still true.
    if (trimmed.isEmpty())
        return 0;
    // Exactly four digits in a run: "12.03.2011" gives 2011, "201112" gives nothing.
    static const QRegularExpression fourDigits(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
    int year = 0;
    bool number = false;
    const int serial = trimmed.toInt(&number);
    // Spreadsheets count days from 30 December 1899: 40614 is 12 March 2011, so the year is 2011.
    // The lower bound leaves four-digit numbers to be read as years.
    if (number && serial > 9999 && serial < 80000)
        year = QDate(1899, 12, 30).addDays(serial).year();
    else if (const auto found = fourDigits.match(trimmed); found.hasMatch())
        year = found.captured(1).toInt();
    *ok = year >= 1900 && year <= QDate::currentDate().year();
    // Years before 1900 or after the current one are refused; "11" finds no year, stays 0 and is
    // refused as well.
    return *ok ? year : 0;
}

int sexOf(const QString& text, bool* ok) {
    // The key has umlauts spelt out and punctuation dropped, so "Mädchen" is compared as
    // "maedchen" and "M." as "m".
    const QString key = headingKey(text);
    *ok = true;
    if (key.isEmpty())
        return 0;
    if (QStringList{"m", "maennlich", "mann", "bub", "junge", "herr"}.contains(key) || text.trimmed() == u"1")
        return 1;
    if (QStringList{"w", "weiblich", "frau", "maedchen"}.contains(key) || text.trimmed() == u"2")
        return 2;
    *ok = false;
    return 0;
}

// A column the form does not have (-1) and a row that ends early both read as empty.
QString cell(const QStringList& row, int index) {
    return index >= 0 && index < row.size() ? row[index].simplified() : QString();
}

}  // namespace

QString EntryForm::fieldName(int field) {
    static const char* const names[] = {"Nachname",   "Vorname", "Jahrgang",
                                        "Geschlecht", "Gruppe",  "Bemerkung"};
    return QString::fromUtf8(names[field]);
}

int EntryForm::ColumnAnswers::fieldFor(const QString& heading, const QList<int>& openFields) {
    const QString key = heading.simplified().toLower();
    // Each heading is asked about once per object, and a -1 is remembered too, so later forms with
    // the same heading raise no new question.
    if (!m_answers.contains(key))
        m_answers.insert(key, m_ask ? m_ask(heading.simplified(), openFields) : -1);
    const int field = m_answers.value(key);
    // A remembered answer holds only while its field is still open: if this form already has a
    // column for it, the heading is ignored.
    return openFields.contains(field) ? field : -1;
}

// "Müller" and "Mueller" both become "mueller". Lowering comes first, so the cases below need only
// the small letters.
QString EntryForm::nameKey(const QString& name) {
    QString key;
    for (const QChar c : name.simplified().toLower()) {
        switch (c.unicode()) {
            case u'ä':
                key += u"ae";
                break;
            case u'ö':
                key += u"oe";
                break;
            case u'ü':
                key += u"ue";
                break;
            case u'ß':
                key += u"ss";
                break;
            default:
                key += c;
        }
    }
    return key;
}

QList<EntryRow> EntryForm::entries(const TableFile& table, ColumnAnswers* answers) {
    Columns found = headingRow(table);
    // A reference, so the columns assigned below go straight into `found`.
    QList<int>& columns = found.ofField;
    if (found.row >= 0 && answers) {
        const QStringList& headingCells = table.rows[found.row];
        for (int c = 0; c < headingCells.size(); ++c) {
            // Built anew for each cell, because the answer to the one before may have filled a
            // field.
            QList<int> open;
            for (int field = 0; field < FieldCount; ++field)
                if (columns[field] < 0)
                    open.append(field);
            if (open.isEmpty())
                break;
            const QString heading = headingCells[c].simplified();
            // Nothing is asked about a heading that is already understood or about a column
            // without entries.
            if (heading.isEmpty() || fieldOf(heading) >= 0 || !hasEntries(table, found.row, c))
                continue;
            if (const int field = answers->fieldFor(heading, open); field >= 0)
                columns[field] = c;
        }
    }
    if (found.row < 0 || columns[Surname] < 0 || columns[FirstName] < 0)
        throw std::runtime_error(
            "Die Spalten „Nachname“ und „Vorname“ sind in der Datei nicht zu finden; sie ist kein "
            "Meldebogen.");
    const int headingRow = found.row;
    const QString club = formClub(table, headingRow);

    QList<EntryRow> entries;
    for (int r = headingRow + 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        EntryRow entry;
        // Counts from 1 over all rows of the table, title lines and heading included.
        entry.line = r + 1;
        entry.surname = cell(row, columns[Surname]);
        entry.firstName = cell(row, columns[FirstName]);
        entry.group = cell(row, columns[Group]);
        entry.remark = cell(row, columns[Remark]);
        entry.club = cell(row, columns[Club]);
        // The row's own club goes before the one named in the title lines.
        if (entry.club.isEmpty())
            entry.club = club;
        const QString yearText = cell(row, columns[Year]);
        const QString sexText = cell(row, columns[Sex]);
        // Sex, remark and club do not make a row an entry: a line holding nothing but a pre-filled
        // "m" is passed over silently.
        if (entry.surname.isEmpty() && entry.firstName.isEmpty() && entry.group.isEmpty() &&
            yearText.isEmpty())
            continue;
        bool yearOk = false, sexOk = false;
        entry.year = yearOf(yearText, &yearOk);
        entry.sex = sexOf(sexText, &sexOk);
        // Only the first objection is kept, in the order names, year, sex.
        if (entry.surname.isEmpty() || entry.firstName.isEmpty())
            entry.refusal = QStringLiteral("Nachname oder Vorname fehlt.");
        else if (!yearOk)
            entry.refusal = QStringLiteral("„%1“ ist kein Jahrgang.").arg(yearText);
        else if (!sexOk)
            entry.refusal = QStringLiteral("„%1“ ist kein Geschlecht (m oder w).").arg(sexText);
        entries.append(entry);
    }
    return entries;
}

namespace {

// The key itself and every key with one of its letters left out.
QStringList withOneLetterLess(const QString& key) {
    // "hans" gives "hans", "ans", "hns", "has" and "han".
    QStringList variants{key};
    for (int i = 0; i < key.size(); ++i) variants.append(QString(key).remove(i, 1));
    return variants;
}

void addVariants(QHash<QString, QList<QString>>& index, const QString& key) {
    for (const QString& variant : withOneLetterLess(key)) {
        QList<QString>& keys = index[variant];
        // Double letters yield the same variant twice: "anna" loses either n and becomes "ana".
        // The test keeps the key from being listed twice.
        if (!keys.contains(key))
            keys.append(key);
    }
}

// The keys of the index within one letter of `key`: one letter changed, added or left out.
QSet<QString> nearKeys(const QHash<QString, QList<QString>>& index, const QString& key) {
    // Two keys meet when they share a variant: "maier" and "meier" both shrink to "mier". Swapped
    // neighbours meet as well, "hnas" and "hans" in "hns".
    QSet<QString> keys;
    for (const QString& variant : withOneLetterLess(key))
        for (const QString& known : index.value(variant)) keys.insert(known);
    return keys;
}

// 0 is an unknown year and agrees with every other.
bool yearsAgree(int a, int b) {
    return a == 0 || b == 0 || a == b;
}

}  // namespace

// The surname index stores positions in m_persons, not ids, so the list must not be reordered or
// shortened afterwards.
PersonMatcher::PersonMatcher(QList<KnownPerson> persons) : m_persons(std::move(persons)) {
    for (int i = 0; i < m_persons.size(); ++i) {
        const QString surname = EntryForm::nameKey(m_persons[i].surname);
        m_bySurname[surname].append(i);
        addVariants(m_surnameVariants, surname);
        addVariants(m_firstNameVariants, EntryForm::nameKey(m_persons[i].firstName));
    }
}

QList<int> PersonMatcher::sameNames(const QString& surnameKey, const QString& firstNameKey) const {
    QList<int> found;
    for (const int i : m_bySurname.value(surnameKey))
        if (EntryForm::nameKey(m_persons[i].firstName) == firstNameKey)
            found.append(i);
    return found;
}

// Only one of the two names may differ, the other must be equal; a person with a slip in both is
// not found. The first loop needs no duplicate test, since each person has one surname key and the
// set holds each key once.
QList<int> PersonMatcher::nearNames(const QString& surnameKey, const QString& firstNameKey) const {
    QList<int> found;
    for (const QString& surname : nearKeys(m_surnameVariants, surnameKey))
        for (const int i : sameNames(surname, firstNameKey)) found.append(i);
    const QSet<QString> firstNames = nearKeys(m_firstNameVariants, firstNameKey);
    for (const int i : m_bySurname.value(surnameKey))
        if (firstNames.contains(EntryForm::nameKey(m_persons[i].firstName)) && !found.contains(i))
            found.append(i);
    for (const int i : sameNames(firstNameKey, surnameKey))  // first and last name swapped
        if (!found.contains(i))
            found.append(i);
    return found;
}

PersonMatch PersonMatcher::match(const EntryRow& row, int clubId) const {
    const QString surname = EntryForm::nameKey(row.surname);
    const QString firstName = EntryForm::nameKey(row.firstName);
    auto ids = [this](const QList<int>& indexes) {
        QList<int> result;
        for (const int i : indexes) result.append(m_persons[i].id);
        return result;
    };

    const QList<int> same = sameNames(surname, firstName);
    QList<int> inClub, elsewhere, otherYear;
    for (const int i : same) {
        // The year is tested before the club, so a namesake born in another year is not accepted
        // as known even within the club.
        if (!yearsAgree(m_persons[i].year, row.year))
            otherYear.append(i);
        else if (m_persons[i].clubId == clubId)
            inClub.append(i);
        else
            elsewhere.append(i);
    }
    // A single fit in the club settles it, whatever namesakes exist elsewhere; several are handed
    // back for a choice.
    if (inClub.size() == 1)
        return {PersonMatch::KnownPerson, ids(inClub)};
    if (inClub.size() > 1)
        return {PersonMatch::Ambiguous, ids(inClub)};
    // An equal name with another club or year is only a suggestion, with the persons of agreeing
    // year listed first.
    if (!elsewhere.isEmpty() || !otherYear.isEmpty())
        return {PersonMatch::NearMatch, ids(elsewhere + otherYear)};

    // Reached only when nobody has exactly these names. Similar names must also agree in year,
    // unlike the equal names above, where another year is still suggested.
    QList<int> near;
    for (const int i : nearNames(surname, firstName))
        if (yearsAgree(m_persons[i].year, row.year))
            near.append(i);
    if (!near.isEmpty())
        return {PersonMatch::NearMatch, ids(near)};
    return {PersonMatch::NewPerson, {}};
}
