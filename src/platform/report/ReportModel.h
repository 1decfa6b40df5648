#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QVariant>

// The template model. Every element keeps its settings as Qt properties, so the XML reader and
// writer, the layout and a designer all reach them by name; children keep their order as QObject
// children. Geometry is in millimetres, font sizes in points.

class ReportElement : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ objectName WRITE setObjectName)
  public:
    using QObject::QObject;
    // The element's XML tag.
    virtual QString tagName() const = 0;
    template <class T>
    QList<T*> items() const {
        return findChildren<T*>(Qt::FindDirectChildrenOnly);
    }
    QList<ReportElement*> elements() const { return items<ReportElement>(); }

  signals:
    // A property was changed through an edit command; views of the template redraw.
    void changed();
};

#define KW_PROP(type, name, setter, init)              \
    Q_PROPERTY(type name MEMBER m_##name WRITE setter) \
  public:                                              \
    type name() const {                                \
        return m_##name;                               \
    }                                                  \
    void setter(const type& value) {                   \
        m_##name = value;                              \
    }                                                  \
                                                       \
  private:                                             \
    type m_##name = init;

class ReportVariable : public ReportElement {
    Q_OBJECT
    KW_PROP(QVariant, value, setValue, QVariant())
  public:
    using ReportElement::ReportElement;
    QString tagName() const override { return QStringLiteral("variable"); }
};

// SQL with ":Name" parameters, bound from report variables and, for a detail data set, from the
// fields of the current row of its master.
class ReportDataSet : public ReportElement {
    Q_OBJECT
    KW_PROP(QString, sql, setSql, QString())
    KW_PROP(QString, master, setMaster, QString())
  public:
    using ReportElement::ReportElement;
    QString tagName() const override { return QStringLiteral("dataset"); }
};

class ReportStyle : public ReportElement {
    Q_OBJECT
    KW_PROP(QString, fontFamily, setFontFamily, QStringLiteral("Liberation Sans"))
    KW_PROP(double, fontSize, setFontSize, 10)
    KW_PROP(bool, bold, setBold, false)
    KW_PROP(bool, italic, setItalic, false)
    KW_PROP(QColor, textColor, setTextColor, QColor(Qt::black))
  public:
    using ReportElement::ReportElement;
    QString tagName() const override { return QStringLiteral("style"); }
};

class ReportTemplate : public ReportElement {
    Q_OBJECT
    KW_PROP(int, version, setVersion, 1)
    KW_PROP(QString, title, setTitle, QString())
    // The database alias the data sets run against.
    KW_PROP(QString, connection, setConnection, QStringLiteral("Kranzlwett"))
  public:
    static constexpr int kFormatVersion = 1;
    using ReportElement::ReportElement;
    QString tagName() const override { return QStringLiteral("report"); }
    ReportDataSet* dataSet(const QString& name) const;
    ReportStyle* style(const QString& name) const;
};

class ReportPage : public ReportElement {
    Q_OBJECT
  public:
    enum Orientation { Portrait, Landscape };
    Q_ENUM(Orientation)
  private:
    KW_PROP(double, paperWidth, setPaperWidth, 210)
    KW_PROP(double, paperHeight, setPaperHeight, 297)
    KW_PROP(Orientation, orientation, setOrientation, Portrait)
    KW_PROP(double, marginLeft, setMarginLeft, 10)
    KW_PROP(double, marginTop, setMarginTop, 10)
    KW_PROP(double, marginRight, setMarginRight, 10)
    KW_PROP(double, marginBottom, setMarginBottom, 10)
    // The designer's vertical guides, millimetres from the left margin; printing ignores them.
    KW_PROP(QList<double>, guides, setGuides, QList<double>())
  public:
    using ReportElement::ReportElement;
    QString tagName() const override { return QStringLiteral("page"); }
    // The sheet as printed, orientation applied.
    QSizeF sheetSize() const;
};

// A band. Group footers pair with group headers innermost first: the first footer closes the
// last header. A detail band runs its data set once for every row of the master band.
class ReportBand : public ReportElement {
    Q_OBJECT
  public:
    enum Kind {
        ReportTitle,
        PageHeader,
        GroupHeader,
        MasterData,
        DetailData,
        GroupFooter,
        PageFooter,
        ReportSummary
    };
    Q_ENUM(Kind)
  private:
    KW_PROP(Kind, kind, setKind, MasterData)
    KW_PROP(double, height, setHeight, 6)
    KW_PROP(QString, dataSet, setDataSet, QString())
    // A group header starts a new group whenever this expression changes its value.
    KW_PROP(QString, condition, setCondition, QString())
    KW_PROP(QString, visibleIf, setVisibleIf, QString())
    KW_PROP(bool, startNewPage, setStartNewPage, false)
    // A group header printed again at the top of a page its group continues on.
    KW_PROP(bool, repeatOnNewPage, setRepeatOnNewPage, false)
    // A group header that moves its group to the next page when the group would be split but
    // fits on one page.
    KW_PROP(bool, keepTogether, setKeepTogether, false)
    // An outline entry for each printing of the band, with this expression's text.
    KW_PROP(QString, outline, setOutline, QString())
    // A group header whose groups count their own pages: [Page] and [TotalPages] start again with
    // each group, which begins on a new page.
    KW_PROP(bool, resetPageNumbers, setResetPageNumbers, false)
  public:
    using ReportElement::ReportElement;
    QString tagName() const override { return QStringLiteral("band"); }
};

class ReportObject : public ReportElement {
    Q_OBJECT
    KW_PROP(double, left, setLeft, 0)
    KW_PROP(double, top, setTop, 0)
    KW_PROP(double, width, setWidth, 20)
    KW_PROP(double, height, setHeight, 5)
    KW_PROP(QString, visibleIf, setVisibleIf, QString())
    // Objects of one band sharing a group name are selected and moved together in the designer.
    KW_PROP(QString, group, setGroup, QString())
  public:
    using ReportElement::ReportElement;
    QRectF rect() const { return QRectF(m_left, m_top, m_width, m_height); }
};

class TextObject : public ReportObject {
    Q_OBJECT
  public:
    enum HAlign { AlignLeft, AlignCenter, AlignRight };
    Q_ENUM(HAlign)
    enum VAlign { AlignTop, AlignMiddle, AlignBottom };
    Q_ENUM(VAlign)
    // What a text does that does not fit its box, once wrapped or grown as set: Clip cuts it at
    // the edge; Shrink makes its font smaller, down to kMinFontSize, and then ends it in "…";
    // Ellipsis ends it in "…" at its own size.
    enum Overflow { Clip, Shrink, Ellipsis };
    Q_ENUM(Overflow)
    static constexpr double kMinFontSize = 6.5;

  private:
    // Literal text with expressions in brackets: "Seite [Page] von [TotalPages]".
    KW_PROP(QString, text, setText, QString())
    // Applied to every number or date the expressions give: "0.0", "#,##0.00 €", "dd.MM.yyyy".
    KW_PROP(QString, format, setFormat, QString())
    // A named style gives the font and text colour; without one the object's own apply.
    KW_PROP(QString, style, setStyle, QString())
    KW_PROP(QString, fontFamily, setFontFamily, QStringLiteral("Liberation Sans"))
    KW_PROP(double, fontSize, setFontSize, 10)
    KW_PROP(bool, bold, setBold, false)
    KW_PROP(bool, italic, setItalic, false)
    KW_PROP(QColor, textColor, setTextColor, QColor(Qt::black))
    KW_PROP(QColor, fillColor, setFillColor, QColor())
    KW_PROP(HAlign, hAlign, setHAlign, AlignLeft)
    KW_PROP(VAlign, vAlign, setVAlign, AlignMiddle)
    KW_PROP(bool, wordWrap, setWordWrap, false)
    KW_PROP(bool, canGrow, setCanGrow, false)
    KW_PROP(Overflow, overflow, setOverflow, Clip)
    // Frame sides, any of the letters L, T, R, B.
    KW_PROP(QString, frame, setFrame, QString())
    KW_PROP(double, frameWidth, setFrameWidth, 0.2)
    KW_PROP(QColor, frameColor, setFrameColor, QColor(Qt::black))
    KW_PROP(double, padding, setPadding, 0.8)
  public:
    using ReportObject::ReportObject;
    QString tagName() const override { return QStringLiteral("text"); }
};

class PictureObject : public ReportObject {
    Q_OBJECT
  public:
    enum Fit { Stretch, KeepAspect, Center };
    Q_ENUM(Fit)
  private:
    // A file relative to the program folder, or an expression giving the bytes of a blob column.
    KW_PROP(QString, file, setFile, QString())
    KW_PROP(QString, field, setField, QString())
    KW_PROP(Fit, fit, setFit, KeepAspect)
  public:
    using ReportObject::ReportObject;
    QString tagName() const override { return QStringLiteral("picture"); }
};

// From (left, top) to (left + width, top + height).
class LineObject : public ReportObject {
    Q_OBJECT
    KW_PROP(double, lineWidth, setLineWidth, 0.3)
    KW_PROP(QColor, color, setColor, QColor(Qt::black))
  public:
    using ReportObject::ReportObject;
    QString tagName() const override { return QStringLiteral("line"); }
};

class RectObject : public ReportObject {
    Q_OBJECT
    KW_PROP(double, lineWidth, setLineWidth, 0.3)
    KW_PROP(QColor, color, setColor, QColor(Qt::black))
    KW_PROP(QColor, fillColor, setFillColor, QColor())
  public:
    using ReportObject::ReportObject;
    QString tagName() const override { return QStringLiteral("rect"); }
};

class CheckBoxObject : public ReportObject {
    Q_OBJECT
    // Ticked while this expression is true.
    KW_PROP(QString, checked, setChecked, QString())
    KW_PROP(double, lineWidth, setLineWidth, 0.3)
  public:
    using ReportObject::ReportObject;
    QString tagName() const override { return QStringLiteral("checkbox"); }
};

#undef KW_PROP

// Creates the element an XML tag names, or nullptr for an unknown tag.
ReportElement* createReportElement(const QString& tagName, QObject* parent);
