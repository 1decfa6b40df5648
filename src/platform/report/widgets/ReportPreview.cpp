/*
 * Shows a prepared report in a modal window and lets the user page, zoom, search, print, save and
 * export it. The engine owns the prepared pages; the window reads them anew for each action, so a
 * saved report loaded in between is what gets printed or exported. Clicks on the toolbars arrive
 * in small handlers that either steer the page view or write the pages out through a painter or
 * exporter. Zoom changes made in the window pass through one method that keeps view and zoom box
 * in step. A failure reported as ReportError ends in a message, and the window stays open.
 */
#include "ReportPreview.h"

#include "PageView.h"
#include "ReportPrompts.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportModel.h"
#include "platform/report/TableExport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Each outline item carries its target under these two roles: the page index, counted from 0, and
// the position on that page. addOutline writes them and the click handler reads them, so both must
// agree on the type stored.
constexpr int kPageRole = Qt::UserRole;
constexpr int kTopRole = Qt::UserRole + 1;
const QString kPreparedFilter = QStringLiteral("Gespeicherter Bericht (*.kwbericht)");

}  // namespace

// The order matters here: handlers may mention m_view before it exists because they run only on a
// user's action, but fitToScreen measures the filled outline, the toolbars and the view, so it has
// to come after all of them.
ReportPreview::ReportPreview(ReportEngine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Vorschau – %1").arg(baseName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);

    // Two rows, so that every button stays visible in a window as narrow as a small screen.
    QToolBar* file = addToolBar();
    file->addAction(QStringLiteral("Drucken..."), this, &ReportPreview::print)
        ->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("Seite einrichten..."), this, &ReportPreview::pageSetup);
    file->addSeparator();
    file->addAction(QStringLiteral("Öffnen..."), this, &ReportPreview::openPrepared)
        ->setShortcut(QKeySequence::Open);
    file->addAction(QStringLiteral("Speichern..."), this, &ReportPreview::savePrepared)
        ->setShortcut(QKeySequence::Save);
    // The menu belongs to the dialog because QAction::setMenu takes no ownership.
    auto* exports = new QMenu(this);
    exports->addAction(QStringLiteral("PDF-Datei..."), this, &ReportPreview::exportPdf);
    exports->addAction(QStringLiteral("Excel-Arbeitsmappe (XLSX)..."), this, &ReportPreview::exportTable);
    exports->addAction(QStringLiteral("OpenDocument-Tabelle (ODS)..."), this,
                       &ReportPreview::exportSpreadsheet);
    exports->addAction(QStringLiteral("OpenDocument-Text (ODT)..."), this,
                       &ReportPreview::exportTextDocument);
    exports->addAction(QStringLiteral("RTF-Dokument..."), this, &ReportPreview::exportRtf);
    exports->addAction(QStringLiteral("Bild (JPEG, PNG)..."), this, &ReportPreview::exportImage);
    QAction* exportAction = file->addAction(QStringLiteral("Exportieren"));
    exportAction->setMenu(exports);
    // The export action does nothing by itself, so its button opens the menu on a plain click. The
    // cast is checked because widgetForAction promises only a QWidget.
    if (auto* button = qobject_cast<QToolButton*>(file->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    QAction* quick = file->addAction(QStringLiteral("PDF"), this, &ReportPreview::quickPdf);
    quick->setToolTip(QStringLiteral("Als PDF-Datei im Programmordner speichern und öffnen"));
    file->addSeparator();
    // Stays disabled until setTemplateEditor supplies a function to call; the handler below calls
    // it without testing it.
    m_edit = file->addAction(QStringLiteral("Bearbeiten"));
    m_edit->setEnabled(false);
    m_edit->setToolTip(QStringLiteral("Die Vorlage im Berichtsdesigner bearbeiten"));
    connect(m_edit, &QAction::triggered, this, [this] {
        // The designer opens once the preview is closed, on the template it showed.
        accept();
        // The callback holds copies of the editor function and the file name and hangs on the
        // application object, not on the preview. It therefore still runs when the preview has
        // been destroyed before the event loop gets to it.
        QTimer::singleShot(0, qApp,
                           [editor = m_templateEditor, file = m_engine.fileName()] { editor(file); });
    });
    file->addSeparator();
    file->addAction(QStringLiteral("Schließen"), this, &QDialog::accept);

    QToolBar* view = addToolBar();
    // The page buttons show their icons only; the others have none and show their text.
    view->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* outlineToggle = view->addAction(QStringLiteral("Gliederung"));
    outlineToggle->setCheckable(true);
    view->addSeparator();
    m_zoom = new QComboBox(this);
    m_zoom->setEditable(true);
    // Without this, Return would add each typed percentage to the list as a new entry.
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    // Typing "25" means 25 %, not the "250 %" a completer would make of it.
    m_zoom->setCompleter(nullptr);
    // The text is for the user, the item data is the factor used for the zoom: "75 %" carries
    // 0.75.
    for (int percent : {25, 50, 75, 100, 150, 200, 250, 300, 400})
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    // Negative values cannot be real zooms, so they mark the two entries whose factor depends on
    // the window size. The handler of the activated signal below turns -1 and -2 into the current
    // fitting zoom.
    m_zoom->addItem(QStringLiteral("Seitenbreite"), -1.0);
    m_zoom->addItem(QStringLiteral("Ganze Seite"), -2.0);
    // The step is a factor, not a fixed number of percent: 100 % goes to 80 % and then 64 %. The
    // plus button multiplies by the same 1.25, so one step each way cancels out.
    view->addAction(QStringLiteral("–"), this, [this] { setZoom(m_view->zoom() / 1.25); })
        ->setShortcut(QKeySequence::ZoomOut);
    view->addWidget(m_zoom);
    view->addAction(QStringLiteral("+"), this, [this] { setZoom(m_view->zoom() * 1.25); })
        ->setShortcut(QKeySequence::ZoomIn);
    view->addSeparator();

    QStyle* s = style();
    // Counted at the time of the click, because openPrepared can replace the report by one with
    // another number of pages.
    const auto pages = [this] { return int(m_engine.prepared().pages.size()); };
    view->addAction(s->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("Erste Seite"), this,
                    [this] { m_view->showPage(0); });
    view->addAction(s->standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("Vorige Seite"), this,
                    [this] { m_view->showPage(m_view->currentPage() - 1); })
        ->setShortcut(Qt::Key_PageUp);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    view->addWidget(m_pageLabel);
    view->addAction(s->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Nächste Seite"), this,
                    [this] { m_view->showPage(m_view->currentPage() + 1); })
        ->setShortcut(Qt::Key_PageDown);
    view->addAction(s->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Letzte Seite"), this,
                    [this, pages] { m_view->showPage(pages() - 1); });
    view->addSeparator();

    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("Suchen"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(150);
    view->addWidget(m_find);
    // Shared by Return in the search field and the find-next action, so both continue from the
    // same last hit. An empty field does nothing, not even show the message.
    const auto find = [this] {
        if (!m_find->text().isEmpty() && !findNext(m_find->text()))
            ReportPrompts::current().information(
                this, QStringLiteral("Der Text „%1“ wurde nicht gefunden.").arg(m_find->text()));
    };
    connect(m_find, &QLineEdit::returnPressed, this, find);
    // A changed text starts over from the first page. The item index is -1 because findNext begins
    // one after it, which makes item 0 the first one examined. Page -1 with an empty rectangle
    // stands for no highlight.
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        m_foundPage = 0;
        m_foundItem = -1;
        m_view->highlight(-1, QRectF());
    });
    view->addAction(QStringLiteral("Weitersuchen"), this, find)->setShortcut(QKeySequence::FindNext);
    // This action has no button. Adding it to the dialog is what makes its shortcut work; it moves
    // the focus to the search field.
    auto* findShortcut = new QAction(this);
    findShortcut->setShortcut(QKeySequence::Find);
    connect(findShortcut, &QAction::triggered, m_find, qOverload<>(&QWidget::setFocus));
    addAction(findShortcut);

    m_outline = new QTreeWidget(this);
    m_outline->setHeaderHidden(true);
    m_outline->setColumnCount(1);
    fillOutline();
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_view->showPage(item->data(0, kPageRole).toInt(), item->data(0, kTopRole).toDouble());
    });

    m_view = new PageView(engine.prepared(), this);
    connect(m_view, &PageView::currentPageChanged, this, &ReportPreview::updatePageLabel);

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(m_outline);
    m_splitter->addWidget(m_view);
    // Only the page view has a stretch factor, so it takes up the width gained when the window
    // grows.
    m_splitter->setStretchFactor(1, 1);
    m_outline->setVisible(engine.outlineVisible());
    outlineToggle->setChecked(engine.outlineVisible());
    connect(outlineToggle, &QAction::toggled, m_outline, &QWidget::setVisible);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolBar* toolBar : m_toolBars) layout->addWidget(toolBar);
    layout->addWidget(m_splitter, 1);

    // The activated signal comes only from a choice by the user, not from the text setZoom writes.
    // That text replaces the entry's name, so after choosing the page width the box shows the
    // resulting percentage.
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        const double value = m_zoom->itemData(index).toDouble();
        setZoom(value == -1.0 ? m_view->fitWidthZoom() : value == -2.0 ? m_view->fitPageZoom() : value);
    });
    // Runs on Return and when the box loses the focus. "75 %" loses its sign and blanks and
    // becomes 0.75. Text that is no number, zero or a negative value sets the present zoom again,
    // which also puts its percentage back into the box.
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double percent = m_zoom->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        setZoom(ok && percent > 0 ? percent / 100.0 : m_view->zoom());
    });
    fitToScreen();
    updatePageLabel(0);
}

