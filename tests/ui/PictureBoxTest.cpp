/*
 * Stores a club's emblem through one picture box and reads it back through another, so the picture
 * must come from the database. The second club gets the emblem and the first stays without.
 */
#include "ProgramFolderFixture.h"
#include "data/u_dm.h"
#include "ui/PictureBox.h"

#include <QBuffer>

namespace {

class PictureBoxTest : public ProgramFolderTest {};

TEST_F(PictureBoxTest, ClubEmblemShownStoredAndBlankWithoutOne) {
    Tdm& dm = startDataModule();
    dm.Db.exec("insert into Verein (id, Ort) values (1, 'A'), (2, 'B')");
    Table& clubs = dm.tbl_Verein;
    clubs.refresh();
    QImage emblem(20, 10, QImage::Format_RGB32);
    emblem.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(emblem.save(&buffer, "BMP"));

    PictureBox box;
    box.resize(80, 60);
    box.setPicture(Picture{emblem, bmp});
    ASSERT_TRUE(clubs.locate({"id"}, {2}));
    // SaveImage writes into the row being edited, so it stands between edit and post.
    clubs.edit();
    box.SaveImage(dm, clubs, "Logo");
    clubs.post();

    PictureBox shown;
    shown.resize(80, 60);
    EXPECT_TRUE(shown.ShowImage(dm, clubs, "Logo"));
    EXPECT_EQ(shown.picture().image.size(), QSize(20, 10));
    // The factor is the smaller of 80/20 = 4 and 60/10 = 6, so 20 by 10 becomes 80 by 40.
    EXPECT_EQ(shown.pixmap().size(), QSize(80, 40));  // scaled into the box, proportions kept

    ASSERT_TRUE(clubs.locate({"id"}, {1}));
    EXPECT_FALSE(shown.ShowImage(dm, clubs, "Logo"));
    // Without an emblem the old picture gives way to a white one of the box's size; the pixel
    // checked is its centre.
    EXPECT_EQ(shown.picture().image.size(), QSize(80, 60));
    EXPECT_EQ(shown.picture().image.pixel(40, 30), QColor(Qt::white).rgb());
}

}  // namespace
