/*
 * Shows the preview rows in a table and turns the user's decisions into the rows that EntryImport
 * enters. The constructor gives refused and settled rows a fixed text and the others a combo box;
 * a choice there updates m_rows and, through showChange(), the cell with the differing values.
 * apply() reads boxes and check marks back into a copy of the rows and imports it. Grid row r and
 * m_rows[r] are the same entry throughout, so the grid must not be sorted or lose rows on its own.
 */
#include "EntryImportWindow.h"

#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// A refusal comes before any person found. A chosen person reads "bekannt" if nothing differs and
// "geändert" if something does, with added values appended in both cases; without a person the row
// means a new one.
QString decisionText(const EntryPreviewRow& row) {
    if (row.refused())
        return QStringLiteral("abgelehnt: ") + row.refusal;
    if (const EntryCandidate* known = row.chosen())
        return (known->change.isEmpty() ? QStringLiteral("bekannt: ") : QStringLiteral("geändert: ")) +
               known->name +
               (known->completion.isEmpty() ? QString() : QStringLiteral(" – ergänzt: ") + known->completion);
    return QStringLiteral("neue Person");
}

}  // namespace

EntryImportWindow::EntryImportWindow(EntryImport& import, QList<EntryPreviewRow> rows, QWidget* parent)
    : QDialog(parent), m_import(import), m_rows(std::move(rows)), m_grid(new QTableWidget(this)) {
    // Sets count distinct names: the title names the club if there is exactly one, and the file
    // column is shown from two files on. Rows without a recognised club do not count.
    QSet<QString> clubs, files;
    for (const EntryPreviewRow& row : m_rows) {
        if (!row.clubName.isEmpty())
            clubs.insert(row.clubName);
        files.insert(row.entry.file);
    }
    setWindowTitle(clubs.size() == 1 ? QStringLiteral("Meldungen einlesen – ") + *clubs.begin()
                                     : QStringLiteral("Meldungen einlesen – %1 Vereine").arg(clubs.size()));
    resize(1100, 560);
    m_grid->setObjectName(QStringLiteral("grd_Meldungen"));
    m_grid->setColumnCount(ColumnCount);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Verein"), QStringLiteral("Datei"), QStringLiteral("Zeile"),
         QStringLiteral("Nachname"), QStringLiteral("Vorname"), QStringLiteral("Jahrgang"),
         QStringLiteral("Gruppe"), QStringLiteral("Entscheidung"), QStringLiteral("Abweichung übernehmen")});
    m_grid->setRowCount(m_rows.size());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    int doubts = 0, changes = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const EntryPreviewRow& row = m_rows[r];
        // The order must match the Column enum from Club to Group, since the position in this list
        // is used as the column number. An unrecognised club is shown as the form spells it, and a
        // year of 0 as an empty cell.
        const QStringList cells{row.clubName.isEmpty() ? row.entry.club : row.clubName,
                                row.entry.file,
                                QString::number(row.entry.line),
                                row.entry.surname,
                                row.entry.firstName,
                                row.entry.year ? QString::number(row.entry.year) : QString(),
                                row.entry.group};
        for (int c = 0; c < cells.size(); ++c) m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        auto* change = new QTableWidgetItem;
        // Every row gets this item, because showChange() and apply() use it without a null check.
        m_grid->setItem(r, Change, change);
        if (row.refused() || row.settled) {
            auto* item = new QTableWidgetItem(decisionText(row));
            if (row.refused())
                item->setForeground(Qt::red);
            m_grid->setItem(r, Decision, item);
            showChange(r);
            // Has to follow showChange(): a new table item is checkable by default, and only
            // showChange() takes that flag away where nothing differs. The test then adds 1 or 0
            // to the count.
            changes += change->flags().testFlag(Qt::ItemIsUserCheckable);
            continue;
        }
        ++doubts;
        auto* box = new QComboBox(m_grid);
        // The item data carries the decision: -1 for still open, 0 for a new person, otherwise the
        // id of the candidate.
        box->addItem(row.match.decision == PersonMatch::Ambiguous
                         ? QStringLiteral("mehrdeutig – bitte wählen")
                         : QStringLiteral("ähnlich – bitte wählen"),
                     -1);
        box->addItem(QStringLiteral("neue Person"), 0);
        for (const EntryCandidate& candidate : row.candidates)
            box->addItem(QStringLiteral("= ") + candidate.name, candidate.id);
        m_grid->setCellWidget(r, Decision, box);
        // Connected after the items are added, because the first addItem() already changes the
        // index from -1 to 0 and would call the handler.
        connect(box, &QComboBox::currentIndexChanged, this, [this, r, box] {
            // The open choice (-1) is stored as 0, the same as a new person. Only apply() tells
            // the two apart, by reading the box again.
            m_rows[r].personId = std::max(box->currentData().toInt(), 0);
            showChange(r);
        });
    }
    m_grid->setColumnHidden(File, files.size() < 2);
    m_grid->resizeColumnsToContents();

    QString text = QStringLiteral("%1 Zeilen, davon %2 zu entscheiden.").arg(m_rows.size()).arg(doubts);
    if (changes)
        text += QStringLiteral(
                    " Abweichungen bekannter Personen von ihren gespeicherten Angaben: %1; "
                    "übernommen wird nur, was angehakt ist.")
                    .arg(changes);
    auto* summary = new QLabel(text, this);
    summary->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    auto* apply = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("btn_Uebernehmen"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(apply, &QPushButton::clicked, this, &EntryImportWindow::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(summary);
    layout->addWidget(buttons);
}

// Brings the change cell in line with the person now chosen for the row, so personId must be set
// before the call. It also drops an earlier check mark: consent given for one person must not
// carry over to another.
void EntryImportWindow::showChange(int row) {
    QTableWidgetItem* item = m_grid->item(row, Change);
    const EntryCandidate* known = m_rows[row].chosen();
    if (!known || known->change.isEmpty()) {
        item->setText(QString());
        item->setFlags(Qt::ItemIsEnabled);
        // Clearing the role removes the check box itself; setting it to unchecked would still draw
        // an empty one. apply() reads the missing value as unchecked.
        item->setData(Qt::CheckStateRole, QVariant());
        return;
    }
    item->setText(known->change);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

QComboBox* EntryImportWindow::choice(int row) const {
    // Null for rows with a fixed decision, as their cell holds an item and no widget. apply()
    // relies on this to tell the two kinds of row apart.
    return qobject_cast<QComboBox*>(m_grid->cellWidget(row, Decision));
}

QTableWidgetItem* EntryImportWindow::change(int row) const {
    return m_grid->item(row, Change);
}

void EntryImportWindow::apply() {
    // Works on a copy, so that after a failed import the window stays open with its rows as they
    // were and the user can try again.
    QList<EntryPreviewRow> rows = m_rows;
    for (int r = 0; r < rows.size(); ++r) {
        if (const QComboBox* box = choice(r)) {
            const int person = box->currentData().toInt();
            // Data -1 leaves the row unsettled with person 0; 0 settles it as a new person; 17,
            // say, settles it as the person with id 17.
            rows[r].settled = person >= 0;
            rows[r].personId = std::max(person, 0);
        }
        rows[r].overwrite = change(r)->checkState() == Qt::Checked;
    }
    try {
        const EntryImport::Outcome outcome = m_import.apply(rows);
        QString text = QStringLiteral("Eingetragen: %1 Teilnehmer (neue Personen: %2); schon gemeldet: %3.")
                           .arg(outcome.newParticipants)
                           .arg(outcome.newPersons)
                           .arg(outcome.unchanged);
        if (outcome.changedPersons)
            text += QStringLiteral(" Geänderte Personen: %1.").arg(outcome.changedPersons);
        Dialogs::information(this, text);
        accept();
    } catch (const std::runtime_error& error) {
        Dialogs::error(this, QString::fromUtf8(error.what()));
    }
}