ReportPreview::~ReportPreview() {
    // The zoom box loses its focus while the children go, after this object has stopped being a
    // preview; what it finishes then must not reach the preview.
    m_zoom->lineEdit()->disconnect(this);
}

QToolBar* ReportPreview::addToolBar() {
    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBars << toolBar;
    return toolBar;
}

QString ReportPreview::baseName() const {
    return QFileInfo(m_engine.fileName()).completeBaseName();
}

// The outline as wide as its widest entry needs, unless the print action set a width; the page
// at the report's zoom beside it, or at the zoom of the page width when the screen is smaller.
void ReportPreview::fitToScreen() {
    // A width above 0 is taken as it is; otherwise the entries are measured.
    int outlineWidth = m_engine.outlineWidth();
    if (outlineWidth <= 0) {
        int widest = 0;
        const QFontMetrics metrics(m_outline->font());
        // Collapsed entries are measured too, so opening a branch later needs no more room. Top
        // entries start at depth 1 because the tree indents them as well. The lambda is held in a
        // std::function so that it can call itself.
        const std::function<void(QTreeWidgetItem*, int)> measure = [&](QTreeWidgetItem* item, int depth) {
            widest =
                std::max(widest, metrics.horizontalAdvance(item->text(0)) + depth * m_outline->indentation());
            for (int i = 0; i < item->childCount(); ++i) measure(item->child(i), depth + 1);
        };
        for (int i = 0; i < m_outline->topLevelItemCount(); ++i) measure(m_outline->topLevelItem(i), 1);
        // The 16 pixels are spare room beside the frame. A widest text of 100 pixels at depth 2
        // with an indentation of 20 measures 140; with a frame of 1 pixel the outline gets 158.
        // Beyond 360 the width stops growing, and the tooltips give the full titles.
        outlineWidth = std::min(widest + 2 * m_outline->frameWidth() + 16, 360);
    }
    // The dialog is not shown yet, so isVisible would be false for every child. isVisibleTo tells
    // whether the outline will appear together with the dialog.
    const int besideView = m_outline->isVisibleTo(this) ? outlineWidth + m_splitter->handleWidth() : 0;
    int toolBarsWidth = 0, toolBarsHeight = 0;
    for (QToolBar* toolBar : m_toolBars) {
        toolBarsWidth = std::max(toolBarsWidth, toolBar->sizeHint().width());
        toolBarsHeight += toolBar->sizeHint().height();
    }
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Room for the window's frame and title.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    // A few pixels to spare, so that no horizontal scroll bar appears for rounding.
    const double zoom = std::max(0.1, fittingZoom(m_engine.previewZoom(), room.width() - besideView - 8));
    const QSize pages = m_view->sizeFor(zoom);
    // The toolbars can demand more width than the pages, so the wider of the two counts, but the
    // screen's room limits both directions.
    resize(std::min(room.width(), std::max(toolBarsWidth, pages.width() + besideView)),
           std::min(room.height(), pages.height() + toolBarsHeight));
    m_splitter->setSizes({outlineWidth, width() - outlineWidth - m_splitter->handleWidth()});
    setZoom(zoom);
}

void ReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Laid out now: the page width must fit the view as it really is.
    if (!m_shown && m_view->fitWidthZoom() < m_view->zoom())
        setZoom(m_view->fitWidthZoom());
    // Later show events must not touch the zoom, as the user may have chosen another one by then.
    m_shown = true;
}

// Returns the wanted zoom, or the largest one whose pages fit into the width. The view's sizes at
// zoom 0 and 1 give the fixed part and the growth.
double ReportPreview::fittingZoom(double zoom, int width) const {
    // The view's width grows in step with the zoom.
    const int fixed = m_view->sizeFor(0).width();
    const double perZoom = m_view->sizeFor(1).width() - fixed;
    // With 20 pixels fixed and 800 per zoom step, zoom 1.5 needs 1220. If only 1020 are there, the
    // result is 1000 / 800 = 1.25. Without any growth the wanted zoom is returned, which also
    // avoids dividing by zero. A width below the fixed part gives a negative result, which
    // fitToScreen raises to 0.1.
    if (perZoom <= 0 || fixed + perZoom * zoom <= width)
        return zoom;
    return (width - fixed) / perZoom;
}

// The text is taken from the view after the change, so the box shows the zoom the view really has,
// rounded to whole percent.
void ReportPreview::setZoom(double zoom) {
    m_view->setZoom(zoom);
    m_zoom->setEditText(QStringLiteral("%1 %").arg(qRound(m_view->zoom() * 100)));
}

