/*
 * Shows the log of sent mails in a grid. The rows come through DS_MailSent from the data module's
 * own table, whose order and position the constructor sets before the grid is connected.
 */
#include "u_MailSent.h"

#include "data/u_dm.h"
#include "ui/DataGrid.h"
#include "ui/IconCollection.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_MailsSent::Tfrm_MailsSent(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent) {
    setObjectName(QStringLiteral("frm_MailsSent"));
    FormCreate();
    setWindowTitle(QStringLiteral("Gesendete Mails"));
    resize(900, 480);

    Table& log = dm.tbl_MailSent;
    // The index is chosen before first(), so that the cursor starts at the top of that order. The
    // table belongs to dm, and nothing here sets the index back when the window closes.
    log.setIndexName(QStringLiteral("GESENDET"));
    log.refresh();
    log.first();
    grd_Mails = new DataGrid(this);
    grd_Mails->setObjectName(QStringLiteral("grd_Mails"));
    grd_Mails->setDataSource(&dm.DS_MailSent, {{"Gesendet", "Gesendet"},
                                               {"An", "An"},
                                               {"Betreff", "Betreff"},
                                               {"Text", "Text"},
                                               {"Datei", "Datei"}});
    // The second text is a sample of a full date with its time, as long as an entry gets.
    grd_Mails->keepColumnWide(QStringLiteral("Gesendet"), QStringLiteral("00.00.0000 00:00:00"));

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sbtn_Close"));
    close->setIcon(IconCollection::icon(QStringLiteral("Close")));
    close->setIconSize(QSize(32, 32));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Programm beenden"));
    connect(close, &QToolButton::clicked, this, &QDialog::close);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grd_Mails, 1);
    root->addLayout(bottom);
}
