#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct ExpressionNode;

// What an expression reads while it is evaluated.
class ExpressionContext {
  public:
    virtual ~ExpressionContext() = default;
    virtual QVariant field(const QString& dataSet, const QString& field) const = 0;
    // A report variable or a system value (Page, TotalPages, Date, Line); invalid when unknown.
    virtual QVariant name(const QString& name) const = 0;
    // The running value of aggregate number `index` (see Expression::aggregates()).
    virtual QVariant aggregate(int index) const = 0;
};

// One expression, parsed once: fields "Teilnehmer.Nachname", variables, numbers, 'text', the
// operators + - * / = <> < > <= >= and, or, not, and the functions IIF, FORMAT, TRIM, COALESCE,
// and the aggregates SUM, COUNT, MIN, MAX, AVG. Names are found ignoring case.
// An aggregate runs over the printed records of the data set its argument reads (COUNT() over
// those of the master band); it starts again with each group in a group footer, with each page
// in a page footer, and runs over the whole report anywhere else.
class Expression {
  public:
    enum class Aggregate { Sum, Count, Min, Max, Avg };
    struct AggregateUse {
        Aggregate kind;
        const ExpressionNode* argument;  // nullptr for COUNT()
        QString dataSet;                 // the data set the argument reads, empty when none
        int index;                       // context index, assigned by the layout
    };

    Expression();
    // Throws ReportError with the position of a syntax error.
    explicit Expression(const QString& text);
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    bool isEmpty() const { return !m_root; }
    const QString& text() const { return m_text; }
    QVariant evaluate(const ExpressionContext& context) const;
    // The value of the argument of an aggregate, for accumulating it.
    static QVariant evaluate(const ExpressionNode* node, const ExpressionContext& context);
    std::vector<AggregateUse>& aggregates() { return m_aggregates; }
    // The data sets whose fields the expression reads.
    QStringList dataSets() const;

    static bool isTrue(const QVariant& value);

  private:
    QString m_text;
    std::unique_ptr<ExpressionNode> m_root;
    std::vector<AggregateUse> m_aggregates;
};

// A text with expressions in brackets: "Platz [Teilnehmer.Platz]".
class TemplateText {
  public:
    TemplateText() = default;
    explicit TemplateText(const QString& text);
    QString evaluate(const ExpressionContext& context, const QString& format) const;
    std::vector<Expression*> expressions();
    // A single expression with nothing around it: its raw value, e.g. the bytes of a picture.
    bool isSingleExpression() const { return m_parts.size() == 1 && !m_parts[0].expression.isEmpty(); }
    QVariant singleValue(const ExpressionContext& context) const;
    // For a text of one expression between literals ("[T.Platz]."): the expression's value when
    // it is a number, and the literals before and after it. Invalid for any other text.
    QVariant number(const ExpressionContext& context, QString* before, QString* after) const;

  private:
    struct Part {
        QString literal;
        Expression expression;
    };
    std::vector<Part> m_parts;
};
