/*
 * Lets the user lay out report templates by hand, check them as a finished preview and save them
 * as files. One document object holds the template and its undo stack; the canvas, the property
 * editor, the two trees and the tool bars show it, write changes back through it and are refreshed
 * by its signals. The first tab is the design. Switching to the second writes the template to a
 * temporary file, loads it into a report runner and embeds the result, and switching back throws
 * that preview away. Actions that would replace the template or close the window first ask about
 * unsaved changes. Tool bars and panels have to exist before the menu is built, because the menu
 * finds them by object name.
 */
#include "u_ReportDesigner.h"

#include "PreviewChoiceDialog.h"
#include "RecentTemplates.h"
#include "data/QueryFields.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "platform/report/widgets/DesignCanvas.h"
#include "platform/report/widgets/PropertyEditor.h"
#include "platform/report/widgets/ReportPreview.h"
#include "platform/report/widgets/ReportRunner.h"
#include "platform/sql/SqlError.h"
#include "ui/Dialogs.h"
#include "ui/IconCollection.h"
#include "ui/u_FrameStreifen.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Vorlagenwerk");
// Marks objects copied here on the clipboard. copy() writes this format and paste() prefers it to
// plain text, so both must go on using the same name.
const QString kMimeType = QStringLiteral("application/x-kranzlwett-report-objects");
// The element behind an entry of the report tree or of a list in showElementList(), kept as a bare
// pointer in a void*. The entry doesn't own it, so the trees and lists have to be refilled when
// elements come or go.
constexpr int kElementRole = Qt::UserRole;
// A data tree item's expression, such as "[T.Name]"; data sets and headings have none.
constexpr int kExpressionRole = Qt::UserRole + 1;

// Gives null both for a null item and for an item that carries no element, because an empty
// QVariant yields a null pointer. Callers need just the one check.
ReportElement* elementOf(const QTreeWidgetItem* item) {
    return item ? static_cast<ReportElement*>(item->data(0, kElementRole).value<void*>()) : nullptr;
}

// The data sets' fields, variables and system values, each to be dragged onto the page.
class DataTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        const QString expression =
            items.isEmpty() ? QString() : items[0]->data(0, kExpressionRole).toString();
        // Without mime data Qt starts no drag at all. Headings, data sets and the error lines of a
        // failed query therefore stay put when the user pulls at them.
        if (expression.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        // The canvas gets the expression under a format of its own, in UTF-8, so that field names
        // with umlauts arrive whole.
        data->setData(QString::fromLatin1(DesignCanvas::kFieldMimeType), expression.toUtf8());
        // Text editors, such as the one for a text's expressions, take the expression as it is.
        data->setText(expression);
        return data;
    }

    // Only ever copied: a field dragged away with a move would be taken out of the tree.
    void startDrag(Qt::DropActions) override { QTreeWidget::startDrag(Qt::CopyAction); }
};

}  // namespace

// Puts the window together in a fixed order: workspace, tabs, menu, then the signals of the
// document. The calls at the end fill the views for the first time, since the document was created
// before anything was connected to it and nothing has announced its first template.
Tfrm_ReportDesigner::Tfrm_ReportDesigner(Variant variant, Database& database, const QString& programFolder,
                                         QWidget* parent)
    : Tfrm_BaseForm(parent),
      m_variant(variant),
      m_database(database),
      m_programFolder(programFolder),
      m_report(std::make_unique<ReportRunner>(database, programFolder, this)),
      m_document(new ReportDesignDocument(this)) {
    setObjectName(QStringLiteral("frm_ReportDesigner"));
    setStoresPlacement(false);
    setWindowFlags(Qt::Window);
    setWindowTitle(variant == Variant::Standalone ? kTitle : QStringLiteral("Report-Designer"));
    setWindowIcon(IconCollection::icon(QStringLiteral("edit2")));
    resize(1200, 820);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (variant == Variant::Standalone)
        root->addWidget(new TFrameStreifen(this));
    m_menuBar = new QMenuBar(this);
    root->setMenuBar(m_menuBar);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    buildWorkspace();
    // The design has to stay the first tab and the preview the second. The handler below, the
    // menu's "Preview" and loadTemplate() all go by the indexes 0 and 1.
    m_tabs->addTab(m_workspace, variant == Variant::Standalone ? QStringLiteral("Bearbeiten")
                                                               : QStringLiteral("Designer"));
    m_previewHost = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(m_previewHost);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(m_previewHost,
                   variant == Variant::Standalone ? QStringLiteral("Vorschau") : QStringLiteral("Preview"));
    root->addWidget(m_tabs);
    // Connected after both tabs were added, so adding them starts nothing. When the preview can't
    // be built, going back to index 0 runs this handler once more, and that second run releases
    // whatever the failed attempt left behind.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            releasePreview();
        else if (!buildPreview())
            m_tabs->setCurrentIndex(0);
    });
    buildMenu();

    // A new or loaded template changes all views at once. The data tree is rebuilt here without
    // comparing signatures, because another template may reach another database with the same
    // queries.
    connect(m_document, &ReportDesignDocument::reportReplaced, this, [this] {
        updateCaption();
        updatePages();
        refreshDataTree();
    });
    // Runs after edits as well as after undo and redo. Comparing the number of pages catches a
    // page added or removed; looking for the canvas's page also catches the case where the number
    // is the same but the page on show is no longer part of the report.
    connect(m_document, &ReportDesignDocument::changed, this, [this] {
        // A page added or taken away by an edit or an undo.
        if (m_pageTabs->count() != m_document->report()->items<ReportPage>().size() ||
            !m_document->report()->items<ReportPage>().contains(m_canvas->page()))
            updatePages();
        refreshReportTree();
        // Only when the data sets or variables changed: rebuilding reads the fields from the database
        // and folds the tree the user may be dragging fields from.
        if (dataSignature() != m_dataSignature)
            refreshDataTree();
        updateActions();
    });
    connect(m_document, &ReportDesignDocument::selectionChanged, this, &Tfrm_ReportDesigner::syncSelection);
    updatePages();
    refreshReportTree();
    refreshDataTree();
    updateActions();
}

// Defined here and not in the class because the smart pointer to the report runner can only
// destroy a complete type, and this is where ReportRunner.h is included.
Tfrm_ReportDesigner::~Tfrm_ReportDesigner() = default;

ReportPreview* Tfrm_ReportDesigner::preview() const {
    return m_preview;
}

// --- building ---

