/*
 * Prepares the state the admin tests share and offers helpers that act on the data module's
 * tables. The constructor switches the standard paths to test locations and starts the dialog
 * script before the data module starts.
 */
#include "AdminFixture.h"
#include "ModalAnswer.h"

#include "data/u_dm.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

AdminTest::AdminTest() {
    QStandardPaths::setTestModeEnabled(true);
    Dialogs::startScript();
    startDataModule();
}

AdminTest::~AdminTest() {
    Dialogs::stopScript();
}

void AdminTest::refresh() {
    for (Table* t :
         {&dm().tbl_Verein, &dm().tbl_Veranstaltung, &dm().tbl_Gruppe, &dm().tbl_Richter, &dm().tbl_Person,
          &dm().tbl_Veranstaltung_Richter, &dm().tbl_Veranstaltung_Verein, &dm().tbl_Gruppe_Richter})
        t->refresh();
}

void AdminTest::selectEvent(int id) {
    refresh();
    // A failed assertion here ends only this helper; the calling test runs on.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {id}));
}

void AdminTest::onNextModal(std::function<void(QWidget*)> answer) {
    answerNextModal(std::move(answer));
}

QString AdminTest::pictureFile(const QString& name, const QColor& colour) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    const QString file = path(name);
    // The format is named outright, so the picture is a PNG whatever ending `name` has.
    image.save(file, "PNG");
    return file;
}
