/*
 * Holds the template open in the report designer, together with its file name, the selection and
 * the undo stack. Edits are pushed as commands inside a Step, which makes them one undo entry;
 * pushing a command carries it out at once. When the stack's index moves, by an edit, undo or
 * redo, elements no longer in the template drop out of the selection and changed() is emitted.
 * Opening or creating a template goes through replaceReport, which starts with an empty undo
 * history. Clipboard contents travel as the XML of a small template.
 */
#include "ReportDesignDocument.h"

#include "Expression.h"
#include "ReportEditCommands.h"
#include "ReportError.h"
#include "ReportModel.h"
#include "ReportXml.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSaveFile>
#include <QUndoStack>
#include <algorithm>

namespace {

// One undo step for everything done while it lives.
class Step {
  public:
    // Steps may nest: an inner one becomes part of the outer, and only the outer text is shown.
    // The stack holds back indexChanged until the outermost macro ends, so pruning and changed()
    // happen once for the whole step. A macro without commands still makes an undo entry, which is
    // why many callers look for real changes first.
    Step(QUndoStack* stack, const QString& text) : m_stack(stack) { m_stack->beginMacro(text); }
    ~Step() { m_stack->endMacro(); }

  private:
    QUndoStack* m_stack;
};

// The caption shown to the user; a tag without one is returned as it is.
QString tagCaption(const QString& tag) {
    if (tag == QLatin1String("text"))
        return QStringLiteral("Text");
    if (tag == QLatin1String("picture"))
        return QStringLiteral("Bild");
    if (tag == QLatin1String("line"))
        return QStringLiteral("Linie");
    if (tag == QLatin1String("rect"))
        return QStringLiteral("Rechteck");
    if (tag == QLatin1String("checkbox"))
        return QStringLiteral("Kontrollkästchen");
    if (tag == QLatin1String("dataset"))
        return QStringLiteral("Datenmenge");
    if (tag == QLatin1String("variable"))
        return QStringLiteral("Variable");
    if (tag == QLatin1String("style"))
        return QStringLiteral("Stil");
    if (tag == QLatin1String("page"))
        return QStringLiteral("Seite");
    return tag;
}

// The prefix of the names given to new elements.
QString namePrefix(const QString& tag) {
    // Only some prefixes differ from the captions: a checkbox is captioned Kontrollkästchen but
    // named CheckBox1, a dataset becomes Daten1. A text takes its caption and becomes Text1.
    if (tag == QLatin1String("dataset"))
        return QStringLiteral("Daten");
    if (tag == QLatin1String("checkbox"))
        return QStringLiteral("CheckBox");
    if (tag == QLatin1String("rect"))
        return QStringLiteral("Rechteck");
    return tagCaption(tag);
}

// The position among the siblings, or -1 for an element without a parent element.
int indexInParent(const ReportElement* element) {
    const auto* parent = qobject_cast<const ReportElement*>(element->parent());
    return parent ? int(parent->elements().indexOf(const_cast<ReportElement*>(element))) : -1;
}

void collectNames(const ReportElement* element, QStringList& names) {
    if (!element->objectName().isEmpty())
        names.append(element->objectName());
    for (const ReportElement* child : element->elements()) collectNames(child, names);
}

}  // namespace

ReportDesignDocument::ReportDesignDocument(QObject* parent) : QObject(parent), m_undo(new QUndoStack(this)) {
    // Connected before newReport() runs, so the signal is handled from the first template on.
    connect(m_undo, &QUndoStack::indexChanged, this, [this] {
        pruneSelection();
        emit changed();
    });
    newReport();
}

ReportDesignDocument::~ReportDesignDocument() {
    // The commands may hold elements of the template; they go first, quietly.
    m_undo->blockSignals(true);
    // Deleted by hand, because as a child object the stack would otherwise live until the QObject
    // base is destroyed, after the member m_report.
    delete m_undo;
}