void Tfrm_ReportDesigner::buildWorkspace() {
    // The designer lives in a main window of its own inside the tab, for its tool bars and panels.
    m_workspace = new QMainWindow(this);
    // QMainWindow makes itself a top-level window when it is constructed. Resetting the flags
    // turns it into an ordinary child that can sit in a tab.
    m_workspace->setWindowFlags(Qt::Widget);
    m_workspace->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    auto* centre = new QWidget(m_workspace);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageTabs = new QTabBar(centre);
    m_pageTabs->setShape(QTabBar::RoundedSouth);
    m_pageTabs->setExpanding(false);
    m_canvas = new DesignCanvas(*m_document, centre);
    // The canvas gets the program folder for pictures, the same folder that the report runner and
    // the engine for the data tree are given.
    m_canvas->setPictureFolder(m_programFolder);
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_pageTabs);
    m_workspace->setCentralWidget(centre);
    // updatePages() empties and refills the tabs, and each step may report a new current index.
    // m_syncing keeps those intermediate values from the canvas; updatePages() sets the page
    // itself when it has finished. An index outside the list gives a null page.
    connect(m_pageTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_syncing)
            return;
        m_canvas->setPage(m_document->report()->items<ReportPage>().value(index));
    });
    connect(m_canvas, &DesignCanvas::editRequested, this, &Tfrm_ReportDesigner::editElement);

    m_inspector = new PropertyEditor(*m_document, m_workspace);
    connect(m_inspector, &PropertyEditor::longTextRequested, this, &Tfrm_ReportDesigner::editLongText);
    m_reportTree = new QTreeWidget(m_workspace);
    m_reportTree->setHeaderHidden(true);
    // Climbs from the clicked element through its parents to the page it lies on. The report
    // itself, data sets and the like have no page above them, so for them the tab stays as it is.
    connect(m_reportTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        ReportElement* element = elementOf(item);
        if (!element)
            return;
        QObject* page = element;
        while (page && !qobject_cast<ReportPage*>(page)) page = page->parent();
        // The right page comes up first, so that the canvas already shows it when it is asked to
        // bring the element into view. Changing the tab reaches the canvas through currentChanged.
        if (page && page != m_canvas->page())
            m_pageTabs->setCurrentIndex(
                int(m_document->report()->items<ReportPage>().indexOf(static_cast<ReportPage*>(page))));
        m_document->select({element});
        m_canvas->ensureVisible(element);
    });
    m_dataTree = new DataTree(m_workspace);
    m_dataTree->setObjectName(QStringLiteral("tree_Data"));
    m_dataTree->setHeaderHidden(true);
    m_dataTree->setDragEnabled(true);
    m_dataTree->setDragDropMode(QAbstractItemView::DragOnly);
    m_dataTree->setToolTip(
        QStringLiteral("Ein Feld auf ein Band der Seite ziehen, um es dort als Text einzusetzen; "
                       "Doppelklick setzt es hinter den Objekten des gewählten Bands ein"));
    // Puts the field right behind the rightmost object of the current band, at the band's top
    // edge. With objects at 10 (width 30) and 50 (width 20) the right edges are 40 and 70, so the
    // field starts at 70. In an empty band it starts at 0. Headings have no expression and are
    // ignored, and so is a double click while there is no current band.
    connect(m_dataTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString expression = item->data(0, kExpressionRole).toString();
        ReportBand* band = m_document->currentBand();
        if (expression.isEmpty() || !band)
            return;
        double left = 0;
        for (ReportObject* object : band->items<ReportObject>())
            left = std::max(left, object->left() + object->width());
        m_document->insertField(band, QPointF(left, 0), expression);
    });

    // Wraps a widget in a panel that can be moved, floated and closed. The name becomes the object
    // name, and buildMenu() looks the panel up by exactly that name for the entry that shows or
    // hides it.
    const auto dock = [this](QWidget* widget, const QString& name, const QString& title,
                             Qt::DockWidgetArea area) {
        auto* panel = new QDockWidget(title, m_workspace);
        panel->setObjectName(name);
        panel->setWidget(widget);
        panel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable |
                           QDockWidget::DockWidgetFloatable);
        m_workspace->addDockWidget(area, panel);
        return panel;
    };
    dock(m_inspector, QStringLiteral("Object Inspector"), QStringLiteral("Objektinspektor"),
         Qt::LeftDockWidgetArea);
    QDockWidget* data =
        dock(m_dataTree, QStringLiteral("Data Tree"), QStringLiteral("Daten"), Qt::RightDockWidgetArea);
    QDockWidget* tree = dock(m_reportTree, QStringLiteral("Report Tree"), QStringLiteral("Berichtsaufbau"),
                             Qt::RightDockWidgetArea);
    // Both panels sit in the right area; splitting places the data above the report structure
    // instead of leaving the arrangement to the main window.
    m_workspace->splitDockWidget(data, tree, Qt::Vertical);
    m_inspector->setMinimumWidth(280);
    m_dataTree->setMinimumWidth(200);
    m_reportTree->setMinimumWidth(200);

    // The break puts the standard bar on a line of its own, with the other three sharing the line
    // below.
    m_workspace->addToolBar(buildStandardBar());
    m_workspace->addToolBarBreak();
    m_workspace->addToolBar(buildTextBar());
    m_workspace->addToolBar(buildFrameBar());
    m_workspace->addToolBar(buildAlignmentBar());
}

// Builds the bar with the insert tools, the band menu and the zoom. buildMenu() later adds the
// file and edit commands in front of these tools and the preview behind them, so the bar isn't
// complete when this returns.
QToolBar* Tfrm_ReportDesigner::buildStandardBar() {
    auto* bar = new QToolBar(QStringLiteral("Standard"), m_workspace);
    bar->setObjectName(QStringLiteral("Standard"));
    // The tools that put a new object into a band with the next click.
    auto* tools = new QActionGroup(bar);
    const struct {
        const char* tag;
        const char* caption;
    } kinds[] = {{"text", "Text"},
                 {"picture", "Bild"},
                 {"line", "Linie"},
                 {"rect", "Rechteck"},
                 {"checkbox", "Kontrollkästchen"}};
    for (const auto& kind : kinds) {
        QAction* tool = bar->addAction(QString::fromUtf8(kind.caption));
        tool->setObjectName(QStringLiteral("tool_") + QString::fromLatin1(kind.tag));
        tool->setToolTip(
            QStringLiteral("%1 einfügen: danach in ein Band klicken").arg(QString::fromUtf8(kind.caption)));
        tool->setCheckable(true);
        tools->addAction(tool);
        const QString tag = QString::fromLatin1(kind.tag);
        // Uses triggered, which reports clicks by the user and not changes made in code.
        // Unchecking the tool after an insertion therefore doesn't call the canvas again. An empty
        // tag switches the insert tool off.
        connect(tool, &QAction::triggered, this,
                [this, tag](bool on) { m_canvas->setInsertTool(on ? tag : QString()); });
    }
    // Lets the user click the active tool a second time to switch it off. With the default policy
    // one tool would always stay pressed once one had been chosen.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // The canvas reports that an insertion is over; the pressed button is then released, so a tool
    // serves for one insertion at a time.
    connect(m_canvas, &DesignCanvas::insertFinished, tools, [tools] {
        if (tools->checkedAction())
            tools->checkedAction()->setChecked(false);
    });

    auto* bandButton = new QToolButton(bar);
    bandButton->setText(QStringLiteral("Band"));
    bandButton->setToolTip(QStringLiteral("Band einfügen"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bands = new QMenu(bandButton);
    // Walks through the band kinds as numbers, so ReportTitle to ReportSummary must be numbered
    // without gaps and every kind between them must be one that the user may insert.
    for (int kind = ReportBand::ReportTitle; kind <= ReportBand::ReportSummary; ++kind)
        bands->addAction(ReportDesignDocument::bandCaption(kind), this, [this, kind] {
            if (m_canvas->page())
                m_document->insertBand(m_canvas->page(), kind);
        });
    bandButton->setMenu(bands);
    bar->addWidget(bandButton);
    bar->addSeparator();

    auto* zoom = new QComboBox(bar);
    // Each entry carries its factor as data, 75 % for example as 0.75. The value 0 stands for the
    // page width, whose factor depends on the window and is worked out by the canvas at the moment
    // of choosing.
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    zoom->addItem(QStringLiteral("Seitenbreite"), 0.0);
    zoom->setCurrentIndex(2);
    zoom->setToolTip(QStringLiteral("Zoom"));
    // activated also fires when the entry already shown is picked again, so choosing
    // "Seitenbreite" a second time fits the page anew after the window was resized.
    connect(zoom, &QComboBox::activated, this, [this, zoom] {
        const double value = zoom->currentData().toDouble();
        m_canvas->setZoom(value > 0 ? value : m_canvas->fitWidthZoom());
    });
    bar->addWidget(zoom);
    return bar;
}

// Builds the bar for style, font, alignment and colour of texts. Data runs both ways: the user's
// choices go to the selected objects through the document, and the local function "show" copies
// the first selected text back into the controls. m_syncing keeps the second direction from
// setting off the first.
QToolBar* Tfrm_ReportDesigner::buildTextBar() {
    auto* bar = new QToolBar(QStringLiteral("Text"), m_workspace);
    bar->setObjectName(QStringLiteral("Text"));
    auto* style = new QComboBox(bar);
    style->setObjectName(QStringLiteral("cbx_Style"));
    style->setToolTip(QStringLiteral("Stil"));
    style->setMinimumContentsLength(10);
    bar->addWidget(style);
    auto* family = new QFontComboBox(bar);
    family->setObjectName(QStringLiteral("cbx_FontFamily"));
    family->setToolTip(QStringLiteral("Schriftart"));
    bar->addWidget(family);
    auto* size = new QDoubleSpinBox(bar);
    size->setObjectName(QStringLiteral("spn_FontSize"));
    size->setToolTip(QStringLiteral("Schriftgröße (pt)"));
    size->setRange(4, 96);
    size->setDecimals(1);
    size->setSingleStep(0.5);
    // The value is reported when the entry is finished and not while typing. Otherwise 14.5 would
    // first set 14 and then 14.5, two changes to the document for one input.
    size->setKeyboardTracking(false);
    bar->addWidget(size);
    QAction* bold = bar->addAction(QStringLiteral("F"));
    bold->setObjectName(QStringLiteral("act_Bold"));
    bold->setToolTip(QStringLiteral("Fett"));
    bold->setCheckable(true);
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    bold->setFont(boldFont);
    QAction* italic = bar->addAction(QStringLiteral("K"));
    italic->setObjectName(QStringLiteral("act_Italic"));
    italic->setToolTip(QStringLiteral("Kursiv"));
    italic->setCheckable(true);
    QFont italicFont = italic->font();
    italicFont.setItalic(true);
    italic->setFont(italicFont);
    bar->addSeparator();
    const struct {
        const char* caption;
        const char* hint;
        int value;
    } aligns[] = {{"≡←", "Linksbündig", TextObject::AlignLeft},
                  {"≡", "Zentriert", TextObject::AlignCenter},
                  {"→≡", "Rechtsbündig", TextObject::AlignRight}};
    for (const auto& a : aligns) {
        QAction* action = bar->addAction(QString::fromUtf8(a.caption));
        action->setToolTip(QString::fromUtf8(a.hint));
        const int value = a.value;
        // Captures a copy of the number because the table it comes from is local to this function
        // and is gone by the time the button is pressed.
        connect(action, &QAction::triggered, this,
                [this, value] { m_document->setTextProperty(m_document->selection(), "hAlign", value); });
    }
    bar->addAction(QStringLiteral("Farbe"), this,
                   [this] {
                       // The dialog opens with the colour of the first selected object if that is
                       // a text, and with black otherwise. The colour chosen then goes to the
                       // whole selection. An invalid colour means that none was chosen and leaves
                       // the texts as they were.
                       const QList<ReportObject*> objects = m_document->selectedObjects();
                       const auto* text = objects.isEmpty() ? nullptr : qobject_cast<TextObject*>(objects[0]);
                       const QColor colour =
                           Dialogs::colour(this, text ? text->textColor() : QColor(Qt::black));
                       if (colour.isValid())
                           m_document->setTextProperty(m_document->selection(), "textColor", colour);
                   })
        ->setToolTip(QStringLiteral("Textfarbe"));

    connect(style, &QComboBox::activated, this, [this, style] {
        // Collects the texts itself because setProperty() is handed a plain list of elements. The
        // first entry of the box is empty, so choosing it sets an empty style name and the texts
        // go back to their own font settings.
        QList<ReportElement*> texts;
        for (ReportObject* object : m_document->selectedObjects())
            if (qobject_cast<TextObject*>(object))
                texts.append(object);
        m_document->setProperty(texts, "style", style->currentText());
    });
    // This signal also fires when "show" sets the font from the selection. Without the check,
    // merely selecting a text would write its font to all the selected objects.
    connect(family, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (!m_syncing)
            m_document->setTextProperty(m_document->selection(), "fontFamily", font.family());
    });
    connect(size, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_syncing)
            m_document->setTextProperty(m_document->selection(), "fontSize", value);
    });
    connect(bold, &QAction::triggered, this,
            [this](bool on) { m_document->setTextProperty(m_document->selection(), "bold", on); });
    connect(italic, &QAction::triggered, this,
            [this](bool on) { m_document->setTextProperty(m_document->selection(), "italic", on); });

    // The bar shows the font of the first selected text.
    const auto show = [this, style, family, size, bold, italic] {
        const QList<ReportObject*> objects = m_document->selectedObjects();
        const auto* text = objects.isEmpty() ? nullptr : qobject_cast<TextObject*>(objects[0]);
        // Setting the font and the size below emits the same signals as a choice by the user. The
        // flag has to be up before the first control is touched and down again after the last.
        m_syncing = true;
        // The styles are read afresh each time, so that added, renamed and deleted ones show up
        // after the next change or selection. The empty entry at index 0 stands for a text without
        // a style.
        style->clear();
        style->addItem(QString());
        for (const ReportStyle* s : m_document->report()->items<ReportStyle>())
            style->addItem(s->objectName());
        if (text) {
            const ReportStyle* s =
                text->style().isEmpty() ? nullptr : m_document->report()->style(text->style());
            // findText() gives -1 for a style name that is not in the list; the lower bound of 0
            // turns that into the empty entry.
            style->setCurrentIndex(std::max(0, style->findText(text->style())));
            // A style, where there is one, takes precedence over the text's own font values, so
            // the bar shows what the style says. Without a style, or with a name that leads to
            // none, the text's own values appear.
            family->setCurrentFont(QFont(s ? s->fontFamily() : text->fontFamily()));
            size->setValue(s ? s->fontSize() : text->fontSize());
            bold->setChecked(s ? s->bold() : text->bold());
            italic->setChecked(s ? s->italic() : text->italic());
        }
        // The pointer serves as the condition: the controls can be used only if the first selected
        // object is a text. The font and size last shown stay visible in the disabled boxes.
        for (QWidget* w : std::initializer_list<QWidget*>{style, family, size}) w->setEnabled(text);
        bold->setEnabled(text);
        italic->setEnabled(text);
        m_syncing = false;
    };
    // Refreshed on changes too and not just on a new selection, so that an undo or an edit in the
    // property editor shows here at once. The bar is the receiver, so the connections end with it.
    connect(m_document, &ReportDesignDocument::selectionChanged, bar, show);
    connect(m_document, &ReportDesignDocument::changed, bar, show);
    show();
    return bar;
}

