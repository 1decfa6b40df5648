/*
 * Checks the report's text layer from the inside out: formatting a single value, evaluating an
 * expression, and filling a text that has expressions in brackets. The expressions get their
 * fields, names and aggregates from a small context with fixed values, so no database or report is
 * needed. Faults in the syntax are expected when an object is constructed, unknown names when it
 * is evaluated.
 */
#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"
#include "platform/report/ValueFormat.h"

#include <gtest/gtest.h>
#include <QDate>

namespace {

struct FormatCase {
    QVariant value;
    const char* format;
    const char* expected;
};

// Formats are written with a point for decimals and a comma for groups, and the output swaps them:
// 1234567.891 with "#,##0.00" gives 1.234.567,89. A null value gives empty text, and a text passes
// unchanged even through a number format.
TEST(ValueFormat, GermanNumbersDatesAndMoney) {
    const FormatCase cases[] = {
        {8.55, "0.0", "8,6"},  // 8.55 is 8.5499... in binary; the decimal form rounds up
        {2.675, "0.00", "2,68"},
        {99.95, "0.0", "100,0"},
        {-0.04, "0.0", "0,0"},  // no negative zero
        {-1.25, "0.0", "-1,3"},
        {0.0, "0.0", "0,0"},
        {1234.5, "#,##0.00 €", "1.234,50 €"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {25, "#,##0.00 €", "25,00 €"},
        {48.0, "0.#", "48"},
        {7, "", "7"},
        {26.5, "", "26,5"},
        {QVariant(QMetaType(QMetaType::Double)), "0.0", ""},
        {QDate(2026, 5, 16), "dd.MM.yyyy", "16.05.2026"},
        {QDate(2026, 5, 16), "dddd, d. MMMM yyyy", "Samstag, 16. Mai 2026"},
        {QDate(2026, 5, 16), "", "16.05.2026"},
        {QStringLiteral("Oberau"), "0.0", "Oberau"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(ValueFormat::format(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " with " << c.format;
}

// A data set T with three known fields. Any other field comes back as a null integer, which is how
// T.Fehlt is NULL in the cases below. An unknown name gives an invalid QVariant instead, and
// evaluate() turns that into an error.
class Values : public ExpressionContext {
  public:
    QVariant field(const QString& dataSet, const QString& field) const override {
        if (dataSet == QLatin1String("T") &&
            field.compare(QLatin1String("Wertung"), Qt::CaseInsensitive) == 0)
            return 48.5;
        if (dataSet == QLatin1String("T") && field == QLatin1String("Name"))
            return QStringLiteral("Sepp");
        if (dataSet == QLatin1String("T") && field == QLatin1String("Leer"))
            return QVariant(QMetaType(QMetaType::QString));
        return QVariant(QMetaType(QMetaType::Int));
    }
    QVariant name(const QString& name) const override {
        return name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0 ? QVariant(3) : QVariant();
    }
    // The same 12 for each aggregate, so SUM(T.Wertung) + 1 is 13. This covers how an aggregate is
    // used in an expression, not the adding up.
    QVariant aggregate(int) const override { return 12.0; }
};

struct ExpressionCase {
    const char* text;
    QVariant expected;
};

TEST(Expression, EvaluatesFieldsOperatorsAndFunctions) {
    const ExpressionCase cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"7 / 2", 3.5},
        {"1 / 0", QVariant()},
        {"-T.Wertung + 1", -47.5},
        {"'Nr. ' + Page", QStringLiteral("Nr. 3")},
        {"T.Name + ' ' + 'Huber'", QStringLiteral("Sepp Huber")},
        {"T.wertung > 48 and not (Page = 2)", true},
        {"T.Wertung < 48 or Page >= 3", true},
        {"T.Wertung <> 48.5", false},
        {"IIF(T.Wertung >= 48, 'gut', 'schwach')", QStringLiteral("gut")},
        {"FORMAT(T.Wertung, '0.00')", QStringLiteral("48,50")},
        {"TRIM('  Oberau ')", QStringLiteral("Oberau")},
        {"COALESCE(T.Leer, T.Name)", QStringLiteral("Sepp")},
        {"T.Leer = ''", true},   // empty text is NULL
        {"T.Fehlt = 0", false},  // NULL equals nothing but NULL
        {"SUM(T.Wertung) + 1", 13.0},
        {"'it''s'", QStringLiteral("it's")},
    };
    const Values values;
    for (const ExpressionCase& c : cases) {
        const QVariant result = Expression(QString::fromUtf8(c.text)).evaluate(values);
        // Results are compared as text, so 7 matches whether it comes as a whole number or as
        // floating point. NULL is asked for separately, because as text it would look the same as
        // an empty string.
        if (c.expected.isNull())
            EXPECT_TRUE(result.isNull()) << c.text;
        else
            EXPECT_EQ(result.toString(), c.expected.toString()) << c.text;
    }
}

TEST(Expression, WholeNumbersBeyondTheirRangeGoOnInFloatingPoint) {
    // The largest 64-bit whole number is 9223372036854775807, and 3037000500 squared is
    // 9223372037000250000, just above it. In the fourth case the bracket gives the smallest whole
    // number, which still fits, but its negation does not. A result that wrapped round would miss
    // the expected value by far.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"3037000500 * 3037000500", 3037000500.0 * 3037000500.0},
        {"9223372036854775807 + 1", 9223372036854775808.0},
        {"0 - 9223372036854775807 - 2", -9223372036854775809.0},
        {"-(0 - 9223372036854775807 - 1)", 9223372036854775808.0},
        {"4611686018427387904 * -4", -18446744073709551616.0},
    };
    const Values values;
    for (const auto& c : cases) {
        const QVariant result = Expression(QString::fromUtf8(c.text)).evaluate(values);
        EXPECT_DOUBLE_EQ(result.toDouble(), c.expected) << c.text;
    }
    // Within the range they stay exact whole numbers.
    EXPECT_EQ(Expression(QStringLiteral("9223372036854775806 + 1")).evaluate(values).toLongLong(),
              Q_INT64_C(9223372036854775807));
}

TEST(Expression, NamesTheFaultOfABadExpression) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 +", "Ausdruck unvollständig"},
        {"IIF(1, 2)", "falsche Zahl von Argumenten für IIF"},
        {"LEFT('a', 1)", "unbekannte Funktion „LEFT“"},
        {"'offen", "Text ohne schließendes Hochkomma"},
        {"SUM(COUNT())", "Summen lassen sich nicht verschachteln"},
        {"(1", "„)“ erwartet"},
    };
    for (const auto& c : cases) {
        try {
            Expression expression{QString::fromUtf8(c.text)};
            // Reached if the constructor accepts the text; the fault has to show before anything
            // is evaluated.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.text)));
        }
    }
    // The constructor gets no context and cannot know which names exist, so this fault comes up in
    // evaluate().
    EXPECT_THROW(Expression(QStringLiteral("Unbekannt")).evaluate(Values()), ReportError);
}

TEST(TemplateText, MixesLiteralTextAndFormattedValues) {
    const Values values;
    EXPECT_EQ(
        TemplateText(QStringLiteral("Wertung: [T.Wertung] Punkte")).evaluate(values, QStringLiteral("0.0")),
        QStringLiteral("Wertung: 48,5 Punkte"));
    EXPECT_EQ(TemplateText(QStringLiteral("Seite [Page]")).evaluate(values, QString()),
              QStringLiteral("Seite 3"));
    // The missing bracket is noticed on construction; no evaluate() call is needed.
    EXPECT_THROW(TemplateText(QStringLiteral("Seite [Page")), ReportError);
}

}  // namespace