// The start template has one page with a title band 20 high, so there is a band to insert into
// straight away.
void ReportDesignDocument::newReport() {
    auto report = std::make_unique<ReportTemplate>();
    auto* page = new ReportPage(report.get());
    page->setObjectName(QStringLiteral("Seite1"));
    auto* title = new ReportBand(page);
    title->setKind(ReportBand::ReportTitle);
    title->setHeight(20);
    replaceReport(std::move(report), QString());
}

void ReportDesignDocument::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden. %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    // The XML is parsed before replaceReport is entered, so a file that cannot be read throws and
    // leaves the open template, its selection and its history alone.
    replaceReport(ReportXml::read(file.readAll()), path);
}

// The template comes in without a file name, unlike one that was loaded.
void ReportDesignDocument::adopt(std::unique_ptr<ReportTemplate> report) {
    replaceReport(std::move(report), QString());
}

void ReportDesignDocument::save(const QString& path) {
    // QSaveFile writes beside the target and puts the new file in its place only in commit(), so a
    // failed save keeps the previous file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportXml::write(*m_report)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Die Vorlage kann nicht unter „%1“ gespeichert werden: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Reached only after a successful commit; after a throw the document keeps its old name and
    // still counts as modified.
    m_fileName = path;
    m_undo->setClean();
}

bool ReportDesignDocument::isModified() const {
    // The clean mark sits at the state last saved, so undoing back to exactly that point makes the
    // document unmodified again.
    return !m_undo->isClean();
}

void ReportDesignDocument::replaceReport(std::unique_ptr<ReportTemplate> report, const QString& fileName) {
    // The order matters. Clearing the stack may emit indexChanged and destroys commands that can
    // hold elements of the old template, so that template must still exist then, and the selection
    // must no longer point into it. The signals come last, when template and file name belong
    // together again.
    m_selection.clear();
    m_undo->clear();
    m_report = std::move(report);
    m_fileName = fileName;
    emit reportReplaced();
    emit selectionChanged();
    emit changed();
}

// --- selection ---

bool ReportDesignDocument::contains(const ReportElement* element) const {
    // Compares addresses only: an element taken out by an edit may already be gone.
    QList<const ReportElement*> open{m_report.get()};
    // Only elements reached from the template's root are dereferenced; `element` itself is not.
    while (!open.isEmpty()) {
        const ReportElement* next = open.takeLast();
        if (next == element)
            return true;
        for (const ReportElement* child : next->elements()) open.append(child);
    }
    return false;
}

// Undoing an insertion or redoing a removal takes elements out of the template while the selection
// still lists them. The signal is sent only if something was dropped.
void ReportDesignDocument::pruneSelection() {
    const qsizetype before = m_selection.size();
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [this](ReportElement* e) { return !contains(e); }),
                      m_selection.end());
    if (m_selection.size() != before)
        emit selectionChanged();
}

// Bands and pages in the selection are left out. With objects of a single band, the result follows
// their order in that band and not the order they were selected in; reorder() builds on this.
QList<ReportObject*> ReportDesignDocument::selectedObjects() const {
    QList<ReportObject*> objects;
    for (ReportElement* element : m_selection)
        if (auto* object = qobject_cast<ReportObject*>(element))
            objects.append(object);
    std::stable_sort(objects.begin(), objects.end(), [](ReportObject* a, ReportObject* b) {
        return a->parent() == b->parent() && indexInParent(a) < indexInParent(b);
    });
    return objects;
}

// The first selected element that is a band, or stands directly in one, decides. With only pages
// selected, or nothing, the result is null.
ReportBand* ReportDesignDocument::currentBand() const {
    for (ReportElement* element : m_selection) {
        if (auto* band = qobject_cast<ReportBand*>(element))
            return band;
        if (auto* band = qobject_cast<ReportBand*>(element->parent()))
            return band;
    }
    return nullptr;
}

