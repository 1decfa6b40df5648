/*
 * Tests date entry at two levels: the parser alone, from text to date, and the edit box around it,
 * which formats, refuses or clears what was typed. The edit tests run with scripted dialogs, so a
 * refusal is recorded as text instead of opening a window that waits for an answer.
 */
#include "ui/DateBox.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

const QString kInvalidDate = QStringLiteral("Bitte ein gültiges Datum eingeben (TT.MM.JJJJ).");

TEST(DateBoxTest, ParsesTheWaysGermansTypeDates) {
    // Digits alone need six or eight places: 140625 is 14 June 2025, while four or seven digits
    // give an invalid date. A date must also exist: 29 February passes for 2024 and fails for
    // 2025. Dots are accepted as separators, dashes are not, and blanks around the text are
    // ignored.
    const struct {
        const char* typed;
        QDate expected;
    } cases[] = {
        {"14062025", QDate(2025, 6, 14)},
        {"140625", QDate(2025, 6, 14)},
        {"14.6.25", QDate(2025, 6, 14)},
        {"14.06.2025", QDate(2025, 6, 14)},
        {" 1.2.2026 ", QDate(2026, 2, 1)},
        {"29022024", QDate(2024, 2, 29)},
        {"29022025", QDate()},
        {"1406202", QDate()},
        {"1406", QDate()},
        {"32.01.2025", QDate()},
        {"14.13.25", QDate()},
        {"Juni", QDate()},
        {"14-06-2025", QDate()},
    };
    for (const auto& c : cases) EXPECT_EQ(DateBox::parse(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

class DateBoxEditTest : public ::testing::Test {
  protected:
    DateBoxEditTest() {
        Dialogs::startScript();
        // A known starting date lets a test tell a kept value from a changed one.
        box.setValue(QDate(2024, 1, 1));
    }
    ~DateBoxEditTest() override { Dialogs::stopScript(); }

    void type(const QString& text) {
        box.lineEdit()->setText(QString());
        box.lineEdit()->insert(text);  // as typed, so textEdited fires
        // Stands for leaving the field, since setting text by code does not emit this signal.
        emit box.lineEdit()->editingFinished();
    }

    DateBox box;
};

TEST_F(DateBoxEditTest, DigitsAloneBecomeTheDateAndAreShownFormatted) {
    QSignalSpy edited(&box, &DateBox::edited);
    type(QStringLiteral("14062025"));
    EXPECT_EQ(box.value().toDate(), QDate(2025, 6, 14));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("14.06.2025"));
    // The signal may come more than once during an entry, so only the last value is checked.
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(edited.last().at(0).toDate(), QDate(2025, 6, 14));
    EXPECT_TRUE(Dialogs::texts().isEmpty());
}

TEST_F(DateBoxEditTest, TextThatIsNoDateIsRefusedAndKept) {
    type(QStringLiteral("14.13.2025"));
    EXPECT_EQ(Dialogs::texts(), QStringList{kInvalidDate});
    // The refused text stays in the field for correction, while the value remains the date from
    // before.
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("14.13.2025"));
    EXPECT_EQ(box.value().toDate(), QDate(2024, 1, 1));
}

TEST_F(DateBoxEditTest, AnEmptiedBoxIsNoDate) {
    // Unlike wrong text, an empty field is a valid entry and brings no message.
    type(QString());
    EXPECT_TRUE(box.value().isNull());
    EXPECT_TRUE(Dialogs::texts().isEmpty());
}

}  // namespace
