/*
 * Tests the script mode of Dialogs, in which answers are queued beforehand and each call is
 * recorded instead of opening a window. Questions take their answers from the front of the queue,
 * and a question that finds it empty behaves as if cancelled. One test leaves script mode to press
 * Enter in the real message box. The fixture switches the mode on before and off after each test,
 * so no answers or records are meant to reach the next one.
 */
#include "ModalAnswer.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

class DialogsTest : public ::testing::Test {
  protected:
    DialogsTest() { Dialogs::startScript(); }
    ~DialogsTest() override { Dialogs::stopScript(); }
};

TEST_F(DialogsTest, AnswersInOrderAndRecordsEveryText) {
    Dialogs::setNextAnswer(QMessageBox::No);
    Dialogs::setNextAnswer(QMessageBox::Yes);
    Dialogs::setNextAnswer(QStringLiteral("Herbstfest"));
    // A plain message takes no answer from the queue: the No queued first is still there for the
    // question that follows.
    Dialogs::information(nullptr, QStringLiteral("Erst die Info"));
    EXPECT_EQ(Dialogs::confirmation(nullptr, QStringLiteral("Wirklich?")), QMessageBox::No);
    EXPECT_EQ(Dialogs::confirmation(nullptr, QStringLiteral("Ganz sicher?")), QMessageBox::Yes);
    QString title;
    EXPECT_TRUE(
        Dialogs::inputQuery(nullptr, QStringLiteral("Abfrage"), QStringLiteral("Neue Bezeichnung"), title));
    EXPECT_EQ(title, QStringLiteral("Herbstfest"));
    Dialogs::error(nullptr, QStringLiteral("Kaputt"));
    Dialogs::message(nullptr, QStringLiteral("Schlicht"));

    // Three answers were queued and three questions asked, so nothing may be left over.
    EXPECT_EQ(Dialogs::pendingAnswers(), 0);
    // For an input query the recorded text is the prompt; its title is kept as the caption.
    EXPECT_EQ(Dialogs::texts(), QStringList({"Erst die Info", "Wirklich?", "Ganz sicher?", "Neue Bezeichnung",
                                             "Kaputt", "Schlicht"}));
    const auto& r = Dialogs::records();
    EXPECT_EQ(r[0].kind, Dialogs::Kind::Information);
    EXPECT_EQ(r[1].caption, QStringLiteral("Bestätigen"));
    EXPECT_EQ(r[3].caption, QStringLiteral("Abfrage"));
    EXPECT_EQ(r[4].kind, Dialogs::Kind::Error);
    EXPECT_EQ(r[4].caption, QStringLiteral("Fehler"));
}

TEST_F(DialogsTest, WithoutAnAnswerTheBoxIsCancelled) {
    // Cancel is the answer where the box offers it; the next call has no such button and falls
    // back to No.
    EXPECT_EQ(Dialogs::confirmation(nullptr, "a", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
              QMessageBox::Cancel);
    EXPECT_EQ(Dialogs::confirmation(nullptr, "b"), QMessageBox::No);
    QString value = QStringLiteral("bleibt");
    EXPECT_FALSE(Dialogs::inputQuery(nullptr, "c", "d", value));
    Dialogs::setNextAnswer(QString());  // a null text is Cancel as well
    EXPECT_FALSE(Dialogs::inputQuery(nullptr, "c", "d", value));
    // A cancelled input leaves the caller's variable as it was.
    EXPECT_EQ(value, QStringLiteral("bleibt"));
    EXPECT_TRUE(Dialogs::openFileName(nullptr, "e", {}, {}).isEmpty());
    EXPECT_FALSE(Dialogs::colour(nullptr, Qt::red).isValid());
}

TEST_F(DialogsTest, EnterChoosesTheDefaultButtonWhichTheScriptRecords) {
    Dialogs::setNextAnswer(QMessageBox::Yes);
    Dialogs::confirmation(nullptr, "Trotzdem?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The queue is empty by now; this call only serves to record that no default was given.
    Dialogs::confirmation(nullptr, "Sicher?");
    EXPECT_EQ(Dialogs::records()[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(Dialogs::records()[1].defaultButton, QMessageBox::NoButton);

    // The real box: Enter takes the default, not the first button.
    Dialogs::stopScript();
    // Must be set up before the call, because the real box blocks until it is answered.
    answerNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(
        Dialogs::confirmation(nullptr, "Trotzdem?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
        QMessageBox::No);
    answerNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    // The same buttons with the other default: only the default explains why Enter now gives Yes
    // instead of No.
    EXPECT_EQ(
        Dialogs::confirmation(nullptr, "Trotzdem?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
        QMessageBox::Yes);
}

TEST_F(DialogsTest, FileAndColourAnswers) {
    // Buttons, texts and colours share one queue, so the calls must come in the order of their
    // answers.
    Dialogs::setNextAnswer(QStringLiteral("/tmp/logo.png"));
    Dialogs::setNextAnswer(QColor(Qt::green));
    EXPECT_EQ(Dialogs::openFileName(nullptr, "Bild laden", {}, "Bilder (*.png)"),
              QStringLiteral("/tmp/logo.png"));
    EXPECT_EQ(Dialogs::colour(nullptr, Qt::red), QColor(Qt::green));
    EXPECT_EQ(Dialogs::records()[0].kind, Dialogs::Kind::OpenFile);
}

}  // namespace
