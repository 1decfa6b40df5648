/*
 * Checks IniFile byte for byte: a file is written raw into a temporary directory, changed through
 * IniFile, then read back raw and compared with the expected content. Reading through IniFile
 * alone would hide damage to comments, spacing, encoding or line ends, so the raw comparison
 * carries most of the checks. Where a test needs to know that a value reached the disk, it reads
 * it through a fresh IniFile on the same path.
 */
#include "platform/desktop/IniFile.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Opens without QIODevice::Text, so CRLF is not translated and line ends can be compared exactly.
// A file that cannot be opened comes back as empty bytes.
QByteArray read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// WriteOnly truncates what was there. The QFile destructor closes and flushes, so the content is
// on disk before the caller builds an IniFile.
void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}
}  // namespace

TEST(IniFile, WritingOneKeyChangesOnlyItsValue) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kw.ini"));
    // Written by another program: CRLF, comments, Latin-1 umlauts, a Windows path with backslashes.
    const QByteArray before =
        "; Einstellungen f\xFCr die B\xFChne\r\n"
        "[Datenbank]\r\n"
        "Pfad = C:\\Kranzlwett\\Daten\\\r\n"
        "\r\n"
        "[Style]\r\n"
        "Last=Amakrits\r\n"
        "[Gr\xF6\xDF"
        "e]\r\n"
        "Breite=12\r\n";
    write(path, before);

    IniFile ini(path);
    // Section and key match regardless of case, the blanks around "=" are not part of the value,
    // and the trailing backslash is neither an escape nor a line continuation.
    EXPECT_EQ(ini.readString(QStringLiteral("datenbank"), QStringLiteral("PFAD"), QString()),
              QStringLiteral("C:\\Kranzlwett\\Daten\\"));
    // The section name is stored as the single bytes F6 and DF, so it is found only if the file is
    // decoded as Latin-1 before comparing.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Größe"), QStringLiteral("Breite"), 0), 12);
    EXPECT_EQ(ini.readString(QStringLiteral("Style"), QStringLiteral("Fehlt"), QStringLiteral("Vorgabe")),
              QStringLiteral("Vorgabe"));

    ini.writeString(QStringLiteral("Style"), QStringLiteral("Last"), QStringLiteral("Wedgewood Light"));
    QByteArray expected = before;
    expected.replace("Last=Amakrits", "Last=Wedgewood Light");
    EXPECT_EQ(read(path), expected);

    // The key is passed in lower case, yet the file must keep its own spelling "Pfad" and the
    // blanks around "=".
    ini.writeString(QStringLiteral("Datenbank"), QStringLiteral("pfad"), QStringLiteral("D:\\Neu"));
    expected.replace("Pfad = C:\\Kranzlwett\\Daten\\", "Pfad = D:\\Neu");
    EXPECT_EQ(read(path), expected);

    // A new key goes to the end of its section; a new section to the end of the file.
    ini.writeInteger(QStringLiteral("Style"), QStringLiteral("Zahl"), 3);
    ini.writeString(QStringLiteral("Monitor"), QStringLiteral("DisplayIndex"), QStringLiteral("1"));
    expected.replace("Last=Wedgewood Light\r\n", "Last=Wedgewood Light\r\nZahl=3\r\n");
    expected += "\r\n[Monitor]\r\nDisplayIndex=1\r\n";
    EXPECT_EQ(read(path), expected);
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Monitor"), QStringLiteral("DisplayIndex"), {}),
              QStringLiteral("1"));
}

TEST(IniFile, NewFileIsCreatedOnFirstWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("neu.ini"));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Style"), QStringLiteral("Last"), QStringLiteral("x")),
              QStringLiteral("x"));
    // With no existing file to follow, the result is UTF-8 without BOM and with LF ends, and no
    // blank line precedes the first section.
    ini.writeString(QStringLiteral("Style"), QStringLiteral("Last"), QStringLiteral("Grün"));
    EXPECT_EQ(read(path), QByteArray("[Style]\nLast=Gr\xC3\xBCn\n"));
}

