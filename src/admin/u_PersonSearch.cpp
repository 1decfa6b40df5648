/*
 * Searches for persons while the user types. Changes of name, club or column order all end in
 * procSuchen(), which runs the query behind the result list with the present contents of the boxes
 * and m_sort. A choice in the list is copied to iPersonId and bOK before the dialog closes, so the
 * caller can read them afterwards. The club travels from one opening to the next as an id in the
 * ini file, written by done() and read by the constructor.
 */
#include "u_PersonSearch.h"

#include "SearchList.h"
#include "data/ClubSearch.h"
#include "data/PersonSearch.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/TabOrder.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kSection = QStringLiteral("Filter");
const QString kKey = QStringLiteral("PersonVerein");

}  // namespace

// Ends with a first search, so the list is filled before the dialog shows. A SqlError from it
// leaves the constructor, since there is no chosen sort yet that could be dropped.
Tfrm_PersonSearch::Tfrm_PersonSearch(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_PersonSearch"));
    FormCreate();
    setWindowTitle(QStringLiteral("Personen"));
    resize(620, 460);

    edt_Name = new QLineEdit(this);
    edt_Name->setObjectName(QStringLiteral("edt_Name"));
    auto* lbl_Name = new QLabel(QStringLiteral("&Nachname"), this);
    lbl_Name->setBuddy(edt_Name);
    cbx_Verein = new QComboBox(this);
    cbx_Verein->setObjectName(QStringLiteral("cbx_Verein"));
    auto* lbl_Verein = new QLabel(QStringLiteral("&Verein"), this);
    lbl_Verein->setBuddy(cbx_Verein);
    m_list = new SearchList(*this, &dm.DSqry_PersonSearch,
                            {{"Nachname", "Nachname"},
                             {"Vorname", "Vorname"},
                             {"Ge.", "Ge."},
                             {"Jahrgang", "Jahrgang"},
                             {"Verein", "Verein"}},
                            QStringLiteral("Person_id"));
    m_list->stepFrom(edt_Name);
    QHeaderView* titles = m_list->grid()->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setToolTip(
        QStringLiteral("Klick sortiert nach der Spalte, Strg+Klick nimmt sie zur Sortierung hinzu"));
    connect(titles, &QHeaderView::sectionClicked, this, &Tfrm_PersonSearch::titleClicked);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lbl_Name, 0, 0);
    layout->addWidget(edt_Name, 0, 1);
    layout->addWidget(lbl_Verein, 0, 2);
    layout->addWidget(cbx_Verein, 0, 3);
    layout->addWidget(m_list->grid(), 1, 0, 1, 4);
    layout->addWidget(m_list->buttons(), 2, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    tabOrder({edt_Name, cbx_Verein, m_list->grid()});

    // The results are set before accept(), because that ends exec() and the caller reads them
    // next.
    connect(m_list, &SearchList::chosen, this, [this](int id) {
        iPersonId = id;
        bOK = true;
        accept();
    });
    connect(m_list, &SearchList::cancelled, this, [this] {
        iPersonId = -1;
        bOK = false;
        reject();
    });

    // Opening: the club of the last search, "[keiner]" for none; an unknown club selects nothing.
    const int stored = IniFile(m_dm.kwIniPath()).readInteger(kSection, kKey, 0);
    m_filling = true;
    // Item 0 of the box is "[keiner]", so sl needs its own entry there to keep both lists in step.
    sl << -1;
    cbx_Verein->addItem(QStringLiteral("[keiner]"));
    for (const ClubSearch::Club& club : ClubSearch::allClubs(dm)) {
        sl << club.id;
        cbx_Verein->addItem(club.name);
    }
    // With sl holding -1, 5, 8, a stored 8 selects item 2 and a stored -1 "[keiner]". A stored 6
    // is not found, which gives -1 and an empty box.
    cbx_Verein->setCurrentIndex(int(sl.indexOf(stored)));
    m_filling = false;
    // Connected after the box is filled and preselected, so opening runs one search, the explicit
    // one below, and not one per change.
    connect(edt_Name, &QLineEdit::textChanged, this, &Tfrm_PersonSearch::procSuchen);
    connect(cbx_Verein, &QComboBox::currentIndexChanged, this, &Tfrm_PersonSearch::clubChanged);
    procSuchen();
    edt_Name->setFocus();
}