// Pages are counted from 0 inside and from 1 on the label; a report without pages reads 0 of 0.
void ReportPreview::updatePageLabel(int page) {
    const int count = int(m_engine.prepared().pages.size());
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2").arg(count ? page + 1 : 0).arg(count));
}

void ReportPreview::fillOutline() {
    m_outline->clear();
    addOutline(m_engine.prepared().outline, nullptr);
}

// Adds the entries in order, each followed by its children through recursion. A null parent means
// the top level.
void ReportPreview::addOutline(const std::vector<OutlineEntry>& entries, QTreeWidgetItem* parent) {
    for (const OutlineEntry& entry : entries) {
        // The constructor hangs the item into the tree, which then owns it; clear() in fillOutline
        // deletes it.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
        item->setText(0, entry.title);
        item->setToolTip(0, entry.title);
        item->setData(0, kPageRole, entry.page);
        item->setData(0, kTopRole, entry.top);
        addOutline(entry.children, item);
    }
}

// Finds the next text item containing the text, ignoring case, and remembers it as the start for
// the next call. After a hit on page 2, item 5, the search goes on at item 6, runs to the last
// page and then begins again at page 0, item 0. A sole hit is therefore found again each time.
bool ReportPreview::findNext(const QString& text) {
    const auto& pages = m_engine.prepared().pages;
    // Once from the last hit to the end, then once more from the start.
    for (int pass = 0; pass < 2; ++pass) {
        for (int page = m_foundPage; page < int(pages.size()); ++page) {
            const auto& items = pages[page].items;
            for (int i = page == m_foundPage ? m_foundItem + 1 : 0; i < int(items.size()); ++i) {
                // The text must lie within a single item; words spread over two items do not
                // match.
                if (items[i].kind == PagePrimitive::Text &&
                    items[i].text.contains(text, Qt::CaseInsensitive)) {
                    m_foundPage = page;
                    m_foundItem = i;
                    m_view->highlight(page, items[i].rect);
                    return true;
                }
            }
        }
        // Serves both ends of the loop: after the first pass it starts the second at the
        // beginning, after the second it leaves no stale hit behind.
        m_foundPage = 0;
        m_foundItem = -1;
    }
    m_view->highlight(-1, QRectF());
    return false;
}

void ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(baseName());
    printTo(printer);
}

// Returns false for a report without pages, a cancelled dialog or a printer that cannot be
// started, and true once the chosen pages are painted.
bool ReportPreview::printTo(QPrinter& printer) {
    const auto& pages = m_engine.prepared().pages;
    if (pages.empty())
        return false;
    // Puts the origin at the corner of the paper instead of the corner of the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(m_pageSetup ? *m_pageSetup : PagePainter::pageLayout(pages.front().size));
    if (m_engine.showPrintDialog() && !ReportPrompts::current().print(this, printer, int(pages.size())))
        return false;
    // The printer counts pages from 1 and uses 0 for no range. Pages 2 to 4 become the indexes 1
    // to 3; an end of 20 in a report of 10 pages is cut to index 9.
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last =
        printer.toPage() > 0 ? std::min(printer.toPage(), int(pages.size())) - 1 : int(pages.size()) - 1;
    // The range may start at a page of another size than the front page used above, and the layout
    // must be set before the painter begins.
    if (!m_pageSetup)
        printer.setPageLayout(PagePainter::pageLayout(pages[first].size));
    QPainter painter;
    if (!painter.begin(&printer)) {
        ReportPrompts::current().error(this, QStringLiteral("Der Drucker kann nicht angesprochen werden."));
        return false;
    }
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            // A report of portrait and landscape pages turns the paper between them.
            if (!m_pageSetup && pages[i].size != pages[i - 1].size)
                printer.setPageLayout(PagePainter::pageLayout(pages[i].size));
            printer.newPage();
        }
        // A page larger than the paper chosen is made smaller to fit, never cut.
        const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        // An A3 page of 297 x 420 mm on A4 paper gets the factor 0.707. The 1.0 keeps smaller
        // pages at their true size instead of enlarging them.
        const double scale =
            std::min({1.0, paper.width() / pages[i].size.width(), paper.height() / pages[i].size.height()});
        // Page sizes are in millimetres, so the resolution in dots per inch is divided by 25.4.
        PagePainter::paint(painter, pages[i], printer.resolution() / 25.4 * scale);
    }
    painter.end();
    return true;
}

