#pragma once

#include <QList>
#include <QTableWidget>

class ReportDesignDocument;
class ReportElement;

// The properties of template elements as a table of name and value: numbers, texts and
// expressions typed in, choices from a list, switches ticked, colours picked. With several
// elements shown, a change goes to all of them that have the property. Every change is one
// undoable step of the document.
class PropertyEditor : public QTableWidget {
    Q_OBJECT
  public:
    explicit PropertyEditor(ReportDesignDocument& document, QWidget* parent = nullptr);

    void setElements(const QList<ReportElement*>& elements);
    const QList<ReportElement*>& elements() const { return m_elements; }
    // The row of a property, -1 when it is not shown.
    int rowOf(const QString& property) const;
    // Takes a value typed for a property, as the table does when a cell is left.
    bool commitText(const QString& property, const QString& text);
    static QString label(const QString& property);

  signals:
    // A property holding several lines (SQL, long texts) wants its own editor window.
    void longTextRequested(ReportElement* element, const QString& property);

  private:
    void rebuild();
    void refreshValues();
    void commit(const QString& property, const QVariant& value);
    QStringList choices(const QString& property) const;

    ReportDesignDocument& m_document;
    QList<ReportElement*> m_elements;
    QStringList m_properties;
    bool m_updating = false;
};