QToolBar* Tfrm_ReportDesigner::buildFrameBar() {
    auto* bar = new QToolBar(QStringLiteral("Frame"), m_workspace);
    bar->setObjectName(QStringLiteral("Frame"));
    bar->addWidget(new QLabel(QStringLiteral(" Rahmen: "), bar));
    // The letters name the sides of the frame: L left, T top, R right, B bottom. Each button hands
    // over the complete set of sides, "TB" for example for lines above and below, and the empty
    // set for no frame.
    const struct {
        const char* caption;
        const char* sides;
        const char* hint;
    } frames[] = {{"Kein", "", "Kein Rahmen"},
                  {"Alle", "LTRB", "Rahmen rundum"},
                  {"Oben", "T", "Linie oben"},
                  {"Unten", "B", "Linie unten"},
                  {"Oben+Unten", "TB", "Linien oben und unten"},
                  {"Seiten", "LR", "Linien links und rechts"}};
    for (const auto& f : frames) {
        const QString sides = QString::fromLatin1(f.sides);
        bar->addAction(
               QString::fromUtf8(f.caption), this,
               [this, sides] { m_document->setTextProperty(m_document->selection(), "frame", sides); })
            ->setToolTip(QString::fromUtf8(f.hint));
    }
    auto* width = new QDoubleSpinBox(bar);
    width->setToolTip(QStringLiteral("Rahmenbreite (mm)"));
    width->setRange(0.05, 5);
    width->setSingleStep(0.05);
    width->setDecimals(2);
    width->setValue(0.2);
    // As with the font size, the width is reported once the entry is finished, so that typing 0.25
    // doesn't also set 0.2 on the way.
    width->setKeyboardTracking(false);
    connect(width, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_syncing)
            m_document->setTextProperty(m_document->selection(), "frameWidth", value);
    });
    bar->addWidget(width);
    bar->addAction(QStringLiteral("Rahmenfarbe"), this, [this] {
        const QColor colour = Dialogs::colour(this, Qt::black);
        if (colour.isValid())
            m_document->setTextProperty(m_document->selection(), "frameColor", colour);
    });
    bar->addAction(QStringLiteral("Füllung"), this, [this] {
        const QColor colour = Dialogs::colour(this, Qt::white);
        if (colour.isValid())
            m_document->setTextProperty(m_document->selection(), "fillColor", colour);
    });
    return bar;
}

// Builds the buttons for lining up objects. The position of a caption is the number given to
// align(): 0 and 1 for left and right edges, 2 and 3 for top and bottom, 4 and 5 for width and
// height, 6 for centring. Captions, hints and the cases in align() have to keep the same order.
QToolBar* Tfrm_ReportDesigner::buildAlignmentBar() {
    auto* bar = new QToolBar(QStringLiteral("Alignment Palette"), m_workspace);
    bar->setObjectName(QStringLiteral("Alignment Palette"));
    const char* captions[] = {"|◧ Links",       "◨| Rechts",         "▔ Oben", "▁ Unten", "↔ Gleiche Breite",
                              "↕ Gleiche Höhe", "Im Band zentrieren"};
    const char* hints[] = {
        "Linke Kanten an der ersten Auswahl ausrichten", "Rechte Kanten an der ersten Auswahl ausrichten",
        "Obere Kanten an der ersten Auswahl ausrichten", "Untere Kanten an der ersten Auswahl ausrichten",
        "Breite der ersten Auswahl übernehmen",          "Höhe der ersten Auswahl übernehmen",
        "Waagrecht in der Bandbreite zentrieren"};
    for (int how = 0; how < 7; ++how)
        bar->addAction(QString::fromUtf8(captions[how]), this, [this, how] { align(how); })
            ->setToolTip(QString::fromUtf8(hints[how]));
    // Hidden to begin with; the entry that buildMenu() adds under "Toolbars" brings it up.
    bar->setVisible(false);
    return bar;
}

