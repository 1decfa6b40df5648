/*
 * Sets up the live results and shows the address they can be reached at. The controls are filled
 * once from the service's settings, and edits have no effect until procApply hands them over as a
 * whole. After that, the address, the QR code and the print button are drawn from what the service
 * reports, not from the controls. An empty URL stands for "switched off" throughout. Printing and
 * saving pages work on the service's present state, so unapplied edits do not count there.
 */
#include "LiveResultsWindow.h"

#include "data/u_dm.h"
#include "live/LiveResults.h"
#include "live/QrCode.h"
#include "live/QrSheet.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInterface>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <stdexcept>

LiveResultsWindow::LiveResultsWindow(Tdm& dm, LiveResults& live, QWidget* parent)
    : Tfrm_BaseForm(parent), m_dm(dm), m_live(live) {
    setObjectName(QStringLiteral("frm_LiveResults"));
    setWindowTitle(QStringLiteral("Live-Ergebnisse"));
    // Closing deletes the window, so it must be created with new and no pointer to it may be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);

    cbx_Aktiv = new QCheckBox(QStringLiteral("Live-Ergebnisse im Netzwerk anbieten"), this);
    cbx_Aktiv->setObjectName(QStringLiteral("cbx_Aktiv"));
    edt_Port = new QSpinBox(this);
    edt_Port->setObjectName(QStringLiteral("edt_Port"));
    // Starts at 1024 because many systems reserve the lower ports for privileged programs.
    edt_Port->setRange(1024, 65535);
    cbx_Netzwerk = new QComboBox(this);
    cbx_Netzwerk->setObjectName(QStringLiteral("cbx_Netzwerk"));
    // The item's data, not its text, is the setting; an empty address stands for all networks.
    cbx_Netzwerk->addItem(QStringLiteral("Alle Netzwerke"), QString());
    // Makes one entry for each IPv4 address, so an adapter with two addresses appears twice and
    // the loopback address is listed too. IPv6 addresses are left out.
    for (const QNetworkInterface& network : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : network.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                cbx_Netzwerk->addItem(
                    QStringLiteral("%1 – %2").arg(network.humanReadableName(), entry.ip().toString()),
                    entry.ip().toString());

    cbx_Anzeigetafel = new QCheckBox(QStringLiteral("QR-Code auf der Anzeigetafel zeigen"), this);
    cbx_Anzeigetafel->setObjectName(QStringLiteral("cbx_Anzeigetafel"));

    const LiveResults::Settings& settings = live.settings();
    cbx_Anzeigetafel->setChecked(settings.onScoreboard);
    cbx_Aktiv->setChecked(settings.enabled);
    edt_Port->setValue(settings.port);
    // findData gives -1 when the stored address no longer exists on this computer, for instance on
    // another network. max turns that into 0, the entry for all networks, and the next procApply
    // then stores this choice.
    cbx_Netzwerk->setCurrentIndex(std::max(0, cbx_Netzwerk->findData(settings.address)));

    lbl_Adresse = new QLabel(this);
    lbl_Adresse->setObjectName(QStringLiteral("lbl_Adresse"));
    lbl_Adresse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = lbl_Adresse->font();
    // Enlarges relative to the default font: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lbl_Adresse->setFont(big);
    lbl_Adresse->setAlignment(Qt::AlignCenter);
    img_QrCode = new QLabel(this);
    img_QrCode->setObjectName(QStringLiteral("img_QrCode"));
    img_QrCode->setAlignment(Qt::AlignCenter);
    // The same 232 pixels that showAddress fits the code into; change both together.
    img_QrCode->setMinimumSize(232, 232);

    auto* apply = new QPushButton(QStringLiteral("Übernehmen"), this);
    apply->setObjectName(QStringLiteral("btn_Uebernehmen"));
    btn_Drucken = new QPushButton(QStringLiteral("QR-Code drucken"), this);
    btn_Drucken->setObjectName(QStringLiteral("btn_Drucken"));
    auto* save = new QPushButton(QStringLiteral("Ergebnisse als Webseiten speichern"), this);
    save->setObjectName(QStringLiteral("btn_Speichern"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);

    auto* form = new QFormLayout;
    form->addRow(cbx_Aktiv);
    form->addRow(QStringLiteral("Port:"), edt_Port);
    form->addRow(QStringLiteral("Netzwerk:"), cbx_Netzwerk);
    form->addRow(cbx_Anzeigetafel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Drucken);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(apply, 0, Qt::AlignRight);
    layout->addWidget(lbl_Adresse);
    layout->addWidget(img_QrCode, 1);
    layout->addLayout(buttons);

    connect(apply, &QPushButton::clicked, this, &LiveResultsWindow::procApply);
    connect(btn_Drucken, &QPushButton::clicked, this, &LiveResultsWindow::procPrintQrCode);
    connect(save, &QPushButton::clicked, this, &LiveResultsWindow::procSavePages);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    FormCreate();
    // Comes last because it writes to the address label, the code label and the print button,
    // which must exist by then.
    showAddress();
}

void LiveResultsWindow::showAddress() {
    const QString url = m_live.url();
    btn_Drucken->setEnabled(!url.isEmpty());
    if (url.isEmpty()) {
        lbl_Adresse->setText(QStringLiteral("Die Live-Ergebnisse sind ausgeschaltet."));
        // Removes the code of an earlier address, which would otherwise stay visible under the
        // "switched off" text.
        img_QrCode->clear();
        return;
    }
    lbl_Adresse->setText(url);
    const QImage code = qrCode(url);
    // Scales by a whole number so that all squares of the code stay equally large. A code 33
    // pixels wide gets 232 / 33 = 7 and becomes 231 wide; one wider than 232 would get 0 and is
    // held at 1. The inner max avoids dividing by zero for an empty image.
    const int scale = std::max(1, 232 / std::max(1, code.width()));
    img_QrCode->setPixmap(QPixmap::fromImage(code.scaled(code.size() * scale)));
}

void LiveResultsWindow::procApply() {
    LiveResults::Settings settings;
    settings.enabled = cbx_Aktiv->isChecked();
    settings.port = edt_Port->value();
    settings.address = cbx_Netzwerk->currentData().toString();
    settings.onScoreboard = cbx_Anzeigetafel->isChecked();
    try {
        // After a failure the method goes on: the scoreboard and the address below are refreshed
        // from the service's actual state, while the controls keep what the user entered for
        // another try.
        m_live.apply(settings);
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromStdString(e.what()));
    }
    // An open scoreboard gets the new code at once; without one there is nothing to update.
    if (Tfrm_TurnierDisplay* display = Tfrm_TurnierDisplay::find())
        display->showQrCode(m_live.scoreboardQrCode());
    showAddress();
}

QString LiveResultsWindow::eventTitle() const {
    const Table& events = m_dm.tbl_Veranstaltung;
    // The record number is asked for only on an open table, and a negative one means there is no
    // current event. Both cases give an empty title, which procSavePages takes as "no event open".
    return events.isOpen() && events.recNo() >= 0 ? events.value(QStringLiteral("Bezeichnung")).toString()
                                                  : QString();
}

void LiveResultsWindow::procPrintQrCode() {
    const QString url = m_live.url();
    // The button is disabled in this state, but the method is public and can be called without it.
    if (url.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QStringLiteral("Live-Ergebnisse"));
    // Nothing is painted unless the print dialog is confirmed. The title may be empty when no
    // event is open; the sheet is printed all the same.
    if (Dialogs::print(this, printer, 1))
        paintQrSheet(printer, eventTitle(), url);
}

void LiveResultsWindow::procSavePages() {
    if (eventTitle().isEmpty()) {
        Dialogs::information(this, QStringLiteral("Bitte zuerst eine Veranstaltung öffnen."));
        return;
    }
    const QString folder =
        Dialogs::folderName(this, QStringLiteral("Ergebnisse als Webseiten speichern"),
                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The folder dialog was cancelled.
    if (folder.isEmpty())
        return;
    try {
        // Success is reported only if this returns; a runtime_error goes to the handler below,
        // which shows its text.
        m_live.savePages(folder);
        Dialogs::information(this, QStringLiteral("Die Ergebnisse wurden als Webseiten gespeichert."));
    } catch (const std::runtime_error& e) {
        Dialogs::error(this, QString::fromStdString(e.what()));
    }
}