// Null entries and duplicates are dropped, and a grouped object brings its whole group along. An
// unchanged selection sends no signal, which also keeps listeners that select in response from
// going round in circles; the comparison includes the order.
void ReportDesignDocument::select(const QList<ReportElement*>& elements) {
    QList<ReportElement*> selection;
    for (ReportElement* element : elements) {
        if (!element || selection.contains(element))
            continue;
        auto* object = qobject_cast<ReportObject*>(element);
        if (object && !object->group().isEmpty()) {
            // Members are looked for in the object's own band only, so the same group name in
            // another band is a different group. Selecting one of three members of Gruppe1 selects
            // the three. A grouped object must therefore have a parent here.
            for (ReportObject* member : qobject_cast<ReportElement*>(object->parent())->items<ReportObject>())
                if (member->group() == object->group() && !selection.contains(member))
                    selection.append(member);
        } else {
            selection.append(element);
        }
    }
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void ReportDesignDocument::selectAll() {
    ReportBand* band = currentBand();
    // Without a current band the first page is taken; value(0) gives null when there is none.
    ReportPage* page =
        band ? qobject_cast<ReportPage*>(band->parent()) : m_report->items<ReportPage>().value(0);
    if (!page)
        return;
    // Collects the objects of the page's bands, not the bands themselves.
    QList<ReportElement*> all;
    for (ReportBand* b : page->items<ReportBand>())
        for (ReportObject* object : b->items<ReportObject>()) all.append(object);
    select(all);
}

// --- edits ---

void ReportDesignDocument::setProperty(const QList<ReportElement*>& elements, const char* name,
                                       const QVariant& value) {
    // Elements that do not declare the property, or already have the value, are left out. A mixed
    // selection can thus be passed as it is, and setting the same value again leaves no undo
    // entry.
    QList<ReportElement*> changing;
    for (ReportElement* element : elements)
        if (element->metaObject()->indexOfProperty(name) >= 0 && element->property(name) != value)
            changing.append(element);
    if (changing.isEmpty())
        return;
    Step step(m_undo, QStringLiteral("%1 ändern").arg(QString::fromLatin1(name)));
    for (ReportElement* element : changing) m_undo->push(new SetPropertyCommand(element, name, value));
}

// These are the properties that setTextProperty copies from a style; the two lists have to stay in
// step.
bool ReportDesignDocument::isFontProperty(const QByteArray& name) {
    return name == "fontFamily" || name == "fontSize" || name == "bold" || name == "italic" ||
           name == "textColor";
}

void ReportDesignDocument::setTextProperty(const QList<ReportElement*>& elements, const char* name,
                                           const QVariant& value) {
    QList<TextObject*> texts;
    for (ReportElement* element : elements)
        if (auto* text = qobject_cast<TextObject*>(element))
            texts.append(text);
    if (texts.isEmpty())
        return;
    Step step(m_undo, QStringLiteral("%1 ändern").arg(QString::fromLatin1(name)));
    for (TextObject* text : texts) {
        // A style name the template does not know is treated like no style.
        const ReportStyle* style = text->style().isEmpty() ? nullptr : m_report->style(text->style());
        if (style && isFontProperty(name)) {
            // Changing a font property of a styled text detaches it from the style, but first
            // copies the style's values so that the rest of its look stays. With a style of Arial
            // 10 bold, setting fontSize to 12 leaves the text with Arial 12 bold and no style. The
            // style and the other texts using it are not touched.
            m_undo->push(new SetPropertyCommand(text, "fontFamily", style->fontFamily()));
            m_undo->push(new SetPropertyCommand(text, "fontSize", style->fontSize()));
            m_undo->push(new SetPropertyCommand(text, "bold", style->bold()));
            m_undo->push(new SetPropertyCommand(text, "italic", style->italic()));
            m_undo->push(new SetPropertyCommand(text, "textColor", style->textColor()));
            m_undo->push(new SetPropertyCommand(text, "style", QString()));
        }
        // Compared only now, because the commands above have already taken effect: if the style
        // had the wanted value, detaching is all that remains to be done.
        if (text->property(name) != value)
            m_undo->push(new SetPropertyCommand(text, name, value));
    }
}

void ReportDesignDocument::setGeometry(const QList<ReportObject*>& objects, const QList<QRectF>& geometry,
                                       const QString& text) {
    Step step(m_undo, text);
    // The lists are paired by index; surplus entries in the longer one are ignored.
    for (qsizetype i = 0; i < objects.size() && i < geometry.size(); ++i) {
        ReportObject* object = objects[i];
        const QRectF& r = geometry[i];
        const struct {
            const char* name;
            double now;
            double wanted;
        } values[] = {{"left", object->left(), r.left()},
                      {"top", object->top(), r.top()},
                      {"width", object->width(), r.width()},
                      {"height", object->height(), r.height()}};
        // qFuzzyCompare compares relative to the smaller value and so fails next to zero. With 1
        // added, 0 and 0.00000000000001 count as equal, and rounding noise from dragging makes no
        // command.
        for (const auto& v : values)
            if (!qFuzzyCompare(1 + v.now, 1 + v.wanted))
                m_undo->push(new SetPropertyCommand(object, v.name, v.wanted));
    }
}

void ReportDesignDocument::moveToBand(const QList<ReportObject*>& objects, ReportBand* band,
                                      const QList<QRectF>& geometry) {
    // The outer step joins the change of band and the new positions, so a single undo takes both
    // back. `geometry` holds the rectangles as measured in the new band.
    Step step(m_undo, QStringLiteral("In anderes Band verschieben"));
    for (ReportObject* object : objects)
        m_undo->push(new MoveElementCommand(object, band, int(band->elements().size())));
    setGeometry(objects, geometry, QStringLiteral("Verschieben"));
    select(QList<ReportElement*>(objects.begin(), objects.end()));
}

ReportObject* ReportDesignDocument::insertObject(ReportBand* band, const QString& tagName,
                                                 const QRectF& rect) {
    // A tag that does not make a report object gives null, and nothing is pushed.
    auto* object = qobject_cast<ReportObject*>(createReportElement(tagName, nullptr));
    if (!object)
        return nullptr;
    // The object is named and sized before it is inserted. These settings need no commands of
    // their own, and undo removes the object as a whole.
    object->setObjectName(freeName(namePrefix(tagName)));
    object->setLeft(rect.left());
    object->setTop(rect.top());
    object->setWidth(rect.width());
    object->setHeight(rect.height());
    // New texts in the designer's font: Liberation Sans, Arial's metric twin, 13 pixels high.
    if (auto* text = qobject_cast<TextObject*>(object))
        text->setFontSize(9.75);
    {
        // The inner block ends the step before the selection changes; called on its own, the
        // method thus reports the edit first.
        Step step(m_undo, QStringLiteral("%1 einfügen").arg(tagCaption(tagName)));
        m_undo->push(new InsertElementCommand(band, object, int(band->elements().size())));
    }
    select({object});
    return object;
}

TextObject* ReportDesignDocument::insertField(ReportBand* band, const QPointF& at,
                                              const QString& expression) {
    const double width = 30;
    // In a band 4 high the field is 4 high too. This also keeps the upper bound of the clamp below
    // from going under zero: with a band of 20 and a click at 18, the top becomes 14.
    const double height = std::min(6.0, band->height());
    const double top = std::clamp(at.y(), 0.0, band->height() - height);
    // Inside the margins, even when the band is full up to its right edge.
    double left = at.x();
    // On a sheet 210 wide with margins of 10 on both sides, the left edge is at most 210 - 20 - 30
    // = 160, so a click at 175 gives 160. The inner max() keeps the range valid on a page too
    // narrow for the field, as std::clamp requires the upper bound not to be below the lower.
    if (const auto* page = qobject_cast<const ReportPage*>(band->parent()))
        left = std::clamp(
            left, 0.0,
            std::max(0.0, page->sheetSize().width() - page->marginLeft() - page->marginRight() - width));
    Step step(m_undo, QStringLiteral("Feld einfügen"));
    // The cast relies on the tag \"text\" making a TextObject.
    auto* text = static_cast<TextObject*>(
        insertObject(band, QStringLiteral("text"), QRectF(left, top, width, height)));
    // Still inside the outer step, so one undo removes the field together with its expression.
    setProperty({text}, "text", expression);
    return text;
}

ReportBand* ReportDesignDocument::insertBand(ReportPage* page, int kind) {
    auto* band = new ReportBand;
    band->setKind(ReportBand::Kind(kind));
    band->setObjectName(freeName(QStringLiteral("Band")));
    // Bands stand in the order they print: after the last band of the same or an earlier kind.
    const QList<ReportBand*> bands = page->items<ReportBand>();
    // Takes the place behind the last band whose kind number is not higher. With bands of kinds 0,
    // 1 and 6, a new band of kind 3 gets position 2, in front of the 6. It relies on the kinds
    // being numbered in printing order.
    int position = 0;
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i]->kind() <= kind)
            position = i + 1;
    const QList<ReportElement*> children = page->elements();
    // `position` counts bands only, while the insert command needs an index among the page's
    // children; the band to be pushed back is looked up there.
    const int at = position < bands.size() ? int(children.indexOf(bands[position])) : int(children.size());
    {
        Step step(m_undo, QStringLiteral("Band einfügen"));
        m_undo->push(new InsertElementCommand(page, band, at));
    }
    select({band});
    return band;
}

