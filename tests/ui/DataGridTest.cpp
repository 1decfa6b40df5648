/*
 * Checks the grid against a real table, with a CursorModel passing rows and the current position
 * between the two. The fixture's three participants cover a fraction, a whole number and a NULL
 * score, and one of them has withdrawn. The tests look at the displayed text, at the cursor and
 * selection following each other, and at row styles and column widths.
 */
#include "SqlFixture.h"
#include "platform/sql/CursorModel.h"
#include "platform/sql/Table.h"
#include "ui/DataGrid.h"

#include <QHeaderView>

namespace {

class DataGridTest : public SqlTest {
  protected:
    DataGridTest() {
        exec(
            "insert into Teilnehmer (id, Nr, Wertung, Abgesagt) values (1, 1, 27.45, 0), (2, 2, 28, 1), (3, "
            "3, NULL, 0)");
        exec("insert into Veranstaltung (id, Datum) values (1, '2026-06-14')");
        table.open();
        grid.setDataSource(&source, {{"Nr", "Nr"}, {"Wertung", "Wertung"}, {"Abgesagt", "Abgesagt"}});
        grid.resize(400, 200);
    }
    // The order of these members matters: the model points to the table and the grid to the model,
    // so each is built after what it uses and destroyed before it.
    Table table{db, QStringLiteral("Teilnehmer")};
    CursorModel source{&table};
    DataGrid grid;
};

TEST_F(DataGridTest, NumbersInTheGivenFormatWithADecimalComma) {
    EXPECT_EQ(grid.displayText(0, "Wertung"), QStringLiteral("27,45"));
    grid.setDisplayFormat({"Wertung"}, "0.0");
    EXPECT_EQ(grid.displayText(0, "Wertung"), QStringLiteral("27,4"));  // 27.45 is 27.4499... as a double
    EXPECT_EQ(grid.displayText(1, "Wertung"), QStringLiteral("28,0"));
    // A NULL score shows as empty text, not as 0,0.
    EXPECT_EQ(grid.displayText(2, "Wertung"), QString());
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wertung"));

    // A second table and grid show that a date column gets the German form without a display
    // format being set.
    Table events(db, QStringLiteral("Veranstaltung"));
    events.open();
    CursorModel eventSource(&events);
    DataGrid dates;
    dates.setDataSource(&eventSource, {{"Datum", "Datum"}});
    EXPECT_EQ(dates.displayText(0, "Datum"), QStringLiteral("14.06.2026"));
}

TEST_F(DataGridTest, SelectedRowAndCursorFollowEachOther) {
    // Rows count from 0, so this is the third participant.
    table.moveTo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, {}));
    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(table.recNo(), 1);
    // Reading the table again must not throw the selection back to the first row.
    table.refresh();
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

TEST_F(DataGridTest, RowStylesAndColumnsFillingTheWidth) {
    grid.setRowStyle([this](int row) {
        // Bold depends on the row number and struck out on the data: row 0 is bold, row 1 has
        // Abgesagt set, and row 2 gets neither.
        return DataGrid::RowStyle{row == 0, table.valueAt(row, QStringLiteral("Abgesagt")).toBool()};
    });
    EXPECT_TRUE(grid.rowStyle(0).bold);
    EXPECT_TRUE(grid.rowStyle(1).struckOut);
    EXPECT_FALSE(grid.rowStyle(2).bold || grid.rowStyle(2).struckOut);

    grid.show();
    // One narrow and one wide size: the columns must add up to exactly the viewport's width after
    // each resize, with no gap and no overhang.
    for (const int width : {400, 900}) {
        grid.resize(width, 200);
        int total = 0;
        for (int c = 0; c < grid.model()->columnCount(); ++c) total += grid.columnWidth(c);
        EXPECT_EQ(total, grid.viewport()->width());
    }
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
}

}  // namespace
