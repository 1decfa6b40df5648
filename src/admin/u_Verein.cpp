/*
 * Edits the current record of tbl_Verein and its picture in a dialog. When the dialog is shown,
 * the binder loads the text fields and the picture box reads the Logo column. From then on a
 * changed picture stays in the box until OK writes it to the record. m_hasLogo follows each load,
 * open and remove, and decides on OK whether a picture or a null value goes into the column. The
 * record is neither posted nor cancelled here.
 */
#include "u_Verein.h"

#include "data/u_dm.h"
#include "ui/DbAction.h"
#include "ui/Dialogs.h"
#include "ui/EditorParts.h"
#include "ui/PictureBox.h"
#include "ui/RecordBinder.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_Verein::Tfrm_Verein(Tdm& dm, QWidget* parent) : Tfrm_BaseForm(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frm_Verein"));
    FormCreate();
    setWindowTitle(QStringLiteral("Verein"));
    resize(460, 420);

    m_binder = new RecordBinder(dm.tbl_Verein, this);
    // Ties one new text field to a column of tbl_Verein. The first argument becomes the object
    // name, the second must be the exact column name the binder works with.
    const auto edit = [this](const char* name, const char* field) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        m_binder->bind(box, QLatin1String(field));
        return box;
    };
    edt_Ort = edit("edt_Ort", "Ort");
    edt_Bezeichnung = edit("edt_Bezeichnung", "Bezeichnung");
    edt_Ansprechpartner = edit("edt_Ansprechpartner", "Ansprechpartner");
    edt_EMail = edit("edt_EMail", "EMail");

    img_Logo = new PictureBox(this);
    img_Logo->setObjectName(QStringLiteral("img_Logo"));
    img_Logo->setStretch(true);
    img_Logo->setFrameShape(QFrame::StyledPanel);
    img_Logo->setMinimumSize(160, 160);
    img_Logo->setToolTip(QStringLiteral("Vereinswappen: Bild über das Kontextmenü öffnen oder entfernen"));
    img_Logo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* open = new QAction(QStringLiteral("Bild öffnen..."), img_Logo);
    open->setObjectName(QStringLiteral("mnu_BildOeffnen"));
    connect(open, &QAction::triggered, this, [this] {
        // Builds the filter from the formats the installed Qt image plugins can read, for example
        // "Bilder (*.bmp *.png)". The patterns are joined by spaces because Qt's file dialogs
        // split a filter there.
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        const QString file = Dialogs::openFileName(
            this, QStringLiteral("Bild öffnen"), QString(),
            QStringLiteral("Bilder (%1);;Alle Dateien (*)").arg(patterns.join(QLatin1Char(' '))));
        // An empty name means the dialog was cancelled, and the picture in the box stays.
        if (!file.isEmpty())
            procBildOeffnen(file);
    });
    auto* remove = new QAction(QStringLiteral("Bild entfernen"), img_Logo);
    remove->setObjectName(QStringLiteral("mnu_BildEntfernen"));
    connect(remove, &QAction::triggered, this, guarded(this, &Tfrm_Verein::procBildEntfernen));
    img_Logo->addActions({open, remove});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Ort"), edt_Ort);
    form->addRow(QStringLiteral("&Vereinsname"), edt_Bezeichnung);
    form->addRow(QStringLiteral("&Ansprechpartner"), edt_Ansprechpartner);
    form->addRow(QStringLiteral("&EMail"), edt_EMail);
    QDialogButtonBox* buttons = okCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &Tfrm_Verein::procOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(img_Logo, 1);
    layout->addWidget(buttons);
}

void Tfrm_Verein::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    m_binder->load();
    // The box shows something even for a club without an emblem, so the return value is kept:
    // procOK could not tell the two cases apart from the box.
    m_hasLogo = img_Logo->ShowImage(m_dm, m_dm.tbl_Verein, QStringLiteral("Logo"));
    edt_Ort->setFocus();
}

void Tfrm_Verein::procBildOeffnen(const QString& fileName) {
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file that cannot be opened leaves the bytes empty, which also gives a null image, so one
    // check covers both failures. The format is detected from the content, not from the file's
    // extension.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        Dialogs::error(this,
                       QStringLiteral("Die Datei „%1“ kann nicht als Bild gelesen werden.").arg(fileName));
        return;
    }
    // The file's own bytes go along with the decoded image. The flag is set after the null check,
    // so a rejected file leaves both the old picture and its flag alone.
    img_Logo->setPicture(Picture{image, bytes});
    m_hasLogo = true;
}

void Tfrm_Verein::procBildEntfernen() {
    img_Logo->setPicture(Picture{});
    m_hasLogo = false;
}

void Tfrm_Verein::procOK() {
    // The blank stand-in for a missing emblem is no emblem: the column stays empty then.
    if (m_hasLogo)
        img_Logo->SaveImage(m_dm, m_dm.tbl_Verein, QStringLiteral("Logo"));
    else
        m_dm.tbl_Verein.setValue(QStringLiteral("Logo"), QVariant());
    // Comes after the Logo column is set, so the caller finds the record complete when the dialog
    // returns.
    accept();
}