// The printer object only carries the layout into the dialog and back. A confirmed layout is kept
// for this window and then used by printTo for all pages, which no longer turns the paper between
// them. The exports do not look at it.
void ReportPreview::pageSetup() {
    QPrinter printer(QPrinter::HighResolution);
    const auto& pages = m_engine.prepared().pages;
    printer.setPageLayout(
        m_pageSetup ? *m_pageSetup
                    : PagePainter::pageLayout(pages.empty() ? QSizeF(210, 297) : pages.front().size));
    if (ReportPrompts::current().pageSetup(this, printer))
        m_pageSetup = printer.pageLayout();
}

// Returns an empty string when the user cancels. The suffix is added only to a name that has none:
// "liste" becomes "liste.pdf", while "liste.txt" stays as typed.
QString ReportPreview::askFile(const QString& caption, const QString& suffix, const QString& filter) {
    QString file = ReportPrompts::current().saveFileName(this, caption, baseName() + suffix, filter, nullptr);
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += suffix;
    return file;
}

void ReportPreview::openPrepared() {
    const QString file = ReportPrompts::current().openFileName(
        this, QStringLiteral("Gespeicherten Bericht öffnen"), QString(), kPreparedFilter);
    if (file.isEmpty())
        return;
    // Errors are caught here because an exception must not travel through Qt's event loop. After a
    // failure the outline, the search position and the view are left alone.
    try {
        m_engine.loadPrepared(file);
    } catch (const ReportError& e) {
        ReportPrompts::current().error(this, e.text());
        return;
    }
    fillOutline();
    // The old hit is an index into the pages just replaced and means nothing in the new ones.
    m_foundPage = 0;
    m_foundItem = -1;
    m_view->highlight(-1, QRectF());
    setZoom(m_view->zoom());
    m_view->showPage(0);
    updatePageLabel(0);
}

void ReportPreview::savePrepared() {
    const QString file =
        askFile(QStringLiteral("Bericht speichern"), QStringLiteral(".kwbericht"), kPreparedFilter);
    if (file.isEmpty())
        return;
    try {
        m_engine.savePrepared(file);
    } catch (const ReportError& e) {
        ReportPrompts::current().error(this, e.text());
    }
}

void ReportPreview::exportPdf() {
    const QString file = askFile(QStringLiteral("Als PDF exportieren"), QStringLiteral(".pdf"),
                                 QStringLiteral("PDF-Datei (*.pdf)"));
    if (!file.isEmpty())
        writePdf(file);
}

// Asks for no name: the file goes into the program folder under the template's base name. An empty
// result means that writePdf has failed and already told the user.
QString ReportPreview::quickExportPdf() {
    const QString file = QDir(m_engine.programFolder()).filePath(baseName() + QStringLiteral(".pdf"));
    return writePdf(file) ? file : QString();
}

// The message appears only when the file was written but could not be opened; it tells the user
// where to find it.
void ReportPreview::quickPdf() {
    const QString pdf = quickExportPdf();
    if (!pdf.isEmpty() && !DesktopShell::openWithDefaultProgram(pdf))
        ReportPrompts::current().information(
            this,
            QStringLiteral("Die PDF-Datei „%1“ wurde im Ordner „%2“ gespeichert. Es ist "
                           "kein Programm eingerichtet, das sie anzeigt.")
                .arg(QFileInfo(pdf).fileName(), QDir::toNativeSeparators(QFileInfo(pdf).absolutePath())));
}

