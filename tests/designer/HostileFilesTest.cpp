// Files a user may be handed that no editor of ours wrote: both programs refuse them in German and
// keep working.
#include "ReportTestSupport.h"
#include "data/u_dm.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportError.h"
#include "reports/u_ReportDesigner.h"
#include "ui/Dialogs.h"

#include <QStandardPaths>

namespace {

class HostileFilesTest : public ReportTest {
  protected:
    // Test mode comes first, so that settings touched while the base fixture starts already go to
    // Qt's test locations. The dialog script then records messages that would otherwise wait for a
    // user.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ReportTest::SetUp();
        Dialogs::startScript();
    }
    void TearDown() override { Dialogs::stopScript(); }
};

TEST_F(HostileFilesTest, ATemplateNestedFiftyThousandDeepIsRefusedInBothProgramsAndWhenPrinted) {
    // The tags are balanced, so the depth is the reason for the refusal and not a syntax error.
    QByteArray deep = "<report><page><band>";
    for (int i = 0; i < 50000; ++i) deep += "<text>";
    for (int i = 0; i < 50000; ++i) deep += "</text>";
    writeFile(QStringLiteral("Tief.fr3"), deep + "</band></page></report>");
    const QString file = path(QStringLiteral("Tief.fr3"));

    for (const auto variant :
         {Tfrm_ReportDesigner::Variant::MainProgram, Tfrm_ReportDesigner::Variant::Standalone}) {
        // Starts the record afresh for each variant; otherwise the second pass would count the
        // first one's message as well.
        Dialogs::startScript();
        Tfrm_ReportDesigner window(variant, dm().Db, path());
        EXPECT_FALSE(window.openTemplate(file));
        ASSERT_EQ(Dialogs::texts().size(), 1);
        EXPECT_TRUE(Dialogs::texts().front().startsWith(QStringLiteral("Fehler in der Vorlage")))
            << Dialogs::texts().front().toStdString();
    }

    // The engine has no window to report in, so it throws, and a load that simply returns counts
    // as a failure.
    ReportEngine engine(dm().Db, path());
    try {
        engine.loadFromFile(file);
        ADD_FAILURE() << "loaded";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Fehler in der Vorlage"))) << e.text().toStdString();
    }
}

}  // namespace
