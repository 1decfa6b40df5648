#include "ReportPreview.h"

#include "PageView.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/TableExport.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPageRole = Qt::UserRole;
constexpr int kTopRole = Qt::UserRole + 1;

}  // namespace

ReportPreview::ReportPreview(ReportEngine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Vorschau – %1").arg(QFileInfo(engine.fileName()).completeBaseName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);
    resize(1000, 800);

    auto* toolbar = new QToolBar(this);
    // Buttons with an icon show only the icon, with the text as tool tip; the others their text.
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* s = style();
    toolbar->addAction(QStringLiteral("Drucken..."), this, &ReportPreview::print)
        ->setShortcut(QKeySequence::Print);
    toolbar->addAction(QStringLiteral("PDF..."), this, &ReportPreview::exportPdf);
    toolbar->addAction(QStringLiteral("Bild..."), this, &ReportPreview::exportImage);
    toolbar->addAction(QStringLiteral("Tabelle..."), this, &ReportPreview::exportTable);
    toolbar->addAction(QStringLiteral("Textdokument..."), this, &ReportPreview::exportTextDocument);
    toolbar->addSeparator();

    m_zoom = new QComboBox(this);
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    for (int percent : {50, 75, 100, 150, 200, 250, 300, 400})
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    m_zoom->addItem(QStringLiteral("Seitenbreite"), -1.0);
    m_zoom->addItem(QStringLiteral("Ganze Seite"), -2.0);
    toolbar->addAction(QStringLiteral("–"), this, [this] { setZoom(m_view->zoom() / 1.25); })
        ->setShortcut(QKeySequence::ZoomOut);
    toolbar->addWidget(m_zoom);
    toolbar->addAction(QStringLiteral("+"), this, [this] { setZoom(m_view->zoom() * 1.25); })
        ->setShortcut(QKeySequence::ZoomIn);
    toolbar->addSeparator();

    const auto pages = [this] { return int(m_engine.prepared().pages.size()); };
    toolbar->addAction(s->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("Erste Seite"), this,
                       [this] { m_view->showPage(0); });
    toolbar
        ->addAction(s->standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("Vorige Seite"), this,
                    [this] { m_view->showPage(m_view->currentPage() - 1); })
        ->setShortcut(Qt::Key_PageUp);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    toolbar->addWidget(m_pageLabel);
    toolbar
        ->addAction(s->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Nächste Seite"), this,
                    [this] { m_view->showPage(m_view->currentPage() + 1); })
        ->setShortcut(Qt::Key_PageDown);
    toolbar->addAction(s->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Letzte Seite"), this,
                       [this, pages] { m_view->showPage(pages() - 1); });
    toolbar->addSeparator();

    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("Suchen"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(180);
    toolbar->addWidget(m_find);
    const auto find = [this] {
        if (!m_find->text().isEmpty() && !findNext(m_find->text()))
            Dialogs::information(this,
                                 QStringLiteral("Der Text „%1“ wurde nicht gefunden.").arg(m_find->text()));
    };
    connect(m_find, &QLineEdit::returnPressed, this, find);
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        m_foundPage = 0;
        m_foundItem = -1;
        m_view->highlight(-1, QRectF());
    });
    toolbar->addAction(QStringLiteral("Weitersuchen"), this, find)->setShortcut(QKeySequence::FindNext);
    auto* findShortcut = new QAction(this);
    findShortcut->setShortcut(QKeySequence::Find);
    connect(findShortcut, &QAction::triggered, m_find, qOverload<>(&QWidget::setFocus));
    addAction(findShortcut);
    toolbar->addSeparator();
    QAction* outlineToggle = toolbar->addAction(QStringLiteral("Gliederung"));
    outlineToggle->setCheckable(true);
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("Schließen"), this, &QDialog::accept);

    m_outline = new QTreeWidget(this);
    m_outline->setHeaderHidden(true);
    m_outline->setColumnCount(1);
    addOutline(engine.prepared().outline, nullptr);
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        m_view->showPage(item->data(0, kPageRole).toInt(), item->data(0, kTopRole).toDouble());
    });

    m_view = new PageView(engine.prepared(), this);
    connect(m_view, &PageView::currentPageChanged, this, &ReportPreview::updatePageLabel);

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(m_outline);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({engine.outlineWidth(), width() - engine.outlineWidth()});
    m_outline->setVisible(engine.outlineVisible());
    outlineToggle->setChecked(engine.outlineVisible());
    connect(outlineToggle, &QAction::toggled, m_outline, &QWidget::setVisible);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_splitter, 1);

    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        const double value = m_zoom->itemData(index).toDouble();
        setZoom(value == -1.0 ? m_view->fitWidthZoom() : value == -2.0 ? m_view->fitPageZoom() : value);
    });
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double percent = m_zoom->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        setZoom(ok && percent > 0 ? percent / 100.0 : m_view->zoom());
    });
    setZoom(engine.previewZoom());
    updatePageLabel(0);
}