void Tfrm_PersonSearch::clubChanged(int index) {
    if (m_filling)
        return;
    if (index < 0) {
        cbx_Verein->setCurrentIndex(0);  // runs the search through this handler again
        return;
    }
    procSuchen();
    // After choosing a club the user can go on typing the name at once.
    edt_Name->setFocus();
}

// Index 0 and index -1 both search without a club. On a refused sort the method calls itself once
// more: m_sort is emptied first, so a second failure is passed on to the caller and the recursion
// ends there.
void Tfrm_PersonSearch::procSuchen() {
    const WaitCursor wait;
    const int index = cbx_Verein->currentIndex();
    try {
        PersonSearch::findPersons(m_dm.qry_PersonSearch, index > 0 ? sl[index] : -1, edt_Name->text(),
                                  m_sort);
    } catch (const SqlError&) {
        if (m_sort.isEmpty())
            throw;
        // The sort is refused; the search runs again in its default order.
        m_sort.clear();
        m_list->grid()->horizontalHeader()->setSortIndicatorShown(false);
        procSuchen();
    }
}

// One unknown column rejects the whole list: the former order stays and no search runs.
void Tfrm_PersonSearch::procSortieren(const QList<SortField>& fields) {
    for (const SortField& s : fields)
        if (!PersonSearch::isResultColumn(s.field))
            return;
    m_sort = fields;
    procSuchen();
}

// A plain click on "Nachname" sorts ascending, a second one descending, a third ascending again.
// If several columns were sorted, it starts over with this one ascending. With Ctrl a new column
// goes to the end and so ranks behind the others, while one already there turns its direction and
// keeps its rank.
void Tfrm_PersonSearch::titleClicked(int column) {
    const QString field = m_list->grid()->gridModel()->fieldOf(column);
    QList<SortField> sort = m_sort;
    const auto it =
        std::find_if(sort.begin(), sort.end(), [&](const SortField& s) { return s.field == field; });
    const bool adding = QApplication::keyboardModifiers() & Qt::ControlModifier;
    if (adding) {
        if (it != sort.end())
            it->descending = !it->descending;
        else
            sort << SortField{field, false};
    } else {
        // flip is false when the column was not found, and && then keeps the end iterator from
        // being read.
        const bool flip = sort.size() == 1 && it != sort.end();
        sort = {SortField{field, flip && !it->descending}};
    }
    procSortieren(sort);
    QHeaderView* titles = m_list->grid()->horizontalHeader();
    // Goes by m_sort and not by the local list, because procSortieren() may have refused the sort
    // or procSuchen() dropped it; the arrow then matches the order in force. With several columns
    // it marks the one clicked last.
    titles->setSortIndicatorShown(!m_sort.isEmpty());
    const auto last =
        std::find_if(m_sort.begin(), m_sort.end(), [&](const SortField& s) { return s.field == field; });
    if (last != m_sort.end())
        titles->setSortIndicator(column, last->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The club is remembered after cancelling too. An empty selection is stored as -1 and so comes
// back as "[keiner]". A failed write is reported, and the dialog closes all the same.
void Tfrm_PersonSearch::done(int result) {
    const int index = cbx_Verein->currentIndex();
    try {
        IniFile(m_dm.kwIniPath()).writeInteger(kSection, kKey, index >= 0 ? sl[index] : -1);
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromLocal8Bit(e.what()));
    }
    Tfrm_BaseForm::done(result);
}