TEST(IniFile, ErasingASectionTakesItsLinesAndLeavesTheRest) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kw.ini"));
    write(path,
          "; oben\r\n[Style]\r\nLast=Amakrits\r\n\r\n[DBText1]\r\nLeft=10\r\n; verschoben\r\nTop=20\r\n\r\n"
          "[Monitor]\r\nDisplayIndex=1\r\n[dbtext1]\r\nFontSize=30\r\n");
    IniFile ini(path);
    // Both [DBText1] and the later [dbtext1] must go, along with the comment and blank line inside
    // the first. FontSize stood only in the second, so hasKey would still find it if just the
    // first match were erased.
    ini.eraseSection(QStringLiteral("DBText1"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("DBText1"), QStringLiteral("FontSize")));
    EXPECT_EQ(read(path), "; oben\r\n[Style]\r\nLast=Amakrits\r\n\r\n[Monitor]\r\nDisplayIndex=1\r\n");
    // A section that is not there leaves the file alone.
    QFile::remove(path);
    // With the file deleted beforehand, any needless save would show up by creating it again.
    ini.eraseSection(QStringLiteral("Fehlt"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(IniFile, KeepsEachFilesEncodingAndLineEnds) {
    // Low byte first after the BOM: € (U+20AC) becomes AC 20. Surrogate halves are separate QChars
    // and pass through in order.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text) bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
        return bytes;
    };
    // The explicit length 4 is needed because the BOM contains zero bytes, which would end a plain
    // C string. The little-endian BOM also begins with the UTF-16 one, FF FE. toUcs4 joins
    // surrogates, so 🎻 (U+1F3BB) becomes BB F3 01 00, or reversed for big-endian.
    const auto utf32 = [](const QString& text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\0\0\xFE\xFF", 4) : QByteArray("\xFF\xFE\0\0", 4);
        for (const char32_t c : text.toUcs4()) {
            const char b[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF), char(c >> 24)};
            for (int i = 0; i < 4; ++i) bytes += b[bigEndian ? 3 - i : i];
        }
        return bytes;
    };
    // Literals are split after \xDF because a hex escape would swallow the following "e". In the
    // second case € has no Latin-1 byte, so the whole file changes encoding: the untouched
    // comment's FC becomes C3 BC. In the last two, the added line end goes before the new text,
    // and the file still ends without one.
    const struct {
        const char* what;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"8-bit stays 8-bit",
         "[Gr\xF6\xDF"
         "e]\r\nA=1\r\n",
         "Größe", "A", QStringLiteral("Bühne"),
         "[Gr\xF6\xDF"
         "e]\r\nA=B\xFChne\r\n"},
        {"8-bit that cannot hold the value becomes UTF-8", "; f\xFCr\r\n[Databases]\r\nKranzlwett=alt\r\n",
         "Databases", "Kranzlwett", QStringLiteral("/opt/Plattler €/Daten/Kranzlwett.add;D"),
         "; f\xC3\xBCr\r\n[Databases]\r\nKranzlwett=/opt/Plattler \xE2\x82\xAC/Daten/Kranzlwett.add;D\r\n"},
        {"UTF-16 with BOM", utf16(QStringLiteral("[Style]\r\nLast=Grün\r\n")), "Style", "Last",
         QStringLiteral("Amakrits €"), utf16(QStringLiteral("[Style]\r\nLast=Amakrits €\r\n"))},
        {"UTF-32 little-endian with BOM", utf32(QStringLiteral("[Style]\r\nLast=Grün\r\n"), false), "Style",
         "Last", QStringLiteral("Amakrits 🎻"),
         utf32(QStringLiteral("[Style]\r\nLast=Amakrits 🎻\r\n"), false)},
        {"UTF-32 big-endian with BOM", utf32(QStringLiteral("[Style]\nLast=Grün\n"), true), "Style", "Last",
         QStringLiteral("Blau"), utf32(QStringLiteral("[Style]\nLast=Blau\n"), true)},
        {"mixed line ends stay mixed", "[A]\r\nx=1\ny=2\r\n[B]\nz=3\n", "A", "y", QStringLiteral("20"),
         "[A]\r\nx=1\ny=20\r\n[B]\nz=3\n"},
        {"last line without line end", "[A]\r\nx=1", "A", "y", QStringLiteral("2"), "[A]\r\nx=1\r\ny=2"},
        {"new section after a last line without end", "[A]\nx=1", "B", "y", QStringLiteral("2"),
         "[A]\nx=1\n\n[B]\ny=2"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ads.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(path, c.before);
        // Separate temporaries write and read, so the value checked below comes from the file and
        // not from an object's memory.
        IniFile(path).writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), c.value);
        EXPECT_EQ(read(path), c.after);
        EXPECT_EQ(IniFile(path).readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), {}),
                  c.value);
    }
}

TEST(IniFile, LongLineDoesNotHideTheKeysAfterIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kw.ini"));
    // The 2 MiB value would trip a reader with a capped line length; the lookup would then return
    // the empty default.
    write(path, "[A]\nlang=" + QByteArray(2 * 1024 * 1024, 'x') + "\n[Datenbank]\nPfad=D:\\Daten\n");
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Datenbank"), QStringLiteral("Pfad"), {}),
              QStringLiteral("D:\\Daten"));
}