ReportPage* ReportDesignDocument::insertPage() {
    auto* page = new ReportPage;
    page->setObjectName(freeName(QStringLiteral("Seite")));
    // The band is already a child of the page, so one insert command brings in both and one undo
    // takes both out.
    auto* band = new ReportBand(page);
    band->setKind(ReportBand::ReportTitle);
    band->setHeight(20);
    {
        Step step(m_undo, QStringLiteral("Seite einfügen"));
        m_undo->push(new InsertElementCommand(m_report.get(), page, int(m_report->elements().size())));
    }
    select({page});
    return page;
}

ReportElement* ReportDesignDocument::insertReportItem(const QString& tagName) {
    ReportElement* element = createReportElement(tagName, nullptr);
    element->setObjectName(freeName(namePrefix(tagName)));
    // Variables, data sets, styles and pages stand in this order, a new one behind its kind.
    const QStringList order{QStringLiteral("variable"), QStringLiteral("dataset"), QStringLiteral("style"),
                            QStringLiteral("page")};
    const QList<ReportElement*> children = m_report->elements();
    // With a variable, a dataset and a page present, a new style goes to index 2, before the page.
    // A child whose tag is not in the list has index -1 and so counts as standing before the
    // listed kinds.
    int at = 0;
    for (int i = 0; i < children.size(); ++i)
        if (order.indexOf(children[i]->tagName()) <= order.indexOf(tagName))
            at = i + 1;
    {
        Step step(m_undo, QStringLiteral("%1 einfügen").arg(tagCaption(tagName)));
        m_undo->push(new InsertElementCommand(m_report.get(), element, at));
    }
    return element;
}

