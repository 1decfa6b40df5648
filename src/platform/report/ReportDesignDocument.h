#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <cmath>
#include <memory>

class QUndoStack;
class ReportBand;
class ReportElement;
class ReportObject;
class ReportPage;
class ReportTemplate;
class TextObject;

// A template open for editing: the model, its file, the selection and every edit a designer
// makes, each one step on the undo stack. Knows nothing of widgets.
class ReportDesignDocument : public QObject {
    Q_OBJECT
  public:
    explicit ReportDesignDocument(QObject* parent = nullptr);
    ~ReportDesignDocument() override;

    // A new template: one A4 portrait page, margins of 10 mm, a report title band.
    void newReport();
    // Reads a template; throws ReportError, leaving the document as it was.
    void load(const QString& path);
    // Takes a template read elsewhere as a new, unnamed one.
    void adopt(std::unique_ptr<ReportTemplate> report);
    // Writes the template; throws ReportError when the file cannot be written.
    void save(const QString& path);

    ReportTemplate* report() const { return m_report.get(); }
    const QString& fileName() const { return m_fileName; }
    QUndoStack* undoStack() const { return m_undo; }
    bool isModified() const;

    // --- selection ---
    const QList<ReportElement*>& selection() const { return m_selection; }
    // Selected report objects, in the order of their band.
    QList<ReportObject*> selectedObjects() const;
    // The band of the selection: the selected band, or the band of the first selected object.
    ReportBand* currentBand() const;
    // Selecting an object of a group selects the whole group.
    void select(const QList<ReportElement*>& elements);
    void selectAll();

    // --- edits, each one undo step ---
    void setProperty(const QList<ReportElement*>& elements, const char* name, const QVariant& value);
    // A font, colour, frame or alignment for the texts among the elements. A text with a style
    // takes the style's font as its own first, so that a change of the font shows.
    void setTextProperty(const QList<ReportElement*>& elements, const char* name, const QVariant& value);
    static bool isFontProperty(const QByteArray& name);
    // Moves and sizes objects; geometry holds one rectangle per object (millimetres).
    void setGeometry(const QList<ReportObject*>& objects, const QList<QRectF>& geometry, const QString& text);
    // Moves objects into another band, at the given tops.
    void moveToBand(const QList<ReportObject*>& objects, ReportBand* band, const QList<QRectF>& geometry);
    ReportObject* insertObject(ReportBand* band, const QString& tagName, const QRectF& rect);
    // A text showing a data field's expression, its top left at `at` in the band (millimetres),
    // selected. As high as a row but no higher than the band, and kept inside it.
    TextObject* insertField(ReportBand* band, const QPointF& at, const QString& expression);
    ReportBand* insertBand(ReportPage* page, int kind);
    ReportPage* insertPage();
    // Inserts a variable, data set or style under the template with a fresh name.
    ReportElement* insertReportItem(const QString& tagName);
    void remove(const QList<ReportElement*>& elements);
    void deleteSelection();
    void group();
    void ungroup();
    void bringToFront();
    void sendToBack();
    // The selected objects as XML for the clipboard; empty when none is selected.
    QByteArray copySelection() const;
    // Pastes objects copied before into the band; false when the data holds none.
    bool paste(const QByteArray& xml, ReportBand* band);
    // Replaces `find` in the text of the objects; returns how many were changed.
    int replaceText(const QList<ReportObject*>& objects, const QString& find, const QString& replace);

    // --- naming and checks ---
    // A name not yet used in the template: prefix + the smallest free number.
    QString freeName(const QString& prefix) const;
    bool isNameTaken(const QString& name, const ReportElement* except) const;
    // How a user finds the element again: its name, or its kind and text, with its band.
    static QString describe(const ReportElement* element);
    static QString bandCaption(int kind);
    // Parses every expression of the template. Empty when all parse; otherwise the German text
    // naming the object, and `where` the element at fault.
    QString checkExpressions(ReportElement** where = nullptr) const;

    // A copy of an element with its children, without a parent.
    static ReportElement* clone(const ReportElement& element);
    static double snap(double value, double grid) {
        return grid > 0 ? std::round(value / grid) * grid : value;
    }

  signals:
    // The template was replaced, or an edit was made or undone.
    void changed();
    void selectionChanged();
    // A new template or a template read from a file replaced the one before.
    void reportReplaced();

  private:
    void replaceReport(std::unique_ptr<ReportTemplate> report, const QString& fileName);
    void pruneSelection();
    bool contains(const ReportElement* element) const;
    void reorder(bool toFront);

    std::unique_ptr<ReportTemplate> m_report;
    QString m_fileName;
    QUndoStack* m_undo;
    QList<ReportElement*> m_selection;
};