void ReportPreview::setZoom(double zoom) {
    m_view->setZoom(zoom);
    m_zoom->setEditText(QStringLiteral("%1 %").arg(qRound(m_view->zoom() * 100)));
}

void ReportPreview::updatePageLabel(int page) {
    const int count = int(m_engine.prepared().pages.size());
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2").arg(count ? page + 1 : 0).arg(count));
}

void ReportPreview::addOutline(const std::vector<OutlineEntry>& entries, QTreeWidgetItem* parent) {
    for (const OutlineEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
        item->setText(0, entry.title);
        item->setData(0, kPageRole, entry.page);
        item->setData(0, kTopRole, entry.top);
        addOutline(entry.children, item);
    }
}

bool ReportPreview::findNext(const QString& text) {
    const auto& pages = m_engine.prepared().pages;
    // Once from the last hit to the end, then once more from the start.
    for (int pass = 0; pass < 2; ++pass) {
        for (int page = m_foundPage; page < int(pages.size()); ++page) {
            const auto& items = pages[page].items;
            for (int i = page == m_foundPage ? m_foundItem + 1 : 0; i < int(items.size()); ++i) {
                if (items[i].kind == PagePrimitive::Text &&
                    items[i].text.contains(text, Qt::CaseInsensitive)) {
                    m_foundPage = page;
                    m_foundItem = i;
                    m_view->highlight(page, items[i].rect);
                    return true;
                }
            }
        }
        m_foundPage = 0;
        m_foundItem = -1;
    }
    m_view->highlight(-1, QRectF());
    return false;
}

void ReportPreview::print() {
    const auto& pages = m_engine.prepared().pages;
    if (pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(m_engine.fileName()).completeBaseName());
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(pages.front().size, QPageSize::Millimeter));
    if (m_engine.showPrintDialog() && !Dialogs::print(this, printer, int(pages.size())))
        return;
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int last =
        printer.toPage() > 0 ? std::min(printer.toPage(), int(pages.size())) - 1 : int(pages.size()) - 1;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Dialogs::error(this, QStringLiteral("Der Drucker kann nicht angesprochen werden."));
        return;
    }
    const double pixelsPerMm = printer.resolution() / 25.4;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        PagePainter::paint(painter, pages[i], pixelsPerMm);
    }
    painter.end();
}

void ReportPreview::exportPdf() {
    const QString suggested = QFileInfo(m_engine.fileName()).completeBaseName() + QStringLiteral(".pdf");
    const QString file = Dialogs::saveFileName(this, QStringLiteral("Als PDF exportieren"), suggested,
                                               QStringLiteral("PDF-Datei (*.pdf)"));
    if (file.isEmpty())
        return;
    PdfExportOptions options = m_engine.pdfExport();
    options.fileName = file;
    try {
        PdfExport::write(m_engine.prepared(), options);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    }
}

void ReportPreview::exportImage() {
    const QString suggested = QFileInfo(m_engine.fileName()).completeBaseName() + QStringLiteral(".png");
    QString filter;
    QString file = Dialogs::saveFileName(this, QStringLiteral("Als Bild exportieren"), suggested,
                                         QStringLiteral("PNG-Bild (*.png);;JPEG-Bild (*.jpg)"), &filter);
    if (file.isEmpty())
        return;
    const bool jpeg =
        filter.contains(QLatin1String("jpg")) || file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    if (QFileInfo(file).suffix().isEmpty())
        file += jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    if (writeImages(file, jpeg ? "JPG" : "PNG").isEmpty())
        Dialogs::error(this, QStringLiteral("Das Bild „%1“ kann nicht geschrieben werden.")
                                 .arg(QDir::toNativeSeparators(file)));
}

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
        QImage image((pages[i].size * pixelsPerMm).toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
        image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter::paint(painter, pages[i], pixelsPerMm);
        painter.end();
        if (!image.save(file, format, 95))
            return {};
        written << file;
    }
    return written;
}

void ReportPreview::exportTable() {
    const QString name = QFileInfo(m_engine.fileName()).completeBaseName();
    const QString file =
        Dialogs::saveFileName(this, QStringLiteral("Als Tabelle exportieren"), name + QStringLiteral(".xlsx"),
                              QStringLiteral("Excel-Arbeitsmappe (*.xlsx)"));
    if (file.isEmpty())
        return;
    try {
        TableExport::writeXlsx(m_engine.prepared(), file, name);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    }
}

void ReportPreview::exportTextDocument() {
    const QString name = QFileInfo(m_engine.fileName()).completeBaseName();
    const QString file =
        Dialogs::saveFileName(this, QStringLiteral("Als Textdokument exportieren"),
                              name + QStringLiteral(".odt"), QStringLiteral("OpenDocument-Text (*.odt)"));
    if (file.isEmpty())
        return;
    try {
        TableExport::writeOdt(m_engine.prepared(), file, name);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    }
}