void ReportDesignDocument::remove(const QList<ReportElement*>& elements) {
    QList<ReportElement*> removable;
    // Counts down as pages are marked for removal. With three pages, and the three of them passed
    // in, the first two go and the last one in the list stays.
    int pages = int(m_report->items<ReportPage>().size());
    for (ReportElement* element : elements) {
        // The template itself, and elements that are not in a parent element, cannot be removed.
        if (element == m_report.get() || !qobject_cast<ReportElement*>(element->parent()))
            continue;
        // The last page stays: a template without one prints nothing.
        if (qobject_cast<ReportPage*>(element) && pages-- <= 1)
            continue;
        removable.append(element);
    }
    if (removable.isEmpty())
        return;
    Step step(m_undo, QStringLiteral("Löschen"));
    // Removing a band takes its objects along; if one of them is listed as well, it is already out
    // of the template and must not be removed twice.
    for (ReportElement* element : removable)
        if (contains(element))
            m_undo->push(new RemoveElementCommand(element));
}

void ReportDesignDocument::deleteSelection() {
    // The selection is shrunk by pruneSelection once the step ends; by then remove() has finished
    // with the list passed in.
    remove(m_selection);
}

void ReportDesignDocument::group() {
    const QList<ReportObject*> objects = selectedObjects();
    if (objects.size() < 2)
        return;
    // Finds the lowest free number in the band of the first object: with Gruppe1 and Gruppe3 in
    // use, the new group is Gruppe2. Objects that were in another group change over to the new
    // one.
    QStringList used;
    for (ReportObject* object : qobject_cast<ReportElement*>(objects[0]->parent())->items<ReportObject>())
        used.append(object->group());
    int n = 1;
    while (used.contains(QStringLiteral("Gruppe%1").arg(n))) ++n;
    setProperty(QList<ReportElement*>(objects.begin(), objects.end()), "group",
                QStringLiteral("Gruppe%1").arg(n));
}

