#pragma once

#include "ProgramFolderFixture.h"

#include <functional>

class QWidget;

// A started data module on a fresh database, scripted message boxes, and helpers to fill and read
// the database and to answer the modal windows a step opens.
class AdminTest : public ProgramFolderTest {
  protected:
    AdminTest();
    ~AdminTest() override;

    // Re-reads the shared tables after rows were written behind their back.
    void refresh();
    // Makes event `id` the current event.
    void selectEvent(int id);
    // Runs `answer` on the next modal window that opens (a dialog the step under test shows).
    void onNextModal(std::function<void(QWidget*)> answer);
    // Writes a small PNG picture file and returns its path.
    QString pictureFile(const QString& name, const QColor& colour);
};
