// Settings files edited by hand or damaged: the program still shows its windows and its messages
// stay short.
#include "ProgramFolderFixture.h"
#include "app/u_Main.h"
#include "data/u_dm.h"
#include "ui/Dialogs.h"
#include "ui/Themes.h"

#include <QStandardPaths>

namespace {

class HostileSettingsTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        Dialogs::startScript();
    }
    void TearDown() override { Dialogs::stopScript(); }
};

TEST_F(HostileSettingsTest, AHugeStyleNameIsQuotedByItsStartOnly) {
    writeFile("kw.ini", "[Style]\r\nLast=" + QByteArray(2 << 20, 'x') + "\r\n");
    Themes::apply("Amakrits");
    startDataModule();
    Tfrm_Main frm(dm());
    ASSERT_EQ(Dialogs::texts().size(), 1);
    const QString text = Dialogs::texts().front();
    EXPECT_LT(text.size(), 200);
    EXPECT_TRUE(text.endsWith(QStringLiteral("xxx…“ kann nicht angewendet werden."))) << text.toStdString();
}

}  // namespace
