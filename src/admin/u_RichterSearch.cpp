/*
 * Offers the rows of tbl_Richter in a SearchList; a choice stores the id and sets bOK before
 * accept(), so the caller can read both once exec() returns.
 */
#include "u_RichterSearch.h"

#include "SearchList.h"
#include "data/u_dm.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

Tfrm_RichterSearch::Tfrm_RichterSearch(Tdm& dm, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_RichterSearch"));
    setWindowTitle(QStringLiteral("Preisrichter suchen"));
    resize(460, 420);
    // Nothing here resets this index, so the shared table stays in surname order after the dialog
    // closes.
    dm.tbl_Richter.setIndexName(QStringLiteral("NACHNAME"));
    m_list = new SearchList(*this, &dm.DS_Richter,
                            {{"Nachname", "Nachname"}, {"Vorname", "Vorname"}, {"Verein", "Verein"}},
                            QStringLiteral("id"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list->grid(), 1);
    layout->addWidget(m_list->buttons());
    connect(m_list, &SearchList::chosen, this, [this](int id) {
        iRichterId = id;
        bOK = true;
        accept();
    });
    connect(m_list, &SearchList::cancelled, this, [this] {
        iRichterId = -1;
        bOK = false;
        reject();
    });
    m_list->grid()->setFocus();
}