// Since select() takes in whole groups, a group is normally dissolved completely. Objects without
// a group are skipped by setProperty, so ungrouping them leaves no undo entry.
void ReportDesignDocument::ungroup() {
    const QList<ReportObject*> objects = selectedObjects();
    setProperty(QList<ReportElement*>(objects.begin(), objects.end()), "group", QString());
}

// The place in the band's child list is the stacking order, with the front at the end.
void ReportDesignDocument::reorder(bool toFront) {
    const QList<ReportObject*> objects = selectedObjects();
    if (objects.isEmpty())
        return;
    Step step(m_undo, toFront ? QStringLiteral("Nach vorn") : QStringLiteral("Nach hinten"));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The direction of the loop keeps the moved objects in their order among themselves. With
        // A B C D and B and C selected, moving to the front gives A D B C. Moving to the back
        // takes C first and then B, which gives B C A D.
        ReportObject* object = toFront ? objects[i] : objects[objects.size() - 1 - i];
        auto* band = qobject_cast<ReportElement*>(object->parent());
        m_undo->push(new MoveElementCommand(object, band, toFront ? int(band->elements().size()) : 0));
    }
}

void ReportDesignDocument::bringToFront() {
    reorder(true);
}

void ReportDesignDocument::sendToBack() {
    reorder(false);
}

// Makes a deep copy by way of the meta-object: writable properties, the object name among them,
// and then the children in their order. The copy has no parent and belongs to the caller.
ReportElement* ReportDesignDocument::clone(const ReportElement& element) {
    ReportElement* copy = createReportElement(element.tagName(), nullptr);
    // A tag that createReportElement does not make is taken to be the template itself.
    if (!copy)
        copy = new ReportTemplate;
    const QMetaObject* meta = element.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isWritable())
            property.write(copy, property.read(&element));
    }
    for (const ReportElement* child : element.elements()) clone(*child)->setParent(copy);
    return copy;
}

QByteArray ReportDesignDocument::copySelection() const {
    const QList<ReportObject*> objects = selectedObjects();
    if (objects.isEmpty())
        return {};
    // ReportXml writes whole templates, so the copies are wrapped in a page and band of their own,
    // which paste() strips off again. The holder owns the copies and deletes them on return; the
    // originals stay where they are.
    ReportTemplate holder;
    auto* band = new ReportBand(new ReportPage(&holder));
    for (ReportObject* object : objects) clone(*object)->setParent(band);
    return ReportXml::write(holder);
}

