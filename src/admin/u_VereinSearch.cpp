/*
 * Lets the user pick a club from a list that follows the typed name. Each change of the text or
 * the check box runs the search again on the data module's qry_VereinSearch, whose data source
 * feeds the list. The list's signals then end the dialog, with the id stored before it closes.
 */
#include "u_VereinSearch.h"

#include "SearchList.h"
#include "data/ClubSearch.h"
#include "data/u_dm.h"
#include "ui/DbAction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

Tfrm_VereinSearch::Tfrm_VereinSearch(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_VereinSearch"));
    setWindowTitle(QStringLiteral("Verein suchen"));
    resize(420, 420);
    edt_Name = new QLineEdit(this);
    edt_Name->setObjectName(QStringLiteral("edt_Name"));
    auto* label = new QLabel(QStringLiteral("&Name"), this);
    label->setBuddy(edt_Name);
    chk_Volltext = new QCheckBox(QStringLiteral("&Volltext"), this);
    chk_Volltext->setObjectName(QStringLiteral("chk_Volltext"));
    m_list =
        new SearchList(*this, &dm.DSqry_VereinSearch, {{"Vereinsname", "Vereinsname"}}, QStringLiteral("id"));
    m_list->stepFrom(edt_Name);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(edt_Name, 0, 1);
    layout->addWidget(chk_Volltext, 0, 2);
    layout->addWidget(m_list->grid(), 1, 0, 1, 3);
    layout->addWidget(m_list->buttons(), 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    connect(edt_Name, &QLineEdit::textChanged, this, &Tfrm_VereinSearch::procSuchen);
    // Uses clicked, not toggled, so setting the box from code does not start a search; procSuchen
    // must then be called by hand.
    connect(chk_Volltext, &QCheckBox::clicked, this, guarded(this, &Tfrm_VereinSearch::procSuchen));
    connect(m_list, &SearchList::chosen, this, [this](int id) {
        iVereinId = id;
        accept();
    });
    // "OK" without a result is "Abbrechen".
    for (auto signal : {&SearchList::cancelled, &SearchList::nothingChosen})
        connect(m_list, signal, this, [this] {
            // Clears an id left from an earlier run, should the same dialog object be shown again.
            iVereinId = -1;
            reject();
        });
    // Runs once with an empty name, so the query has been run before the dialog appears.
    procSuchen();
    edt_Name->setFocus();
}

void Tfrm_VereinSearch::procSuchen() {
    ClubSearch::findClubs(m_dm.qry_VereinSearch, edt_Name->text(), chk_Volltext->isChecked());
}