bool ReportPreview::writePdf(const QString& file) {
    // A local copy, so the file name and title filled in here do not change the engine's settings.
    // A title from the settings wins over that of the report, which may be absent.
    PdfExportOptions options = m_engine.pdfExport();
    options.fileName = file;
    if (options.title.isEmpty() && m_engine.report())
        options.title = m_engine.report()->title();
    try {
        PdfExport::write(m_engine.prepared(), options);
    } catch (const ReportError& e) {
        ReportPrompts::current().error(this, e.text());
        return false;
    }
    return true;
}

void ReportPreview::exportImage() {
    QString filter;
    QString file = ReportPrompts::current().saveFileName(
        this, QStringLiteral("Als Bild exportieren"), baseName() + QStringLiteral(".png"),
        QStringLiteral("PNG-Bild (*.png);;JPEG-Bild (*.jpg)"), &filter);
    if (file.isEmpty())
        return;
    // Either the chosen filter or a typed .jpg ending selects JPEG; everything else is written as
    // PNG.
    const bool jpeg =
        filter.contains(QLatin1String("jpg")) || file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    if (QFileInfo(file).suffix().isEmpty())
        file += jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    if (writeImages(file, jpeg ? "JPG" : "PNG").isEmpty())
        ReportPrompts::current().error(this, QStringLiteral("Das Bild „%1“ kann nicht geschrieben werden.")
                                                 .arg(QDir::toNativeSeparators(file)));
}

// Writes one image per page and returns the names. One page keeps the given name; three pages of
// "liste.png" become liste_1.png to liste_3.png. The first failure returns an empty list, though
// images written before it remain on disk.
QStringList ReportPreview::writeImages(const QString& fileName, const char* format, int dpi) const {
    const auto& pages = m_engine.prepared().pages;
    const QFileInfo info(fileName);
    QStringList written;
    for (int i = 0; i < int(pages.size()); ++i) {
        const QString file =
            pages.size() == 1
                ? fileName
                : info.dir().filePath(
                      QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(i + 1).arg(info.suffix()));
        const double pixelsPerMm = dpi / 25.4;
        // At 300 dpi there are 11.81 pixels per millimetre, so an A4 page becomes 2480 x 3508
        // pixels.
        QImage image((pages[i].size * pixelsPerMm).toSize(), QImage::Format_RGB32);
        // Stores the resolution in the image, so that other programs can show it at the page's
        // real size.
        image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
        image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
        // A new QImage holds undefined pixels, so the paper has to be painted first.
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter::paint(painter, pages[i], pixelsPerMm);
        // The painter must let go of the image before it is saved.
        painter.end();
        if (!image.save(file, format, 95))
            return {};
        written << file;
    }
    return written;
}

// The common course of the four document exports below, which differ only in the writer function
// and the texts of the file dialog.
void ReportPreview::exportWith(void (*write)(const PreparedReport&, const QString&, const QString&),
                               const QString& caption, const QString& suffix, const QString& filter) {
    const QString file = askFile(caption, suffix, filter);
    if (file.isEmpty())
        return;
    try {
        write(m_engine.prepared(), file, baseName());
    } catch (const ReportError& e) {
        ReportPrompts::current().error(this, e.text());
    }
}

void ReportPreview::exportTable() {
    exportWith(&TableExport::writeXlsx, QStringLiteral("Als Excel-Arbeitsmappe exportieren"),
               QStringLiteral(".xlsx"), QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
}

void ReportPreview::exportSpreadsheet() {
    exportWith(&TableExport::writeOds, QStringLiteral("Als OpenDocument-Tabelle exportieren"),
               QStringLiteral(".ods"), QStringLiteral("OpenDocument-Tabelle (*.ods)"));
}

void ReportPreview::exportTextDocument() {
    exportWith(&TableExport::writeOdt, QStringLiteral("Als OpenDocument-Text exportieren"),
               QStringLiteral(".odt"), QStringLiteral("OpenDocument-Text (*.odt)"));
}

void ReportPreview::exportRtf() {
    exportWith(&TableExport::writeRtf, QStringLiteral("Als RTF-Dokument exportieren"), QStringLiteral(".rtf"),
               QStringLiteral("RTF-Dokument (*.rtf)"));
}

// The button needs both a function to call and a template file to open. Passing an empty function
// disables it again.
void ReportPreview::setTemplateEditor(std::function<void(const QString& file)> editor) {
    m_templateEditor = std::move(editor);
    m_edit->setEnabled(bool(m_templateEditor) && !m_engine.fileName().isEmpty());
}