bool ReportDesignDocument::paste(const QByteArray& xml, ReportBand* band) {
    // The holder owns the parsed objects until they are taken out one by one below; what is not
    // taken is deleted with it.
    std::unique_ptr<ReportTemplate> holder;
    try {
        holder = ReportXml::read(xml);
    } catch (const ReportError&) {
        return false;
    }
    QList<ReportObject*> objects;
    for (ReportPage* page : holder->items<ReportPage>())
        for (ReportBand* b : page->items<ReportBand>())
            for (ReportObject* object : b->items<ReportObject>()) objects.append(object);
    if (objects.isEmpty() || !band)
        return false;
    // Pasted next to the original when that stands in the same band, so both can be seen.
    bool covers = false;
    // One object lying exactly on an existing one is enough to shift the whole group of pasted
    // objects by 2, so that their arrangement among themselves is kept.
    for (ReportObject* object : objects)
        for (ReportObject* existing : band->items<ReportObject>())
            covers = covers || existing->rect() == object->rect();
    QList<ReportElement*> pasted;
    {
        Step step(m_undo, QStringLiteral("Einfügen"));
        for (ReportObject* object : objects) {
            // Taken out of the holder first, as the holder deletes its remaining children at the
            // end.
            object->setParent(nullptr);
            // The name is looked for while the earlier objects are already inserted, so two pasted
            // texts get different numbers, for instance Text3 and Text4.
            object->setObjectName(freeName(namePrefix(object->tagName())));
            if (covers) {
                object->setLeft(object->left() + 2);
                object->setTop(object->top() + 2);
            }
            m_undo->push(new InsertElementCommand(band, object, int(band->elements().size())));
            pasted.append(object);
        }
    }
    select(pasted);
    return true;
}

int ReportDesignDocument::replaceText(const QList<ReportObject*>& objects, const QString& find,
                                      const QString& replace) {
    // An empty search text would match at each position of a text.
    if (find.isEmpty())
        return 0;
    QList<TextObject*> changing;
    for (ReportObject* object : objects)
        if (auto* text = qobject_cast<TextObject*>(object);
            text && text->text().contains(find, Qt::CaseInsensitive))
            changing.append(text);
    if (changing.isEmpty())
        return 0;
    Step step(m_undo, QStringLiteral("Ersetzen"));
    // Upper and lower case are ignored when replacing, just as when searching. The result counts
    // changed texts and not places: a text with two matches counts once.
    for (TextObject* text : changing) {
        QString value = text->text();
        value.replace(find, replace, Qt::CaseInsensitive);
        m_undo->push(new SetPropertyCommand(text, "text", value));
    }
    return int(changing.size());
}

// --- naming and checks ---

QString ReportDesignDocument::freeName(const QString& prefix) const {
    // The lowest free number is used, so gaps are filled: with Text1 and Text3 the next is Text2.
    // Case is ignored, as in isNameTaken, so text2 would also block Text2.
    QStringList names;
    collectNames(m_report.get(), names);
    int n = 1;
    while (names.contains(prefix + QString::number(n), Qt::CaseInsensitive)) ++n;
    return prefix + QString::number(n);
}

