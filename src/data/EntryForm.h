#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

struct TableFile;

// One dancer a club entered on its form, as read from the file.
struct EntryRow {
    QString file;  // the file's name, for the rows of several forms read at once
    int line = 0;  // the row number in the file, from 1
    QString surname;
    QString firstName;
    int year = 0;  // 0: not given
    int sex = 0;   // 1 männlich, 2 weiblich, 0 not given
    QString group;
    QString remark;
    QString club;     // as the form's "Verein:" cell names it; empty: the club the user chose
    QString refusal;  // why the row cannot be taken; empty when it can
};

namespace EntryForm {

// The fields of an entry a column of the form can hold.
enum Field { Surname, FirstName, Year, Sex, Group, Remark, Club, FieldCount };
// The field's heading on the program's own form: "Nachname", "Vorname", ...
QString fieldName(int field);

// What the user said a column heading the form's fields are not known by stands for. Each heading
// is asked once; the answer holds for every further form read with the same answers.
class ColumnAnswers {
  public:
    // Shows the heading and the fields still open in the form; returns the field chosen, or -1 to
    // ignore the column.
    using Ask = std::function<int(const QString& heading, const QList<int>& openFields)>;
    explicit ColumnAnswers(Ask ask = {}) : m_ask(std::move(ask)) {}
    int fieldFor(const QString& heading, const QList<int>& openFields);

  private:
    Ask m_ask;
    QHash<QString, int> m_answers;  // heading key → field or -1
};

// Finds the heading row among the first rows (the form's title lines come before it), assigns the
// columns by their headings, moved or slightly renamed ("Name", "Geburtsjahr", "Geburtsdatum"),
// and turns every following non-empty row into an entry, with the club its club column names or,
// failing that, the title lines' "Verein:" cell. A column with entries under a heading
// that names no field is asked about through `answers`, while fields are still open; without
// answers it is left out. Throws std::runtime_error with a German message when no column holds
// the surname and the first name.
QList<EntryRow> entries(const TableFile& table, ColumnAnswers* answers = nullptr);

// The text names are compared by: lower case, umlauts and ß as "ae/oe/ue/ss", single blanks.
QString nameKey(const QString& name);

}  // namespace EntryForm

// A person of the database as the matcher sees it.
struct KnownPerson {
    int id = 0;
    QString surname;
    QString firstName;
    int year = 0;
    int clubId = 0;
    int sex = 0;
};

// What the matcher makes of an entry.
struct PersonMatch {
    enum Decision { NewPerson, KnownPerson, NearMatch, Ambiguous };
    Decision decision = NewPerson;
    QList<int> candidates;  // the person for KnownPerson; those to choose from otherwise
};

// Matches entries of a club against the persons of the database. The same person is found
// whatever the case, umlaut spelling or blanks; one letter off, swapped names, a namesake with
// another year or the same person in another club are offered as near matches, never taken.
class PersonMatcher {
  public:
    explicit PersonMatcher(QList<KnownPerson> persons);
    PersonMatch match(const EntryRow& row, int clubId) const;

  private:
    QList<int> sameNames(const QString& surnameKey, const QString& firstNameKey) const;
    QList<int> nearNames(const QString& surnameKey, const QString& firstNameKey) const;
    QList<KnownPerson> m_persons;
    QHash<QString, QList<int>> m_bySurname;  // name key → indexes into m_persons
    // A name key with one letter left out → the name keys it comes from, for both name fields.
    QHash<QString, QList<QString>> m_surnameVariants;
    QHash<QString, QList<QString>> m_firstNameVariants;
};
