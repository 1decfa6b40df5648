/*
 * Checks the handbook against the program from three sides. The page tests read the HTML with
 * regular expressions and follow links, window sections and pictures to their targets. The caption
 * tests collect the string literals of the program's sources and demand that each quoted text on a
 * page is among them, so renaming a button breaks the test until the page is changed too. The key
 * tests press F1 or the button and catch the URL before it reaches a real browser.
 */
#include "ProgramFolderFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "scoreboard/u_TurnierDisplaySettings.h"
#include "shots/HandbookShots.h"
#include "ui/Dialogs.h"
#include "ui/Handbook.h"
#include "ui/u_BaseForm.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

const QDir kSources(QStringLiteral(KW_SOURCE_DIR "/handbook"));

// A file that cannot be opened gives an empty string, so the searches below find nothing in it
// instead of failing. The tests guard against that with minimum counts and checks for empty
// results.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList pages() {
    return kSources.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// Returns the first capture group of each match, so a pattern passed in has to put the wanted part
// into its first pair of parentheses.
QStringList matches(const QString& text, const QString& pattern) {
    QStringList found;
    for (const QRegularExpressionMatch& m : QRegularExpression(pattern).globalMatch(text))
        found << m.captured(1);
    return found;
}

// The ids a page can be opened at.
QStringList anchors(const QString& page) {
    return matches(readText(kSources.filePath(page)), QStringLiteral(R"re(\bid="([^"]+)\")re"));
}

// Whether "page.html#anchor" (or a page alone) names a page of the handbook and an anchor on it.
bool targetExists(const QString& target) {
    // "index.html" without "#" gives an empty anchor, which is accepted as soon as the page
    // exists.
    const QString page = target.section('#', 0, 0);
    const QString anchor = target.section('#', 1);
    return kSources.exists(page) && (anchor.isEmpty() || anchors(page).contains(anchor));
}

// Records what the program asks the desktop to open, fragment included.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    // The handler is registered for the whole process and Qt calls the slot by its name "open", so
    // renaming the slot breaks the recording without a compile error. The destructor takes the
    // handler out again, or later file URLs would go to a dead object.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

QString sectionOf(const QUrl& url) {
    return url.fileName() + (url.hasFragment() ? '#' + url.fragment() : QString());
}

// --- the pages ---

TEST(Handbook, EveryPageRendersWithItsHeadingAndEveryLinkLeadsSomewhere) {
    // With a wrong source folder the loop would run zero times and the test would pass without
    // checking a page.
    ASSERT_GE(pages().size(), 5);
    for (const QString& page : pages()) {
        SCOPED_TRACE(page.toStdString());
        QTextBrowser browser;
        // Lets the browser resolve relative names on the page, such as "bilder/...", against the
        // handbook folder.
        browser.setSearchPaths({kSources.path()});
        browser.setSource(QUrl::fromLocalFile(kSources.filePath(page)));
        const QString heading =
            matches(readText(kSources.filePath(page)), QStringLiteral("<h1[^>]*>([^<]+)</h1>")).value(0);
        // An empty heading must stop the test, because contains() is true for an empty string. It
        // is empty when the page has no h1 or when the h1 holds further tags.
        ASSERT_FALSE(heading.isEmpty());
        EXPECT_TRUE(browser.toPlainText().contains(heading));
        for (const QString& link :
             matches(readText(kSources.filePath(page)), QStringLiteral(R"re(href="([^"]+\.html[^"]*)\")re")))
            EXPECT_TRUE(targetExists(link)) << link.toStdString();
    }
}

TEST(Handbook, EveryWindowsSectionExistsAndNamesARealWindow) {
    // The window names the program gives its windows.
    QStringList windows;
    QDirIterator it(QStringLiteral(KW_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) windows << matches(readText(it.next()), QStringLiteral(R"re("(frm_\w+)\")re"));
    // The table is checked in one direction: an entry for a window that no longer exists fails,
    // while a window without an entry does not. Such a window falls back to index.html, as the
    // last line of this test shows.
    for (const auto& [window, section] : Handbook::sections()) {
        EXPECT_TRUE(windows.contains(window)) << window.toStdString();
        EXPECT_TRUE(targetExists(section)) << window.toStdString() << " -> " << section.toStdString();
    }
    EXPECT_EQ(Handbook::section(QStringLiteral("frm_Veranstaltung")),
              QStringLiteral("vorbereiten.html#veranstaltung-anlegen"));
    EXPECT_EQ(Handbook::section(QStringLiteral("frm_WertungGruppe")),
              QStringLiteral("wettkampftag.html#wertungen-eingeben"));
    EXPECT_EQ(Handbook::section(QStringLiteral("frm_SomethingNew")), QStringLiteral("index.html"));
}

TEST(Handbook, PagesShowOnlyPicturesThatTheScriptTakesAndTheyAreThere) {
    // The pictures are looked up in the staged program folder, not among the sources, so they have
    // to be taken before this test runs.
    const QDir staged(QStringLiteral(KW_STAGE_DIR));
    for (const QString& page : pages()) {
        for (const QString& picture :
             matches(readText(kSources.filePath(page)), QStringLiteral(R"re(<img src="([^"]+)\")re"))) {
            SCOPED_TRACE((page + ": " + picture).toStdString());
            // Has to hold before mid(7) cuts off the 7 characters of "bilder/":
            // "bilder/rittern.png" becomes "rittern.png", the form used in the list of pictures.
            ASSERT_TRUE(picture.startsWith(QStringLiteral("bilder/")));
            EXPECT_TRUE(handbookPictures().contains(picture.mid(7)));
            // QFileInfo gives size 0 for a missing file, so this one comparison covers both absent
            // and nearly empty pictures.
            EXPECT_TRUE(QFileInfo(staged.filePath(QStringLiteral("Handbuch/") + picture)).size() > 1000);
        }
    }
}

// --- the captions the pages quote ---

// Every string literal of the program's sources, adjacent literals joined, escapes and
// accelerator marks taken out, blanks folded.
QStringList programTexts() {
    // The sources are scanned once per process. programShows() asks for this list for nearly every
    // quote, and reading the whole tree each time would be slow.
    static QStringList texts;
    if (!texts.isEmpty())
        return texts;
    // Finds a whole run of literals separated by nothing but white space. A repeated capture group
    // keeps just its last match, so the run is taken as a whole and split again with `piece`:
    // "Wertungen " "erfassen" becomes the single text "Wertungen erfassen".
    const QRegularExpression literals(
        QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)"(?:\s*"((?:[^"\\\n]|\\.)*)")*)re"));
    const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QDirIterator it(QStringLiteral(KW_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = readText(it.next());
        for (const QRegularExpressionMatch& m : literals.globalMatch(source)) {
            QString text;
            for (const QRegularExpressionMatch& p : piece.globalMatch(m.captured(0))) text += p.captured(1);
            // The text comes from source code, where a line break is still a backslash followed by
            // an n. These become blanks first, so that simplified() can fold them with their
            // neighbours.
            text.replace(QStringLiteral("\\n"), QStringLiteral(" "))
                .replace(QStringLiteral("\\r"), QStringLiteral(" "))
                .replace(QStringLiteral("\\\""), QStringLiteral("\""))
                .remove('&');
            texts << text.simplified();
        }
    }
    return texts;
}

// Qt's own buttons, in German.
const QStringList kStandardButtons = {QStringLiteral("Ja"), QStringLiteral("Nein")};

// A quote matches a text of the program that begins with it (a key hint or more sentences may
// follow); "…" in the quote stands for what the program fills in, as "%1" does in the program's
// text.
bool programShows(const QString& quote) {
    if (kStandardButtons.contains(quote))
        return true;
    QStringList parts = quote.split(QStringLiteral("…"));
    // The parts are escaped before they are joined, otherwise the ".*" put in for "…" would be
    // escaped as well and a "?" or "(" in a caption would act as regex syntax.
    for (QString& part : parts) part = QRegularExpression::escape(part.trimmed());
    const QString pattern = parts.join(QStringLiteral(".*"));
    // After the quote the text must end or go on with a blank or punctuation. So "Wertungen erf"
    // does not match "Wertungen erfassen", because an "a" follows.
    const QRegularExpression quoted(QStringLiteral(R"re(^%1(?:$|[\s.;:,!?]))re").arg(pattern));
    for (const QString& text : programTexts()) {
        if (quoted.match(text).hasMatch())
            return true;
        // A text made only of what is filled in says nothing of its own.
        if (text.contains('%') && text.front().isLetter()) {
            QString filled = QRegularExpression::escape(text);
            // The reverse case, where the quote shows a value already filled in. escape() has
            // turned "%1" into "\%1", which is why the pattern looks for the backslash too.
            // "Rittern um Platz %1" then accepts "Rittern um Platz 2", but not the text without a
            // number, as ".+" needs at least one character.
            filled.replace(QRegularExpression(QStringLiteral(R"re(\\%\d)re")), QStringLiteral(".+"));
            if (QRegularExpression(QStringLiteral("^%1$").arg(filled)).match(quote).hasMatch())
                return true;
        }
    }
    return false;
}

TEST(Handbook, EveryQuotedCaptionIsOneTheProgramShows) {
    int quotes = 0;
    for (const QString& page : pages()) {
        for (const QString& quote : matches(readText(kSources.filePath(page)), QStringLiteral("„([^“]+)“"))) {
            ++quotes;
            EXPECT_TRUE(programShows(quote.simplified()))
                << page.toStdString() << ": „" << quote.toStdString() << "“";
        }
    }
    // If the pages changed to other quotation marks, no quote would be found and the loop would
    // prove nothing; this minimum catches that.
    EXPECT_GT(quotes, 50);
}

TEST(Handbook, TheCaptionCheckRefusesWhatTheProgramDoesNotSay) {
    EXPECT_TRUE(programShows(QStringLiteral("Wertungen erfassen")));
    EXPECT_TRUE(programShows(QStringLiteral("Rittern um Platz 2")));
    EXPECT_TRUE(programShows(QStringLiteral("Vorläufiges Ergebnis – …")));
    EXPECT_FALSE(programShows(QStringLiteral("Wertungen importieren")));
    // A caption cut off in the middle of a word has to be refused, or a page could keep quoting a
    // shortened label.
    EXPECT_FALSE(programShows(QStringLiteral("Wertungen erf")));
}

// --- F1 and the "?" button ---

class HandbookKeys : public ProgramFolderTest {
  protected:
    // The folder and the dialog script are static state shared by all tests of the process, so the
    // destructor resets both. The pages are read from the sources here, so these tests need no
    // staged handbook.
    HandbookKeys() {
        QStandardPaths::setTestModeEnabled(true);
        Handbook::setFolder(kSources.path());
        Dialogs::startScript();
    }
    ~HandbookKeys() override {
        Dialogs::stopScript();
        Handbook::setFolder({});
    }
};

TEST_F(HandbookKeys, F1OpensTheWindowsSectionInTheBrowser) {
    UrlRecorder desktop;
    Tfrm_BaseForm window;
    // The section is looked up by object name, so a plain base form can stand in for the real
    // window. The name has to be set before the key is pressed.
    window.setObjectName(QStringLiteral("frm_RitternGruppe"));
    window.show();
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(sectionOf(desktop.opened[0]), QStringLiteral("wettkampftag.html#rittern"));
    // toLocalFile() leaves out the fragment, so this compares the path alone; the anchor is
    // checked one line above.
    EXPECT_EQ(desktop.opened[0].toLocalFile(), kSources.filePath(QStringLiteral("wettkampftag.html")));
}

TEST_F(HandbookKeys, TheMainWindowsButtonAndF1OpenItsSection) {
    UrlRecorder desktop;
    startDataModule();
    Tfrm_Main frm(dm());
    frm.show();
    auto* button = frm.findChild<QToolButton*>(QStringLiteral("sbtn_Handbook"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("?"));
    button->click();
    QTest::keyClick(&frm, Qt::Key_F1);
    // One URL from the click and one from F1. The count is asserted first because the next lines
    // index the list.
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(sectionOf(desktop.opened[0]), QStringLiteral("index.html#hauptfenster"));
    EXPECT_EQ(desktop.opened[1], desktop.opened[0]);
    frm.hide();
}

TEST_F(HandbookKeys, TheScoreboardSettingsWindowHasF1Too) {
    UrlRecorder desktop;
    startDataModule();
    Tfrm_TurnierDisplaySettings settings(dm());
    settings.show();
    settings.activateWindow();
    // Qt's shortcuts act in the active window, so the key is sent after activation. If that does
    // not come in time, the test ends here instead of reporting a missing URL.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    QTest::keyClick(&settings, Qt::Key_F1);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(sectionOf(desktop.opened[0]), QStringLiteral("wettkampftag.html#anzeigetafel"));
    settings.hide();
}

TEST_F(HandbookKeys, WithoutABrowserAWindowOfTheProgramShowsTheSection) {
    const QUrl url = Handbook::url(QStringLiteral("frm_Nummern"));
    QPointer<QWidget> window = Handbook::showInProgram(url, nullptr);
    ASSERT_TRUE(window);
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source(), url);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Nummern auslosen")));
    window->close();
    // deleteLater() takes effect in an event loop, and none is running here, so the pending
    // deletions are delivered by hand. The QPointer then turns null, which shows that closing the
    // window also frees it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

}  // namespace

#include "HandbookTest.moc"