bool ReportDesignDocument::isNameTaken(const QString& name, const ReportElement* except) const {
    // `except` is the element being renamed, which may keep its own name or change only its case.
    // An empty `name` matches elements without one, such as the band made by newReport().
    QList<const ReportElement*> open{m_report.get()};
    while (!open.isEmpty()) {
        const ReportElement* next = open.takeLast();
        if (next != except && next->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
        for (const ReportElement* child : next->elements()) open.append(child);
    }
    return false;
}

// A kind not listed here gives an empty caption.
QString ReportDesignDocument::bandCaption(int kind) {
    switch (kind) {
        case ReportBand::ReportTitle:
            return QStringLiteral("Berichtstitel");
        case ReportBand::PageHeader:
            return QStringLiteral("Seitenkopf");
        case ReportBand::GroupHeader:
            return QStringLiteral("Gruppenkopf");
        case ReportBand::MasterData:
            return QStringLiteral("Stammdaten");
        case ReportBand::DetailData:
            return QStringLiteral("Detaildaten");
        case ReportBand::GroupFooter:
            return QStringLiteral("Gruppenfuß");
        case ReportBand::PageFooter:
            return QStringLiteral("Seitenfuß");
        case ReportBand::ReportSummary:
            return QStringLiteral("Berichtsende");
    }
    return QString();
}

QString ReportDesignDocument::describe(const ReportElement* element) {
    if (const auto* band = qobject_cast<const ReportBand*>(element)) {
        QString text = QStringLiteral("Band „%1“").arg(bandCaption(band->kind()));
        if (!band->objectName().isEmpty())
            text += QStringLiteral(" (%1)").arg(band->objectName());
        return text;
    }
    // Fills in only the caption; the second placeholder stays for the name, or for the first 40
    // characters of an unnamed text. Other unnamed elements are described by the caption alone.
    QString text = QStringLiteral("%1 „%2“").arg(tagCaption(element->tagName()));
    if (!element->objectName().isEmpty())
        text = text.arg(element->objectName());
    else if (const auto* t = qobject_cast<const TextObject*>(element))
        text = text.arg(t->text().left(40));
    else
        text = tagCaption(element->tagName());
    // A named text in a band reads like: Text „Text3“ im Band „Stammdaten“ (Band1). The inner call
    // takes the band branch above and goes no deeper.
    if (const auto* band = qobject_cast<const ReportBand*>(element->parent()))
        text += QStringLiteral(" im %1").arg(describe(band));
    return text;
}

QString ReportDesignDocument::checkExpressions(ReportElement** where) const {
    struct Check {
        const ReportElement* element;
        QString property;
        QString text;
        bool bracketed;  // a text with expressions in brackets, else a bare expression
    };
    // The expressions are gathered in template order, a band before its objects, and checked
    // afterwards. The error reported is therefore the first one in that order, and checking stops
    // there. A new expression property has to be added here to be checked.
    QList<Check> checks;
    for (ReportPage* page : m_report->items<ReportPage>()) {
        for (ReportBand* band : page->items<ReportBand>()) {
            checks.append({band, QStringLiteral("Bedingung"), band->condition(), false});
            checks.append({band, QStringLiteral("Sichtbar wenn"), band->visibleIf(), false});
            checks.append({band, QStringLiteral("Gliederung"), band->outline(), true});
            for (ReportObject* object : band->items<ReportObject>()) {
                checks.append({object, QStringLiteral("Sichtbar wenn"), object->visibleIf(), false});
                // Lines and rectangles have nothing further to check beyond their visibility
                // condition.
                if (auto* text = qobject_cast<TextObject*>(object))
                    checks.append({object, QStringLiteral("Text"), text->text(), true});
                else if (auto* picture = qobject_cast<PictureObject*>(object))
                    checks.append({object, QStringLiteral("Feld"), picture->field(), true});
                else if (auto* box = qobject_cast<CheckBoxObject*>(object))
                    checks.append({object, QStringLiteral("Angekreuzt"), box->checked(), false});
            }
        }
    }
    for (const Check& check : checks) {
        if (check.text.isEmpty())
            continue;
        // Constructing the object is the whole test: an expression that cannot be parsed throws
        // ReportError, and the result is discarded.
        try {
            if (check.bracketed)
                TemplateText{check.text};
            else
                Expression{check.text};
        } catch (const ReportError& e) {
            if (where)
                *where = const_cast<ReportElement*>(check.element);
            return QStringLiteral("Fehler im Ausdruck (%1) von %2:\n%3")
                .arg(check.property, describe(check.element), e.text());
        }
    }
    // Cleared on success, so the caller does not go on using an element from an earlier check.
    if (where)
        *where = nullptr;
    return QString();
}