// Builds the menus for both variants, whose captions differ in places. Entry captions double as
// keys: menuAction() finds "Save", "Delete Page" and others by their exact text, so renaming an
// entry here means changing those lookups as well.
void Tfrm_ReportDesigner::buildMenu() {
    const bool standalone = m_variant == Variant::Standalone;
    QUndoStack* undo = m_document->undoStack();
    // The slot may be a member function or a lambda, which is why it is a template parameter. An
    // entry without a shortcut gets an empty key sequence.
    const auto item = [this](QMenu* menu, const QString& caption, auto slot, const QKeySequence& keys = {}) {
        QAction* action = menu->addAction(caption, this, slot);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    QMenu* file = m_menuBar->addMenu(standalone ? QStringLiteral("Datei") : QStringLiteral("File"));
    item(file, QStringLiteral("New..."), &Tfrm_ReportDesigner::newFromTemplate)
        ->setStatusTip(QStringLiteral("Neue Vorlage nach einer vorhandenen"));
    item(file, QStringLiteral("New Report"), &Tfrm_ReportDesigner::newReport, QKeySequence::New)
        ->setIcon(IconCollection::icon(QStringLiteral("Doc1")));
    // The tabs are refilled by the document's change signal while insertPage() runs, so by the
    // second line the new page has a tab that can be selected.
    item(file, QStringLiteral("New Page"), [this] {
        ReportPage* page = m_document->insertPage();
        m_pageTabs->setCurrentIndex(int(m_document->report()->items<ReportPage>().indexOf(page)));
    });
    // Our templates have no dialog forms: the item stays, switched off.
    QAction* dialog = file->addAction(QStringLiteral("New Dialog"));
    dialog->setEnabled(false);
    dialog->setToolTip(QStringLiteral("Dialogformulare gibt es in diesem Vorlagenformat nicht."));
    file->addSeparator();
    item(file, QStringLiteral("Open..."), &Tfrm_ReportDesigner::openWithDialog, QKeySequence::Open)
        ->setIcon(IconCollection::icon(QStringLiteral("DirOpen")));
    m_recentMenu = file->addMenu(standalone ? QStringLiteral("Neu öffnen...")
                                            : QStringLiteral("Zuletzt geöffneter Report"));
    // A placeholder until the window is first shown; procRecentInMenu() then clears the menu and
    // fills it from the settings file.
    m_recentMenu->addAction(QStringLiteral("[Keine]"))->setEnabled(false);
    item(
        file, QStringLiteral("Save"), [this] { frxDesigner1SaveReport(false); }, QKeySequence::Save)
        ->setIcon(IconCollection::icon(QStringLiteral("Save")));
    item(
        file, QStringLiteral("Save as..."), [this] { frxDesigner1SaveReport(true); }, QKeySequence::SaveAs);
    file->addSeparator();
    // Just switches the tab. The tab handler does the building, so this command and a click on the
    // tab take the same path.
    item(
        file, QStringLiteral("Preview"), [this] { m_tabs->setCurrentIndex(1); },
        QKeySequence(Qt::CTRL | Qt::Key_P))
        ->setIcon(IconCollection::icon(QStringLiteral("Preview")));
    item(file, QStringLiteral("Page settings..."), [this] {
        if (m_canvas->page())
            showPropertiesDialog(m_canvas->page(), QStringLiteral("Seite einrichten"));
    });
    file->addSeparator();
    item(file, QStringLiteral("Exit"), [this] { close(); });

    QMenu* edit = m_menuBar->addMenu(standalone ? QStringLiteral("Bearbeiten") : QStringLiteral("Edit"));
    QAction* undoAction = item(
        edit, QStringLiteral("Undo"), [undo] { undo->undo(); }, QKeySequence::Undo);
    QAction* redoAction = item(
        edit, QStringLiteral("Redo"), [undo] { undo->redo(); }, QKeySequence::Redo);
    // The entries follow the undo stack's signals. These report changes only, so the starting
    // state of an empty stack is set by hand below.
    connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    edit->addSeparator();
    item(edit, QStringLiteral("Cut"), &Tfrm_ReportDesigner::cut, QKeySequence::Cut);
    item(edit, QStringLiteral("Copy"), &Tfrm_ReportDesigner::copy, QKeySequence::Copy);
    item(edit, QStringLiteral("Paste"), &Tfrm_ReportDesigner::paste, QKeySequence::Paste);
    edit->addSeparator();
    item(
        edit, QStringLiteral("Delete"), [this] { m_document->deleteSelection(); }, QKeySequence::Delete)
        ->setIcon(IconCollection::icon(QStringLiteral("delete")));
    // A report keeps at least one page. updateActions() greys the entry out for a single page, and
    // the size is tested here again before the question appears. Deleting goes through the
    // document like other edits.
    item(edit, QStringLiteral("Delete Page"), [this] {
        if (m_canvas->page() && m_document->report()->items<ReportPage>().size() > 1 &&
            Dialogs::confirmation(this,
                                  QStringLiteral("Soll die Seite „%1“ mit allen Bändern gelöscht werden?")
                                      .arg(m_canvas->page()->objectName())) == QMessageBox::Yes)
            m_document->remove({m_canvas->page()});
    });
    item(
        edit, QStringLiteral("Select All"), [this] { m_document->selectAll(); }, QKeySequence::SelectAll);
    item(
        edit, QStringLiteral("Group"), [this] { m_document->group(); }, QKeySequence(Qt::CTRL | Qt::Key_G));
    item(
        edit, QStringLiteral("Ungroup"), [this] { m_document->ungroup(); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    item(
        edit, QStringLiteral("Edit"),
        [this] {
            // With several elements selected, the first one is opened.
            if (!m_document->selection().isEmpty())
                editElement(m_document->selection().first());
        },
        QKeySequence(Qt::Key_F2))
        ->setIcon(IconCollection::icon(QStringLiteral("edit1")));
    edit->addSeparator();
    item(
        edit, QStringLiteral("Find"), [this] { find(false); }, QKeySequence::Find)
        ->setIcon(IconCollection::icon(QStringLiteral("Search1")));
    item(edit, QStringLiteral("Replace"), &Tfrm_ReportDesigner::replace, QKeySequence(Qt::CTRL | Qt::Key_H));
    item(
        edit, QStringLiteral("Find Next"), [this] { find(true); }, QKeySequence::FindNext);
    edit->addSeparator();
    item(edit, QStringLiteral("Bring to Front"), [this] {
        m_document->bringToFront();
    })->setIcon(IconCollection::icon(QStringLiteral("Up")));
    item(edit, QStringLiteral("Send to Back"), [this] {
        m_document->sendToBack();
    })->setIcon(IconCollection::icon(QStringLiteral("Down")));

    QMenu* report = m_menuBar->addMenu(QStringLiteral("Report"));
    // The first argument is compared with each element's tagName() in showElementList() and is
    // also what a new element is created from, so it has to be the tag and not a caption.
    item(report, QStringLiteral("Data..."),
         [this] { showElementList(QStringLiteral("dataset"), QStringLiteral("Datenmengen")); });
    item(report, QStringLiteral("Variables..."),
         [this] { showElementList(QStringLiteral("variable"), QStringLiteral("Variablen")); });
    item(report, QStringLiteral("Styles..."),
         [this] { showElementList(QStringLiteral("style"), QStringLiteral("Stile")); });
    item(report, QStringLiteral("Options..."),
         [this] { showPropertiesDialog(m_document->report(), QStringLiteral("Berichtsoptionen")); });

    QMenu* view = m_menuBar->addMenu(standalone ? QStringLiteral("Ansicht") : QStringLiteral("View"));
    QMenu* toolbars = view->addMenu(QStringLiteral("Toolbars"));
    // The names must match the object names set when the bars were built. findChild() gives null
    // for a name it doesn't find, and the next line uses the result at once.
    for (const QString& name : {QStringLiteral("Standard"), QStringLiteral("Text"), QStringLiteral("Frame"),
                                QStringLiteral("Alignment Palette")}) {
        auto* bar = m_workspace->findChild<QToolBar*>(name);
        QAction* toggle = bar->toggleViewAction();
        toggle->setText(name);
        toolbars->addAction(toggle);
    }
    // The same lookup for the panels, by the names given to them in buildWorkspace(). The entry is
    // the panel's own toggle action, so it also loses its tick when the user closes the panel by
    // its button.
    for (const QString& name :
         {QStringLiteral("Object Inspector"), QStringLiteral("Data Tree"), QStringLiteral("Report Tree")}) {
        QAction* toggle = m_workspace->findChild<QDockWidget*>(name)->toggleViewAction();
        toggle->setText(name);
        toolbars->addAction(toggle);
    }
    view->addSeparator();
    QAction* rulers =
        item(view, QStringLiteral("Rulers"), [this](bool on) { m_canvas->setRulersVisible(on); });
    rulers->setCheckable(true);
    rulers->setChecked(true);
    QAction* guides =
        item(view, QStringLiteral("Guides"), [this](bool on) { m_canvas->setGuidesVisible(on); });
    guides->setCheckable(true);
    guides->setChecked(true);
    // Keeps the tick right when the canvas changes the guides' visibility itself. setChecked()
    // doesn't emit triggered, so the two don't call each other in a circle.
    connect(m_canvas, &DesignCanvas::guidesVisibleChanged, guides, &QAction::setChecked);
    if (standalone) {
        item(view, QStringLiteral("Delete Guides"), [this] { m_canvas->clearGuides(); });
    } else {
        QAction* autoGuides =
            item(view, QStringLiteral("Auto Guides"), [this](bool on) { m_canvas->setAutoGuides(on); });
        autoGuides->setCheckable(true);
    }
    view->addSeparator();
    item(view, QStringLiteral("Options..."), &Tfrm_ReportDesigner::designerOptions);

    QMenu* help = m_menuBar->addMenu(standalone ? QStringLiteral("Hilfe") : QStringLiteral("Help"));
    item(help, QStringLiteral("Help Contents..."), &Tfrm_ReportDesigner::openManual,
         QKeySequence::HelpContents);
    item(help, QStringLiteral("Über den Berichtsdesigner..."), &Tfrm_ReportDesigner::about);

    // The standard tool bar carries the most used commands of the menu.
    auto* standard = m_workspace->findChild<QToolBar*>(QStringLiteral("Standard"));
    // The first insert tool as it stands before anything is added. Inserting each command before
    // this same action yields the order in which they are listed: file commands, undo and redo,
    // clipboard, then the tools.
    QAction* first = standard->actions().value(0);
    // The bar gets the very same actions as the menu and not copies. Enabling, icons and the tool
    // tip that updateActions() sets on "Save" therefore apply in both places.
    for (const QString& caption :
         {QStringLiteral("New Report"), QStringLiteral("Open..."), QStringLiteral("Save")})
        standard->insertAction(first, menuAction(caption));
    standard->insertSeparator(first);
    for (QAction* action : {undoAction, redoAction}) standard->insertAction(first, action);
    standard->insertSeparator(first);
    for (const QString& caption :
         {QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Delete")})
        standard->insertAction(first, menuAction(caption));
    standard->insertSeparator(first);
    standard->addSeparator();
    standard->addAction(menuAction(QStringLiteral("Preview")));
}

// Searches the menus level by level: first the entries of all top menus from left to right, then
// those of the submenus. Where a caption occurs twice, the first hit counts; "Options..." gives
// the entry under "Report" and not the one under "Ansicht" or "View". Returns null if no entry has
// this text.
QAction* Tfrm_ReportDesigner::menuAction(const QString& caption) const {
    QList<QMenu*> menus;
    for (QAction* top : m_menuBar->actions())
        if (top->menu())
            menus.append(top->menu());
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->text() == caption)
                return action;
            if (action->menu())
                menus.append(action->menu());
        }
    }
    return nullptr;
}

// --- showing ---

void Tfrm_ReportDesigner::showEvent(QShowEvent* event) {
    Tfrm_BaseForm::showEvent(event);
    // Both paths end in a slash because file names are appended to them directly. They are set
    // here and not in the constructor, so until the window is first shown openFolder() falls back
    // on the program folder and the recent list stays empty.
    sgMandantPath = QDir(m_programFolder).absolutePath() + QLatin1Char('/');
    sgInitDir =
        QFileInfo(ProgramFolder::settingsFile(m_programFolder, QStringLiteral("ykt.Ini"))).absolutePath() +
        QLatin1Char('/');
    // Has to come after sgInitDir is set: while that is empty, the function leaves the menu empty.
    procRecentInMenu();
    // The arrow keys work on the template straight away.
    m_canvas->setFocus();
}

// The folder in which the open dialogs start. The standalone variant prefers the user's own
// templates if that folder exists; otherwise "Report" is returned, whether it exists or not.
QString Tfrm_ReportDesigner::openFolder() const {
    const QDir folder(sgMandantPath.isEmpty() ? m_programFolder : sgMandantPath);
    const QString own = QStringLiteral("Formular/Vorlagen");
    if (m_variant == Variant::Standalone && folder.exists(own))
        return folder.absoluteFilePath(own);
    return folder.absoluteFilePath(QStringLiteral("Report"));
}

// Refills the menu from the list in ykt.Ini, when the window is shown and after each save.
void Tfrm_ReportDesigner::procRecentInMenu() {
    m_recentMenu->clear();
    if (sgInitDir.isEmpty())
        return;
    for (const QString& path : RecentTemplates(sgInitDir + QStringLiteral("ykt.Ini")).entries()) {
        QString caption = path;
        // A menu takes a single "&" as the mark for a shortcut letter and doesn't display it, so
        // it is doubled. "R&D.fr3" becomes "R&&D.fr3" in the entry, and funcFilename() turns it
        // back before the file is opened.
        QAction* entry = m_recentMenu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this,
                [this, entry] { openTemplate(funcFilename(entry->text())); });
    }
}

// The exact reverse of the doubling in procRecentInMenu(). The path is read back from the entry's
// text, so the two replacements have to be changed together.
QString Tfrm_ReportDesigner::funcFilename(const QString& sFil) {
    QString name = sFil;
    return name.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Rebuilds the page tabs and keeps the page on show if it still exists. With the second of three
// pages showing, the index stays 1 after the third is deleted; if the second itself goes, it isn't
// found any more and the first page is shown.
void Tfrm_ReportDesigner::updatePages() {
    m_syncing = true;
    const QList<ReportPage*> pages = m_document->report()->items<ReportPage>();
    const int keep = int(pages.indexOf(m_canvas->page()));
    while (m_pageTabs->count() > 0) m_pageTabs->removeTab(0);
    for (ReportPage* page : pages)
        m_pageTabs->addTab(page->objectName().isEmpty() ? QStringLiteral("Seite") : page->objectName());
    // A report with a single page needs no tabs, so the bar is hidden.
    m_pageTabs->setVisible(pages.size() > 1);
    const int current = keep >= 0 ? keep : 0;
    m_pageTabs->setCurrentIndex(current);
    m_syncing = false;
    // Done explicitly and after the flag is down, because the tab handler has ignored all the
    // index changes above. For a report without pages this passes null.
    m_canvas->setPage(pages.value(current));
}

// The lookups may find nothing, hence the checks. The tool tip is the one place in this window
// where unsaved changes can be read off without trying to leave.
void Tfrm_ReportDesigner::updateActions() {
    const bool modified = m_document->isModified();
    if (QAction* save = menuAction(QStringLiteral("Save")))
        save->setToolTip(modified ? QStringLiteral("Speichern (geändert)") : QStringLiteral("Speichern"));
    if (QAction* removePage = menuAction(QStringLiteral("Delete Page")))
        removePage->setEnabled(m_document->report()->items<ReportPage>().size() > 1);
}

// Builds the tree of report, pages, bands and objects from scratch after each change. The items
// hold pointers to the elements, so rebuilding also drops those of elements that have been
// deleted.
void Tfrm_ReportDesigner::refreshReportTree() {
    m_reportTree->clear();
    const auto add = [](QTreeWidgetItem* parent, ReportElement* element, const QString& text) {
        auto* item = new QTreeWidgetItem(parent, {text});
        item->setData(0, kElementRole, QVariant::fromValue(static_cast<void*>(element)));
        return item;
    };
    auto* root = new QTreeWidgetItem(
        m_reportTree, {m_document->report()->title().isEmpty() ? QStringLiteral("Bericht")
                                                               : m_document->report()->title()});
    root->setData(0, kElementRole, QVariant::fromValue(static_cast<void*>(m_document->report())));
    for (ReportPage* page : m_document->report()->items<ReportPage>()) {
        QTreeWidgetItem* pageItem = add(root, page, page->objectName());
        for (ReportBand* band : page->items<ReportBand>()) {
            QTreeWidgetItem* bandItem = add(pageItem, band, ReportDesignDocument::bandCaption(band->kind()));
            for (ReportObject* object : band->items<ReportObject>()) {
                QString text = object->objectName();
                // Texts show the first 40 characters of their content behind the name, so they can
                // be told apart.
                if (const auto* t = qobject_cast<TextObject*>(object))
                    text += QStringLiteral(": ") + t->text().left(40);
                add(bandItem, object, text);
            }
        }
    }
    // Opens the report and its pages, so that the bands are visible while the objects in them stay
    // folded.
    m_reportTree->expandToDepth(1);
    // Clearing the tree has dropped the highlighting, so it is put back from the document's
    // selection.
    syncSelection();
}

// Sums up in one string everything the data tree is built from: names and queries of the data sets
// and names of the variables. Values of variables are left out because the tree doesn't show them.
QString Tfrm_ReportDesigner::dataSignature() const {
    QStringList parts;
    for (const ReportDataSet* set : m_document->report()->items<ReportDataSet>())
        parts << set->objectName() << set->sql();
    for (const ReportVariable* variable : m_document->report()->items<ReportVariable>())
        parts << variable->objectName();
    // The separator is a control character that names don't normally contain. Without it "ab" and
    // "c" would give the same string as "a" and "bc", and the change would go unnoticed.
    return parts.join(QChar(0x1F));
}

void Tfrm_ReportDesigner::refreshDataTree() {
    // Remembered before the filling starts, so that later changes to the report are compared with
    // the state this tree was built from.
    m_dataSignature = dataSignature();
    m_dataTree->clear();
    const auto add = [](QTreeWidgetItem* parent, const QString& text, const QString& expression) {
        auto* item = new QTreeWidgetItem(parent, {text});
        item->setData(0, kExpressionRole, expression);
        return item;
    };
    auto* sets = new QTreeWidgetItem(m_dataTree, {QStringLiteral("Datenmengen")});
    const QList<ReportDataSet*> dataSets = m_document->report()->items<ReportDataSet>();
    // Each data set is read on its own. If its query fails, the message appears beneath it as a
    // line without an expression, which can be neither dragged nor inserted, and the remaining
    // sets are still filled.
    for (ReportDataSet* set : dataSets) {
        QTreeWidgetItem* setItem = add(sets, set->objectName(), QString());
        try {
            // An engine of its own, so that a connection it opens is closed again at once: the
            // database accepts one program at a time.
            ReportEngine engine(m_database, m_programFolder);
            // The fields become expressions of the form [set.field]: field Name of data set T
            // gives "[T.Name]", ready to be placed in a text.
            for (const QString& field : fieldsOfQuery(engine.databaseFor(*m_document->report()), set->sql()))
                add(setItem, field, QStringLiteral("[%1.%2]").arg(set->objectName(), field));
        } catch (const SqlError& e) {
            add(setItem, QStringLiteral("Fehler: ") + e.text(), QString());
        } catch (const ReportError& e) {
            add(setItem, QStringLiteral("Fehler: ") + e.text(), QString());
        }
    }
    auto* variables = new QTreeWidgetItem(m_dataTree, {QStringLiteral("Variablen")});
    for (ReportVariable* variable : m_document->report()->items<ReportVariable>())
        add(variables, variable->objectName(), QStringLiteral("[%1]").arg(variable->objectName()));
    auto* system = new QTreeWidgetItem(m_dataTree, {QStringLiteral("Systemwerte")});
    for (const char* name : {"Page", "TotalPages", "Date", "Time", "Line"})
        add(system, QString::fromLatin1(name), QStringLiteral("[%1]").arg(QString::fromLatin1(name)));
    sets->setExpanded(true);
    variables->setExpanded(true);
}

// Passes the document's selection to the property editor and highlights the same elements in the
// report tree. Selecting items in code doesn't emit itemClicked, so nothing comes back to the
// document from here.
void Tfrm_ReportDesigner::syncSelection() {
    m_inspector->setElements(m_document->selection().isEmpty() ? QList<ReportElement*>{}
                                                               : m_document->selection());
    QTreeWidgetItemIterator it(m_reportTree);
    m_reportTree->clearSelection();
    for (; *it; ++it)
        if (m_document->selection().contains(elementOf(*it)))
            (*it)->setSelected(true);
}

// Inside the main program the window keeps its fixed title; the file name is shown only by the
// standalone variant.
void Tfrm_ReportDesigner::updateCaption() {
    if (m_variant != Variant::Standalone)
        return;
    const QString name = QFileInfo(m_document->fileName()).fileName();
    setWindowTitle(name.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + name);
}

// --- files ---

bool Tfrm_ReportDesigner::queryUnsaved() {
    if (!m_document->isModified())
        return true;
    const QString name = m_document->fileName().isEmpty() ? QStringLiteral("Unbenannt")
                                                          : QFileInfo(m_document->fileName()).fileName();
    switch (Dialogs::confirmation(this,
                                  QStringLiteral("Die Vorlage „%1“ wurde geändert.\nSollen die Änderungen "
                                                 "gespeichert werden?")
                                      .arg(name),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return frxDesigner1SaveReport(false);
        case QMessageBox::No:
            return true;
        default:
            return false;
    }
}

void Tfrm_ReportDesigner::newReport() {
    if (queryUnsaved())
        m_document->newReport();
}

// Takes over the content of an existing template as a starting point. The file is read here and
// passed on with adopt(), whereas opening goes through load() with the path. A file that can't be
// opened is thrown as a ReportError too, so that there is one place for the message.
void Tfrm_ReportDesigner::newFromTemplate() {
    if (!queryUnsaved())
        return;
    const QString path =
        Dialogs::openFileName(this, QStringLiteral("Neue Vorlage nach Vorlage"), openFolder(),
                              QStringLiteral("Vorlagen (*.fr3);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ReportError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden. %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        m_document->adopt(ReportXml::read(file.readAll()));
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
    }
}

void Tfrm_ReportDesigner::openWithDialog() {
    if (!queryUnsaved())
        return;
    const QString path = Dialogs::openFileName(this, QStringLiteral("Vorlage öffnen"), openFolder(),
                                               QStringLiteral("Vorlagen (*.fr3);;Alle Dateien (*)"));
    // Asked about the changes already, before the dialog.
    if (!path.isEmpty())
        loadTemplate(path);
}

// For callers that haven't asked about unsaved changes yet, such as the recent list. If the user
// cancels, the file isn't touched and the result is false.
bool Tfrm_ReportDesigner::openTemplate(const QString& path) {
    return queryUnsaved() && loadTemplate(path);
}

// Loads without asking about unsaved changes, so callers must have gone through queryUnsaved()
// first.
bool Tfrm_ReportDesigner::loadTemplate(const QString& path) {
    try {
        m_document->load(path);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
        return false;
    }
    // A preview still on show belongs to the previous template. Going to the design tab releases
    // it through the tab handler.
    m_tabs->setCurrentIndex(0);
    return true;
}

// Saves under the present name, or asks for one if SaveAs is set or the template has none yet. The
// result tells queryUnsaved() whether the template really reached the file; false means that the
// dialog was cancelled or writing failed.
bool Tfrm_ReportDesigner::frxDesigner1SaveReport(bool SaveAs) {
    QString path = m_document->fileName();
    if (SaveAs || path.isEmpty()) {
        path = Dialogs::saveFileName(this, QStringLiteral("Vorlage speichern unter"), QString(), QString());
        if (path.isEmpty())
            return false;
    }
    // A template whose expressions do not parse is saved all the same, with a warning: work in
    // progress must not be lost.
    const QString problem = m_document->checkExpressions();
    try {
        m_document->save(path);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
        return false;
    }
    // The template is already saved at this point. If the recent list can't be written, that is
    // reported, but the save still counts as successful and the window may be closed.
    try {
        RecentTemplates(sgInitDir + QStringLiteral("ykt.Ini")).add(path);
    } catch (const std::runtime_error&) {
        Dialogs::error(this,
                       QStringLiteral("Die Liste der zuletzt gespeicherten Vorlagen (ykt.Ini) kann nicht "
                                      "geschrieben werden."));
    }
    // Saving may have added a path to the list and given the template a new name, so the menu and
    // the title are brought up to date.
    procRecentInMenu();
    updateCaption();
    // Told only after saving, so that the message can truthfully say the file was written.
    if (!problem.isEmpty())
        Dialogs::information(
            this, QStringLiteral("Die Vorlage wurde gespeichert, enthält aber einen Fehler:\n") + problem);
    return true;
}

// Closing a dialog by its title bar, by close() or by reject() ends in done(), which makes it the
// one place for the question. Returning without calling the base class keeps the window open.
void Tfrm_ReportDesigner::done(int result) {
    if (!queryUnsaved())
        return;
    Tfrm_BaseForm::done(result);
}

void Tfrm_ReportDesigner::keyPressEvent(QKeyEvent* event) {
    // Escape leaves an insert tool or a selection in the canvas, never the whole window.
    if (event->key() == Qt::Key_Escape)
        return;
    Tfrm_BaseForm::keyPressEvent(event);
}

// --- preview ---

bool Tfrm_ReportDesigner::buildPreview() {
    ReportElement* fault = nullptr;
    const QString problem = m_document->checkExpressions(&fault);
    if (!problem.isEmpty()) {
        Dialogs::error(this, problem);
        // The element with the faulty expression is selected, so the user finds it highlighted on
        // returning to the design.
        if (fault)
            m_document->select({fault});
        return false;
    }
    // The engine reads templates from files: the template as it stands goes through "temp".
    const QString tempFolder = QDir(m_programFolder).filePath(QStringLiteral("temp"));
    QDir().mkpath(tempFolder);
    const QString name = m_document->fileName().isEmpty() ? QStringLiteral("Unbenannt.fr3")
                                                          : QFileInfo(m_document->fileName()).fileName();
    const QString path = QDir(tempFolder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportXml::write(*m_document->report())) < 0) {
        Dialogs::error(this,
                       QStringLiteral("Die Vorschau kann nicht angelegt werden: %1").arg(file.errorString()));
        return false;
    }
    // Closing writes out what QFile still holds in its buffer. The runner opens the file by its
    // path and could otherwise read a shortened template.
    file.close();
    // Removes an earlier preview and starts with a new runner, so that no variables set for the
    // last preview carry over into this one.
    releasePreview();
    try {
        m_report->loadFromFile(path);
    } catch (const ReportError& e) {
        Dialogs::error(this, e.text());
        return false;
    }
    if (!choosePreviewIds()) {
        QFile::remove(path);
        releasePreview();
        return false;
    }
    const bool built = m_report->prepareReport();
    // The file is no longer needed once the report has been built, whether or not that succeeded.
    QFile::remove(path);
    if (!built)
        return false;
    m_report->setOutlineVisible(m_variant == Variant::MainProgram);
    m_report->setOutlineWidth(m_variant == Variant::MainProgram ? 121 : 120);
    m_preview = new ReportPreview(*m_report, m_previewHost);
    // The preview is a dialog; without its window flags it can be laid out as part of the tab
    // instead of opening as a window of its own.
    m_preview->setWindowFlags(Qt::Widget);
    // The preview's own close button leads back to the design, once the preview has finished
    // closing: going back deletes it.
    connect(
        m_preview, &QDialog::finished, this, [this] { m_tabs->setCurrentIndex(0); }, Qt::QueuedConnection);
    m_previewHost->layout()->addWidget(m_preview);
    m_preview->show();
    return true;
}

// Asks for the event and the group when the template declares these variables but leaves them
// blank. Returns false only if the user cancels the choice; in the other cases the preview is
// built with what is there.
bool Tfrm_ReportDesigner::choosePreviewIds() {
    const QVariantMap variables = m_report->variables();
    // True only for a variable that exists and is blank, with names compared regardless of case. A
    // missing variable gives false, so templates that don't use it raise no question. A value of "
    // " counts as blank, "12" as set.
    const auto unset = [&variables](const QString& name) {
        for (auto it = variables.begin(); it != variables.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value().toString().trimmed().isEmpty();
        return false;
    };
    const QString eventName = QStringLiteral("Veranstaltung_id");
    const QString groupName = QStringLiteral("Gruppe_id");
    const bool needsEvent = unset(eventName);
    const bool needsGroup = unset(groupName);
    if (!needsEvent && !needsGroup)
        return true;
    try {
        PreviewChoiceDialog dialog(m_report->databaseFor(*m_report->report()), needsGroup, this);
        // With nothing to choose from, the template is built as it stands.
        if (dialog.cbx_Veranstaltung->count() == 0)
            return true;
        // Starts from the choice made for the previous preview, so that switching back and forth
        // between design and preview doesn't mean searching for the same group again.
        dialog.preselect(m_previewEventId, m_previewGroupId);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        m_previewEventId = dialog.eventId();
        m_previewGroupId = dialog.groupId();
    } catch (const SqlError&) {
        return true;  // a template that cannot reach its data says so when it is built
    } catch (const ReportError&) {
        return true;
    }
    // Only blank variables are filled. If the template says Gruppe_id = 7 and leaves the event
    // blank, the dialog is opened without need of a group and the 7 stays.
    if (needsEvent)
        m_report->setVariable(eventName, m_previewEventId);
    // A group id of 0 or less isn't passed on; the variable then stays blank.
    if (needsGroup && m_previewGroupId > 0)
        m_report->setVariable(groupName, m_previewGroupId);
    return true;
}

void Tfrm_ReportDesigner::releasePreview() {
    // A connection the report opened for its alias is given up with the component, so that the
    // main program can open the database while the designer stays open.
    delete m_preview;
    // The preview was made from the old runner and therefore goes first. The new runner is created
    // before the assignment destroys the old one, so m_report always points to a usable object.
    m_report = std::make_unique<ReportRunner>(m_database, m_programFolder, this);
}

// --- editing ---

void Tfrm_ReportDesigner::editElement(ReportElement* element) {
    if (qobject_cast<TextObject*>(element))
        editLongText(element, QStringLiteral("text"));
    else if (element)
        showPropertiesDialog(element, ReportDesignDocument::describe(element));
}

// Edits one property of any element, chosen by its name, in a large window. It serves the content
// of texts as well as the queries of data sets; the hint above the editor depends on which it is.
void Tfrm_ReportDesigner::editLongText(ReportElement* element, const QString& property) {
    QDialog dialog(this);
    dialog.setWindowTitle(PropertyEditor::label(property) + QStringLiteral(" – ") +
                          ReportDesignDocument::describe(element));
    auto* layout = new QVBoxLayout(&dialog);
    auto* hint =
        new QLabel(property == QLatin1String("sql")
                       ? QStringLiteral("Parameter „:Name“ erhalten die Werte der Berichtsvariablen.")
                       : QStringLiteral("Ausdrücke stehen in eckigen Klammern, z. B. [T.Name] oder "
                                        "Seite [Page] von [TotalPages]."),
                   &dialog);
    layout->addWidget(hint);
    auto* editor = new QPlainTextEdit(&dialog);
    editor->setObjectName(QStringLiteral("txt_Editor"));
    // Read through Qt's property system by name but written back through the document, so that the
    // change is announced and the views follow. The temporary byte array lives until the end of
    // the statement, which is long enough for the call.
    editor->setPlainText(element->property(property.toLatin1().constData()).toString());
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    editor->setFont(mono);
    layout->addWidget(editor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 360);
    if (dialog.exec() == QDialog::Accepted)
        m_document->setProperty({element}, property.toLatin1().constData(), editor->toPlainText());
}

// Shows the property table in a dialog, used for pages, the report and objects other than texts.
// The editor works on the document itself, so there is nothing to confirm or take back when the
// dialog closes, and one "Close" button is enough.
void Tfrm_ReportDesigner::showPropertiesDialog(ReportElement* element, const QString& caption) {
    QDialog dialog(this);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* editor = new PropertyEditor(*m_document, &dialog);
    editor->setElements({element});
    connect(editor, &PropertyEditor::longTextRequested, this, &Tfrm_ReportDesigner::editLongText);
    layout->addWidget(editor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(460, 420);
    dialog.exec();
}

// Manages the elements of one kind: a list with buttons on the left, the properties of the current
// entry on the right, and for data sets the query below them. The local functions work together:
// "items" collects the elements, "fill" rebuilds the list and picks an entry, and the change of
// entry loads the right-hand side.
void Tfrm_ReportDesigner::showElementList(const QString& tagName, const QString& caption) {
    QDialog dialog(this);
    dialog.setWindowTitle(caption);
    auto* layout = new QHBoxLayout(&dialog);
    auto* left = new QVBoxLayout;
    auto* list = new QListWidget(&dialog);
    left->addWidget(list);
    auto* add = new QPushButton(QStringLiteral("Neu"), &dialog);
    auto* remove = new QPushButton(QStringLiteral("Löschen"), &dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    left->addLayout(row);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* editor = new PropertyEditor(*m_document, &dialog);
    connect(editor, &PropertyEditor::longTextRequested, this, &Tfrm_ReportDesigner::editLongText);
    right->addWidget(editor, 1);
    // Stays null for variables and styles. The handler for the current entry captures this pointer
    // by value, so the query field has to be created before that connection is made.
    QPlainTextEdit* sql = nullptr;
    if (tagName == QLatin1String("dataset")) {
        right->addWidget(new QLabel(QStringLiteral("SQL (Parameter „:Name“ aus den Variablen):"), &dialog));
        sql = new QPlainTextEdit(&dialog);
        sql->setFont(QFont(QStringLiteral("monospace")));
        right->addWidget(sql, 1);
        auto* apply = new QPushButton(QStringLiteral("SQL übernehmen"), &dialog);
        right->addWidget(apply, 0, Qt::AlignRight);
        // The query is taken over only by this button. Changing to another entry replaces the text
        // in the field, and anything not applied by then is lost.
        connect(apply, &QPushButton::clicked, &dialog, [this, editor, sql] {
            if (!editor->elements().isEmpty())
                m_document->setProperty(editor->elements(), "sql", sql->toPlainText());
        });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::accept);
    right->addWidget(buttons);
    layout->addLayout(right, 2);

    const auto items = [this, tagName] {
        QList<ReportElement*> found;
        for (ReportElement* element : m_document->report()->elements())
            if (element->tagName() == tagName)
                found.append(element);
        return found;
    };
    // Rebuilds the list and selects the given element. If that is null or not among the entries,
    // the first entry is selected, so the right-hand side has something to show as long as the
    // list isn't empty.
    const auto fill = [list, items](ReportElement* current) {
        list->clear();
        for (ReportElement* element : items()) {
            auto* entry = new QListWidgetItem(element->objectName(), list);
            entry->setData(kElementRole, QVariant::fromValue(static_cast<void*>(element)));
            if (element == current)
                list->setCurrentItem(entry);
        }
        if (!list->currentItem() && list->count() > 0)
            list->setCurrentRow(0);
    };
    connect(list, &QListWidget::currentItemChanged, &dialog, [editor, sql](QListWidgetItem* entry) {
        auto* element =
            entry ? static_cast<ReportElement*>(entry->data(kElementRole).value<void*>()) : nullptr;
        editor->setElements(element ? QList<ReportElement*>{element} : QList<ReportElement*>{});
        if (sql)
            sql->setPlainText(element ? element->property("sql").toString() : QString());
    });
    // The new element is handed to "fill" and becomes the current entry, ready to be named.
    connect(add, &QPushButton::clicked, &dialog,
            [this, tagName, fill] { fill(m_document->insertReportItem(tagName)); });
    connect(remove, &QPushButton::clicked, &dialog, [this, list, fill] {
        // Without a current entry, as in an empty list, the button does nothing. After the removal
        // the list is rebuilt and the first remaining entry selected.
        if (QListWidgetItem* entry = list->currentItem()) {
            m_document->remove({static_cast<ReportElement*>(entry->data(kElementRole).value<void*>())});
            fill(nullptr);
        }
    });
    // Renaming in the property table shows in the list.
    connect(m_document, &ReportDesignDocument::changed, &dialog, [list] {
        // The dialog is the receiver of this connection, so it ends when the dialog does. The
        // document lives on and would otherwise call into a list that no longer exists.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(
                static_cast<ReportElement*>(list->item(i)->data(kElementRole).value<void*>())->objectName());
    });
    fill(nullptr);
    dialog.resize(820, 520);
    dialog.exec();
}

// Grid width and snapping belong to the canvas and not to the template, so changing them doesn't
// touch the document. They take effect on OK only.
void Tfrm_ReportDesigner::designerOptions() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Designer-Optionen"));
    auto* form = new QFormLayout(&dialog);
    auto* grid = new QDoubleSpinBox(&dialog);
    grid->setRange(0.1, 20);
    grid->setDecimals(1);
    grid->setSingleStep(0.5);
    grid->setSuffix(QStringLiteral(" mm"));
    grid->setValue(m_canvas->grid());
    form->addRow(QStringLiteral("Rasterweite:"), grid);
    auto* snap = new QCheckBox(QStringLiteral("Am Raster ausrichten"), &dialog);
    snap->setChecked(m_canvas->snapToGrid());
    form->addRow(snap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_canvas->setGrid(grid->value());
    m_canvas->setSnapToGrid(snap->isChecked());
}

// Searches the texts of the whole report and selects the next hit. Asks for the text on a new
// search, or if "Find Next" is used before anything was searched for. Upper and lower case make no
// difference.
void Tfrm_ReportDesigner::find(bool again) {
    if (!again || m_findText.isEmpty()) {
        QString text = m_findText;
        if (!Dialogs::inputQuery(this, QStringLiteral("Suchen"), QStringLiteral("Text:"), text) ||
            text.isEmpty())
            return;
        m_findText = text;
    }
    // All text objects of all pages in order, starting after the current selection.
    QList<TextObject*> texts;
    for (ReportPage* page : m_document->report()->items<ReportPage>())
        for (ReportBand* band : page->items<ReportBand>())
            for (ReportObject* object : band->items<ReportObject>())
                if (auto* text = qobject_cast<TextObject*>(object))
                    texts.append(text);
    const QList<ReportObject*> selected = m_document->selectedObjects();
    const qsizetype start =
        selected.isEmpty() ? -1 : texts.indexOf(qobject_cast<TextObject*>(selected.last()));
    // Goes once round the list, beginning behind the last selected text. With five texts and index
    // 3 selected, the order is 4, 0, 1, 2, 3; the selected one comes last, so a sole hit is found
    // again. If nothing or no text is selected, start is -1 and the search begins at 0. An empty
    // list never enters the loop, so there is no division by zero.
    for (qsizetype i = 1; i <= texts.size(); ++i) {
        TextObject* text = texts[(start + i) % texts.size()];
        if (text->text().contains(m_findText, Qt::CaseInsensitive)) {
            // A text's parent is its band, and the band's parent is the page whose tab has to come
            // to the front before the text can be shown.
            auto* page = qobject_cast<ReportPage*>(text->parent()->parent());
            m_pageTabs->setCurrentIndex(int(m_document->report()->items<ReportPage>().indexOf(page)));
            m_document->select({text});
            m_canvas->ensureVisible(text);
            return;
        }
    }
    Dialogs::information(this, QStringLiteral("Der Text „%1“ wurde nicht gefunden.").arg(m_findText));
}

// Replaces in all objects of all pages, whatever is selected. The search text must not be empty,
// but the replacement may be, which deletes the text found; only cancelling stops it. The search
// text is remembered for "Find Next".
void Tfrm_ReportDesigner::replace() {
    QString text = m_findText;
    if (!Dialogs::inputQuery(this, QStringLiteral("Ersetzen"), QStringLiteral("Suchen nach:"), text) ||
        text.isEmpty())
        return;
    QString replacement;
    if (!Dialogs::inputQuery(this, QStringLiteral("Ersetzen"), QStringLiteral("Ersetzen durch:"),
                             replacement))
        return;
    m_findText = text;
    QList<ReportObject*> objects;
    for (ReportPage* page : m_document->report()->items<ReportPage>())
        for (ReportBand* band : page->items<ReportBand>()) objects.append(band->items<ReportObject>());
    const int count = m_document->replaceText(objects, text, replacement);
    Dialogs::information(this, count == 0
                                   ? QStringLiteral("Der Text „%1“ wurde nicht gefunden.").arg(text)
                                   : QStringLiteral("Der Text wurde in %1 Objekt(en) ersetzt.").arg(count));
}

void Tfrm_ReportDesigner::cut() {
    copy();
    m_document->deleteSelection();
}

// Puts the selected objects on the clipboard as XML in two forms: under the designer's own format
// and as plain text, which can be pasted into a text editor. An empty selection leaves the
// clipboard as it is. The clipboard takes ownership of the data object.
void Tfrm_ReportDesigner::copy() {
    const QByteArray xml = m_document->copySelection();
    if (xml.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(kMimeType, xml);
    data->setText(QString::fromUtf8(xml));
    QGuiApplication::clipboard()->setMimeData(data);
}

void Tfrm_ReportDesigner::paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Falls back on plain text, so that XML copied from a text editor can be pasted as well.
    const QByteArray xml = data->hasFormat(kMimeType) ? data->data(kMimeType) : data->text().toUtf8();
    // Objects go into the current band, or into the first band of the page on show if there is
    // none. A page without bands takes nothing.
    ReportBand* band = m_document->currentBand();
    if (!band && m_canvas->page())
        band = m_canvas->page()->items<ReportBand>().value(0);
    if (band)
        m_document->paste(xml, band);
}

// Lines up the selected objects; "how" is the button's position in buildAlignmentBar(). The new
// rectangles are collected first and handed to the document in one call at the end, in the same
// order as the objects.
void Tfrm_ReportDesigner::align(int how) {
    const QList<ReportObject*> objects = m_document->selectedObjects();
    if (objects.isEmpty())
        return;
    // The first object selected is the measure for the others.
    auto* first = qobject_cast<ReportObject*>(m_document->selection().first());
    // The first selected element may be something other than an object, such as a band. In that
    // case the first object in the selection serves as the measure.
    const QRectF measure = first ? first->rect() : objects[0]->rect();
    QList<QRectF> geometry;
    for (ReportObject* object : objects) {
        QRectF r = object->rect();
        // Moving keeps an object's size. With a measure from 20 to 50 and an object 10 wide,
        // "left" puts it at 20 and "right" at 40. Setting width or height keeps the left or top
        // edge where it is.
        switch (how) {
            case 0:
                r.moveLeft(measure.left());
                break;
            case 1:
                r.moveRight(measure.right());
                break;
            case 2:
                r.moveTop(measure.top());
                break;
            case 3:
                r.moveBottom(measure.bottom());
                break;
            case 4:
                r.setWidth(measure.width());
                break;
            case 5:
                r.setHeight(measure.height());
                break;
            default: {
                // Centring ignores the measure and uses the printable width of the object's own
                // page. A sheet 210 wide with margins of 10 on both sides leaves 190, so an object
                // 40 wide goes to 75. The object has to lie in a band directly on a page, since
                // the page is found as the parent's parent.
                const auto* page = qobject_cast<ReportPage*>(object->parent()->parent());
                const double width = page->sheetSize().width() - page->marginLeft() - page->marginRight();
                r.moveLeft((width - r.width()) / 2);
            }
        }
        geometry.append(r);
    }
    m_document->setGeometry(objects, geometry, QStringLiteral("Ausrichten"));
}

// --- help ---

QString Tfrm_ReportDesigner::manualPath() const {
    const QDir folder(m_programFolder);
    const QString compiled = folder.filePath(QStringLiteral("UserManual-GER.chm"));
    return QFile::exists(compiled) ? compiled : folder.filePath(QStringLiteral("UserManual-GER.html"));
}

void Tfrm_ReportDesigner::openManual() {
    // A missing manual shows nothing; the open request's result is not looked at.
    const QString path = manualPath();
    if (QFile::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Tfrm_ReportDesigner::about() {
    Dialogs::information(this, QStringLiteral("Berichtsdesigner für die Vorlagen von KranzlwettEx.\n\n"
                                              "Vorlagen liegen im Ordner „Report“ neben dem Programm; "
                                              "eigene Vorlagen im Ordner „Formular/Vorlagen“."));
}
