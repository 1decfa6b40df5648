#include "u_PersonSearch.h"

#include "SearchList.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlText.h"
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
// The result columns in the order of the query; an order clause names them by position.
const QStringList kColumns{"Person_id", "Nachname", "Vorname", "Ge.", "Jahrgang", "Verein"};

// Only a to z become capitals; umlauts and everything else stay as typed.
QString upperAZ(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

}  // namespace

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
    sl << -1;
    cbx_Verein->addItem(QStringLiteral("[keiner]"));
    Query& qry = dm.qry;
    qry.setSql(QStringLiteral(
        "select COALESCE(v.Bezeichnung,v.Ort) as Bezeichnung,v.id from Verein v\norder by 1 collate german"));
    qry.open();
    for (int row = 0; row < qry.recordCount(); ++row) {
        sl << qry.valueAt(row, QStringLiteral("id")).toInt();
        cbx_Verein->addItem(qry.valueAt(row, QStringLiteral("Bezeichnung")).toString().trimmed());
    }
    qry.close();
    cbx_Verein->setCurrentIndex(int(sl.indexOf(stored)));
    m_filling = false;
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
    edt_Name->setFocus();
}

void Tfrm_PersonSearch::procSuchen() {
    const WaitCursor wait;
    Query& query = m_dm.qry_PersonSearch;
    query.close();
    QStringList conditions;
    const int index = cbx_Verein->currentIndex();
    if (index > 0)
        conditions << QStringLiteral("p.Verein_id=%1").arg(sl[index]);
    const bool byName = !edt_Name->text().isEmpty();
    if (byName)
        conditions << QStringLiteral("upper(p.Nachname) like :Name escape '\\'");
    const QString select = QStringLiteral(
        "select p.id as Person_id,p.Nachname,p.Vorname,CASE WHEN p.Geschlecht=1 THEN 'm' ELSE 'w' END as "
        "\"Ge.\","
        "p.Jahrgang,COALESCE(v.Bezeichnung,v.Ort) as Verein\n"
        "from Person p left outer join Verein v on (p.Verein_id=v.id)\n");
    const QString where = conditions.isEmpty()
                              ? QString()
                              : QStringLiteral("where ") + conditions.join(QStringLiteral(" and ")) + '\n';
    // Names and clubs in German order.
    static const QStringList kTexts{"Nachname", "Vorname", "Verein"};
    QStringList order;
    for (const SortField& s : m_sort)
        order << QStringLiteral("%1%2 %3")
                     .arg(kColumns.indexOf(s.field) + 1)
                     .arg(kTexts.contains(s.field) ? " collate german" : "")
                     .arg(s.descending ? "DESC" : "ASC");
    if (order.isEmpty())
        order << QStringLiteral(
            "Nachname collate german,Vorname collate german,\"Ge.\",Verein collate german");
    // The id last: the rows are read in pages, which needs one order that every run repeats.
    query.setSql(select + where + QStringLiteral("order by ") + order.join(',') + QStringLiteral(",1"));
    if (byName)
        query.setParam(QStringLiteral("Name"), sqlLikeLiteral(upperAZ(edt_Name->text())) + QLatin1Char('%'));
    try {
        query.open();
    } catch (const SqlError&) {
        if (m_sort.isEmpty())
            throw;
        // The sort is refused; the search runs again in its default order.
        m_sort.clear();
        m_list->grid()->horizontalHeader()->setSortIndicatorShown(false);
        procSuchen();
    }
}

void Tfrm_PersonSearch::procSortieren(const QList<SortField>& fields) {
    for (const SortField& s : fields)
        if (!kColumns.contains(s.field))
            return;
    m_sort = fields;
    procSuchen();
}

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
        const bool flip = sort.size() == 1 && it != sort.end();
        sort = {SortField{field, flip && !it->descending}};
    }
    procSortieren(sort);
    QHeaderView* titles = m_list->grid()->horizontalHeader();
    titles->setSortIndicatorShown(!m_sort.isEmpty());
    const auto last =
        std::find_if(m_sort.begin(), m_sort.end(), [&](const SortField& s) { return s.field == field; });
    if (last != m_sort.end())
        titles->setSortIndicator(column, last->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void Tfrm_PersonSearch::done(int result) {
    const int index = cbx_Verein->currentIndex();
    try {
        IniFile(m_dm.kwIniPath()).writeInteger(kSection, kKey, index >= 0 ? sl[index] : -1);
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromLocal8Bit(e.what()));
    }
    Tfrm_BaseForm::done(result);
}
