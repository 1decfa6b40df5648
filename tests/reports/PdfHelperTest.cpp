/*
 * Tests the helper that binds picture files into one PDF, a page for each. The helper keeps the
 * open document between calls, so the order is start with the first picture, add the others, then
 * close; adding without an open document returns false. The finished file is checked from outside
 * with pdfinfo and pdfimages, which must be available where the tests run.
 */
#include "ReportTestSupport.h"
#include "reports/Pdf_Helper.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

class PdfHelperTest : public ::testing::Test {
  protected:
    // Writes a plain picture in one colour. The ending of the name decides the file format, which
    // lets a test mix PNG, BMP and JPEG.
    QString picture(const char* name, int width, int height, const QColor& colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(image.save(file));
        return file;
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

TEST_F(PdfHelperTest, OnePagePerPictureAtItsPixelSizeInPoints) {
    const QString pdf = path("Bilder.pdf");
    ASSERT_TRUE(funcPdfStart(picture("a.png", 1012, 676, Qt::darkGreen), pdf));
    EXPECT_TRUE(funcPdfAddPage(picture("b.bmp", 300, 500, Qt::red)));
    EXPECT_FALSE(funcPdfAddPage(path("fehlt.png")));  // no page for a picture that cannot be read
    EXPECT_TRUE(funcPdfAddPage(picture("c.jpg", 640, 480, Qt::blue)));
    procPdfClose();
    // Closing again with no document open must do nothing.
    procPdfClose();

    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("3"), pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           3"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  1012 x 676 pts")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  300 x 500 pts")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page    3 size:  640 x 480 pts")));
    // Every page holds its picture as a JPEG, filling the page.
    const QStringList images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    // The first two lines of the tool's table are headings and were dropped, so one line is left
    // for each picture.
    ASSERT_EQ(images.size(), 3);
    // Width and height as the tool sets them in columns; the blanks between them are part of the
    // match.
    const char* sizes[] = {"1012   676", "300   500", "640   480"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(images[i].contains(QLatin1String("jpeg"))) << images[i].toStdString();
        EXPECT_TRUE(images[i].contains(QLatin1String(sizes[i]))) << images[i].toStdString();
    }

    EXPECT_FALSE(funcPdfAddPage(path("a.png")));  // the document is closed
}

TEST_F(PdfHelperTest, AnUnreadablePictureTouchesNoFileAndAnUnwritableFileThrows) {
    EXPECT_FALSE(funcPdfStart(path("fehlt.png"), path("nie.pdf")));
    EXPECT_FALSE(QFileInfo::exists(path("nie.pdf")));
    EXPECT_THROW(funcPdfStart(picture("a.png", 10, 10, Qt::gray), path("kein/Ordner.pdf")),
                 std::runtime_error);
    // This picture exists and can be read, so false here means that the failed start left no
    // document open.
    EXPECT_FALSE(funcPdfAddPage(path("a.png")));
}

}  // namespace
