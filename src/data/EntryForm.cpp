#include "EntryForm.h"

#include "platform/desktop/TableFileReader.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace {

enum Column { Surname, FirstName, Year, Sex, Group, Remark, ColumnCount };

// The headings a column is known by, as name keys without blanks and punctuation.
const QList<QStringList>& headings() {
    static const QList<QStringList> known{
        {"nachname", "name", "familienname", "zuname"},
        {"vorname", "rufname"},
        {"jahrgang", "geburtsjahr", "geburtsdatum", "geboren", "gebdatum", "jahr"},
        {"geschlecht", "mw", "sex"},
        {"gruppe", "wettbewerb", "klasse", "gruppen"},
        {"bemerkung", "bemerkungen", "anmerkung", "notiz"},
    };
    return known;
}

QString headingKey(const QString& text) {
    QString key = EntryForm::nameKey(text);
    key.removeIf([](QChar c) { return !c.isLetter(); });
    return key;
}

int columnOf(const QString& heading) {
    const QString key = headingKey(heading);
    for (int column = 0; column < ColumnCount; ++column)
        if (headings()[column].contains(key))
            return column;
    return -1;
}

// The year of a year, a date ("12.03.2011", "2011-03-12") or a spreadsheet's day number.
int yearOf(const QString& text, bool* ok) {
    *ok = true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    static const QRegularExpression fourDigits(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
    int year = 0;
    bool number = false;
    const int serial = trimmed.toInt(&number);
    if (number && serial > 9999 && serial < 80000)
        year = QDate(1899, 12, 30).addDays(serial).year();
    else if (const auto found = fourDigits.match(trimmed); found.hasMatch())
        year = found.captured(1).toInt();
    *ok = year >= 1900 && year <= QDate::currentDate().year();
    return *ok ? year : 0;
}

int sexOf(const QString& text, bool* ok) {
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

QString cell(const QStringList& row, int index) {
    return index >= 0 && index < row.size() ? row[index].simplified() : QString();
}

}  // namespace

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

QList<EntryRow> EntryForm::entries(const TableFile& table) {
    constexpr int kHeadingSearchRows = 30;
    int headingRow = -1;
    QList<int> columns(ColumnCount, -1);
    for (int r = 0; r < std::min<int>(table.rows.size(), kHeadingSearchRows) && headingRow < 0; ++r) {
        QList<int> found(ColumnCount, -1);
        for (int c = 0; c < table.rows[r].size(); ++c)
            if (const int column = columnOf(table.rows[r][c]); column >= 0 && found[column] < 0)
                found[column] = c;
        if (found[Surname] >= 0 && found[FirstName] >= 0) {
            headingRow = r;
            columns = found;
        }
    }
    if (headingRow < 0)
        throw std::runtime_error(
            "Die Spalten „Nachname“ und „Vorname“ sind in der Datei nicht zu finden; sie ist kein "
            "Meldebogen.");
    // TODO: ask the user once for a column whose heading cannot be assigned.

    QList<EntryRow> entries;
    for (int r = headingRow + 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        EntryRow entry;
        entry.line = r + 1;
        entry.surname = cell(row, columns[Surname]);
        entry.firstName = cell(row, columns[FirstName]);
        entry.group = cell(row, columns[Group]);
        entry.remark = cell(row, columns[Remark]);
        const QString yearText = cell(row, columns[Year]);
        const QString sexText = cell(row, columns[Sex]);
        if (entry.surname.isEmpty() && entry.firstName.isEmpty() && entry.group.isEmpty() &&
            yearText.isEmpty())
            continue;
        bool yearOk = false, sexOk = false;
        entry.year = yearOf(yearText, &yearOk);
        entry.sex = sexOf(sexText, &sexOk);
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
    QStringList variants{key};
    for (int i = 0; i < key.size(); ++i) variants.append(QString(key).remove(i, 1));
    return variants;
}

void addVariants(QHash<QString, QList<QString>>& index, const QString& key) {
    for (const QString& variant : withOneLetterLess(key)) {
        QList<QString>& keys = index[variant];
        if (!keys.contains(key))
            keys.append(key);
    }
}

// The keys of the index within one letter of `key`: one letter changed, added or left out.
QSet<QString> nearKeys(const QHash<QString, QList<QString>>& index, const QString& key) {
    QSet<QString> keys;
    for (const QString& variant : withOneLetterLess(key))
        for (const QString& known : index.value(variant)) keys.insert(known);
    return keys;
}

bool yearsAgree(int a, int b) {
    return a == 0 || b == 0 || a == b;
}

}  // namespace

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
        if (!yearsAgree(m_persons[i].year, row.year))
            otherYear.append(i);
        else if (m_persons[i].clubId == clubId)
            inClub.append(i);
        else
            elsewhere.append(i);
    }
    if (inClub.size() == 1)
        return {PersonMatch::KnownPerson, ids(inClub)};
    if (inClub.size() > 1)
        return {PersonMatch::Ambiguous, ids(inClub)};
    if (!elsewhere.isEmpty() || !otherYear.isEmpty())
        return {PersonMatch::NearMatch, ids(elsewhere + otherYear)};

    QList<int> near;
    for (const int i : nearNames(surname, firstName))
        if (yearsAgree(m_persons[i].year, row.year))
            near.append(i);
    if (!near.isEmpty())
        return {PersonMatch::NearMatch, ids(near)};
    return {PersonMatch::NewPerson, {}};
}
