#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "platform/report/widgets/PropertyEditor.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QMetaProperty>
#include <memory>

namespace {

// The inspector speaks German: every property it lists has a caption of its own and every choice of
// a list a German label, so a property added to the model without them shows up here.
TEST(PropertyEditorTest, EveryListedPropertyAndChoiceReadsInGerman) {
    ReportDesignDocument document;
    document.adopt(ReportXml::read(R"(<report version="1"><page/></report>)"));
    PropertyEditor editor(document);
    for (const char* tag :
         {"variable", "dataset", "style", "page", "band", "text", "picture", "line", "rect", "checkbox"}) {
        SCOPED_TRACE(tag);
        const std::unique_ptr<ReportElement> element(
            createReportElement(QString::fromLatin1(tag), document.report()));
        ASSERT_TRUE(element);
        editor.setElements({element.get()});
        ASSERT_GT(editor.rowCount(), 0);
        const QMetaObject* meta = element->metaObject();
        for (int row = 0; row < editor.rowCount(); ++row) {
            const QString property = editor.item(row, 0)->toolTip();
            EXPECT_NE(editor.item(row, 0)->text(), property) << "no caption for " << property.toStdString();
            const QMetaProperty p = meta->property(meta->indexOfProperty(property.toLatin1().constData()));
            const auto* box = qobject_cast<QComboBox*>(editor.cellWidget(row, 1));
            if (!p.isEnumType() || !box || QByteArray(p.enumerator().name()) == "Kind")
                continue;
            for (int k = 0; k < box->count(); ++k)
                EXPECT_NE(box->itemText(k), QString::fromLatin1(p.enumerator().key(k)))
                    << "no label for " << property.toStdString();
        }
    }
}

}  // namespace
