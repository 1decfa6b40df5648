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

QString decisionText(const EntryPreviewRow& row) {
    if (row.refused())
        return QStringLiteral("abgelehnt: ") + row.refusal;
    if (row.match.decision == PersonMatch::KnownPerson)
        return QStringLiteral("bekannt: ") + row.candidateNames.value(0) +
               (row.completion.isEmpty() ? QString() : QStringLiteral(" – ergänzt: ") + row.completion);
    return QStringLiteral("neue Person");
}

}  // namespace

EntryImportWindow::EntryImportWindow(EntryImport& import, QList<EntryPreviewRow> rows, QWidget* parent)
    : QDialog(parent), m_import(import), m_rows(std::move(rows)), m_grid(new QTableWidget(this)) {
    QSet<QString> clubs, files;
    for (const EntryPreviewRow& row : m_rows) {
        if (!row.clubName.isEmpty())
            clubs.insert(row.clubName);
        files.insert(row.entry.file);
    }
    setWindowTitle(clubs.size() == 1 ? QStringLiteral("Meldungen einlesen – ") + *clubs.begin()
                                     : QStringLiteral("Meldungen einlesen – %1 Vereine").arg(clubs.size()));
    resize(900, 500);
    m_grid->setObjectName(QStringLiteral("grd_Meldungen"));
    m_grid->setColumnCount(ColumnCount);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Verein"), QStringLiteral("Datei"),
                                       QStringLiteral("Zeile"), QStringLiteral("Nachname"),
                                       QStringLiteral("Vorname"), QStringLiteral("Jahrgang"),
                                       QStringLiteral("Gruppe"), QStringLiteral("Entscheidung")});
    m_grid->setRowCount(m_rows.size());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    int doubts = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const EntryPreviewRow& row = m_rows[r];
        const QStringList cells{row.clubName.isEmpty() ? row.entry.club : row.clubName,
                                row.entry.file,
                                QString::number(row.entry.line),
                                row.entry.surname,
                                row.entry.firstName,
                                row.entry.year ? QString::number(row.entry.year) : QString(),
                                row.entry.group};
        for (int c = 0; c < cells.size(); ++c) m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (row.refused() || row.settled) {
            auto* item = new QTableWidgetItem(decisionText(row));
            if (row.refused())
                item->setForeground(Qt::red);
            m_grid->setItem(r, Decision, item);
            continue;
        }
        ++doubts;
        auto* box = new QComboBox(m_grid);
        box->addItem(row.match.decision == PersonMatch::Ambiguous
                         ? QStringLiteral("mehrdeutig – bitte wählen")
                         : QStringLiteral("ähnlich – bitte wählen"),
                     -1);
        box->addItem(QStringLiteral("neue Person"), 0);
        for (int i = 0; i < row.match.candidates.size(); ++i)
            box->addItem(QStringLiteral("= ") + row.candidateNames.value(i), row.match.candidates[i]);
        m_grid->setCellWidget(r, Decision, box);
    }
    m_grid->setColumnHidden(File, files.size() < 2);
    m_grid->resizeColumnsToContents();

    auto* summary = new QLabel(
        QStringLiteral("%1 Zeilen, davon %2 zu entscheiden.").arg(m_rows.size()).arg(doubts), this);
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

QComboBox* EntryImportWindow::choice(int row) const {
    return qobject_cast<QComboBox*>(m_grid->cellWidget(row, Decision));
}

void EntryImportWindow::apply() {
    QList<EntryPreviewRow> rows = m_rows;
    for (int r = 0; r < rows.size(); ++r)
        if (const QComboBox* box = choice(r)) {
            const int person = box->currentData().toInt();
            rows[r].settled = person >= 0;
            rows[r].personId = std::max(person, 0);
        }
    try {
        const EntryImport::Outcome outcome = m_import.apply(rows);
        Dialogs::information(this, QStringLiteral("Eingetragen: %1 Teilnehmer (neue Personen: %2); "
                                                  "schon gemeldet: %3.")
                                       .arg(outcome.newParticipants)
                                       .arg(outcome.newPersons)
                                       .arg(outcome.unchanged));
        accept();
    } catch (const std::runtime_error& error) {
        Dialogs::error(this, QString::fromUtf8(error.what()));
    }
}
