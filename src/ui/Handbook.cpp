/*
 * Maps the object name of a window to a page and anchor of the guide, turns that into a local file
 * URL and shows it. A request runs from open() through url() and section(), and the page folder is
 * looked up anew for each URL, so an override set later still takes effect. The desktop is asked
 * first; the program's own viewer is built only when that call reports failure. The override is
 * shared by the whole process.
 */
#include "Handbook.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kStartPage = QStringLiteral("index.html");

// The string is built on the first call, so it is ready however early a caller comes. Empty means
// no override, so setting an empty folder brings back the default.
QString& folderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

QString Handbook::folder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Handbuch"));
}

void Handbook::setFolder(const QString& folder) {
    folderOverride() = folder;
}

// The first value is compared exactly, including case, with a window's objectName, so renaming a
// window without changing its entry sends its help to the start page. Several windows may share
// one section.
const QList<std::pair<QString, QString>>& Handbook::sections() {
    static const QList<std::pair<QString, QString>> map = {
        {QStringLiteral("frm_Main"), QStringLiteral("index.html#hauptfenster")},
        {QStringLiteral("frm_Veranstaltung"), QStringLiteral("vorbereiten.html#veranstaltung-anlegen")},
        {QStringLiteral("frm_Verein"), QStringLiteral("vorbereiten.html#vereine")},
        {QStringLiteral("frm_VereinSearch"), QStringLiteral("vorbereiten.html#vereine")},
        {QStringLiteral("frm_RichterSearch"), QStringLiteral("vorbereiten.html#preisrichter")},
        {QStringLiteral("frm_Gruppe"), QStringLiteral("vorbereiten.html#gruppen")},
        {QStringLiteral("frm_Person"), QStringLiteral("vorbereiten.html#teilnehmer")},
        {QStringLiteral("frm_PersonSearch"), QStringLiteral("vorbereiten.html#teilnehmer")},
        {QStringLiteral("frm_Nummern"), QStringLiteral("vorbereiten.html#startnummern")},
        {QStringLiteral("frm_WertungGruppe"), QStringLiteral("wettkampftag.html#wertungen-eingeben")},
        {QStringLiteral("frm_WertungEdit"), QStringLiteral("wettkampftag.html#wertungen-eingeben")},
        {QStringLiteral("frm_RitternGruppe"), QStringLiteral("wettkampftag.html#rittern")},
        {QStringLiteral("frm_RitternEdit"), QStringLiteral("wettkampftag.html#rittern")},
        {QStringLiteral("frm_TurnierDisplaySettings"), QStringLiteral("wettkampftag.html#anzeigetafel")},
        {QStringLiteral("frm_LiveResults"), QStringLiteral("wettkampftag.html#live-ergebnisse")},
        {QStringLiteral("frm_RichterListendruck"), QStringLiteral("wettkampftag.html#wettkampftag")},
        {QStringLiteral("frm_Diagramm"), QStringLiteral("nach-dem-tag.html#listen")},
        {QStringLiteral("frm_SD_BelegEMail"), QStringLiteral("nach-dem-tag.html#mailen")},
        {QStringLiteral("frm_MailSenden"), QStringLiteral("nach-dem-tag.html#mailen")},
        {QStringLiteral("frm_MailsSent"), QStringLiteral("nach-dem-tag.html#mailen")},
    };
    return map;
}

QString Handbook::section(const QString& windowName) {
    for (const auto& [name, section] : sections())
        if (name == windowName)
            return section;
    return kStartPage;
}

// File and anchor are split before the URL is built, because fromLocalFile would take the '#' as
// part of the file name. For "frm_Gruppe" the target is "vorbereiten.html#gruppen": hash is 16,
// the path ends in "vorbereiten.html" and the fragment is "gruppen". Without a '#', hash is -1 and
// left(-1) keeps the whole string.
QUrl Handbook::url(const QString& windowName) {
    const QString target = section(windowName);
    const qsizetype hash = target.indexOf('#');
    QUrl url = QUrl::fromLocalFile(QDir(folder()).absoluteFilePath(target.left(hash)));
    if (hash >= 0)
        url.setFragment(target.mid(hash + 1));
    return url;
}

void Handbook::open(QWidget* window) {
    // A null window gives an empty name, which leads to the start page.
    const QUrl page = url(window ? window->objectName() : QString());
    if (!QDesktopServices::openUrl(page))
        showInProgram(page, window);
}

void Handbook::addKey(QWidget* window) {
    // The shortcut is a child of the window, so the captured pointer cannot outlive it. The object
    // name is read when the key is pressed, so it may be set after this call.
    QObject::connect(new QShortcut(QKeySequence::HelpContents, window), &QShortcut::activated, window,
                     [window] { open(window); });
}

QWidget* Handbook::showInProgram(const QUrl& url, QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("frm_Handbuch"));
    // The dialog is shown without blocking and deletes itself on closing, so a caller must not use
    // the returned pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Handbuch"));
    dialog->resize(800, 700);
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("txt_Handbuch"));
    browser->setOpenLinks(true);
    browser->setSource(url);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    dialog->show();
    return dialog;
}
