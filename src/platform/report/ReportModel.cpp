/*
 * Looks up parts of a report template and builds its elements from XML tags. The lookups search
 * direct children in their stored order; the XML reader creates elements here, and the writer
 * takes fresh ones for their default values.
 */
#include "ReportModel.h"

#include <QSizeF>

// Names match regardless of case; among duplicates the first child wins.
ReportDataSet* ReportTemplate::dataSet(const QString& name) const {
    for (ReportDataSet* set : items<ReportDataSet>())
        if (set->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return set;
    return nullptr;
}

ReportStyle* ReportTemplate::style(const QString& name) const {
    for (ReportStyle* style : items<ReportStyle>())
        if (style->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return style;
    return nullptr;
}

QSizeF ReportPage::sheetSize() const {
    const QSizeF size(m_paperWidth, m_paperHeight);
    // transposed() swaps the sides: 210 by 297 becomes 297 by 210.
    return m_orientation == Landscape ? size.transposed() : size;
}

ReportElement* createReportElement(const QString& tagName, QObject* parent) {
    // Tags match with exact case. "report" has no branch, so a report nested in another yields
    // nullptr.
    ReportElement* element = nullptr;
    if (tagName == QLatin1String("variable"))
        element = new ReportVariable(parent);
    else if (tagName == QLatin1String("dataset"))
        element = new ReportDataSet(parent);
    else if (tagName == QLatin1String("style"))
        element = new ReportStyle(parent);
    else if (tagName == QLatin1String("page"))
        element = new ReportPage(parent);
    else if (tagName == QLatin1String("band"))
        element = new ReportBand(parent);
    else if (tagName == QLatin1String("text"))
        element = new TextObject(parent);
    else if (tagName == QLatin1String("picture"))
        element = new PictureObject(parent);
    else if (tagName == QLatin1String("line"))
        element = new LineObject(parent);
    else if (tagName == QLatin1String("rect"))
        element = new RectObject(parent);
    else if (tagName == QLatin1String("checkbox"))
        element = new CheckBoxObject(parent);
    return element;
}
