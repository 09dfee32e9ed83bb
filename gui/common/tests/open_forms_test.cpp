#include "common/framework/open_forms.h"

#include "common/framework/form_conventions.h"
#include "common/framework/shared_procedures.h"

#include "automation/engine_error.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnwick;

namespace {

// A registering dialog as the program's are: it adds itself when it loads and takes its key
// out when it unloads (its close handler).
class TestDialog : public QWidget {
public:
    TestDialog(OpenForms& forms, QWidget& owner, const std::string& kind) : QWidget(&owner, Qt::Window), forms_(forms) {
        key = forms.AddNumbered(*this, kind);
    }
    std::string key;

protected:
    void closeEvent(QCloseEvent* event) override {
        forms_.Remove(key);
        QWidget::closeEvent(event);
    }

private:
    OpenForms& forms_;
};

void deleteUnloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(OpenFormsTest, NumberedWindowsTakeRunningNumbersOfTheirKind) {
    QWidget main;
    OpenForms forms;
    QPointer first = new TestDialog(forms, main, "DlgDataTrans");
    QPointer second = new TestDialog(forms, main, "DlgDataTrans");
    QPointer other = new TestDialog(forms, main, "DlgGetItem");
    EXPECT_EQ(first->key, "1DlgDataTrans");
    EXPECT_EQ(second->key, "2DlgDataTrans");
    EXPECT_EQ(other->key, "1DlgGetItem");

    Unload(*first);
    deleteUnloaded();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(forms.Exists("1DLGDATATRANS"));
    EXPECT_EQ(forms.Item("2dlgdatatrans"), second.data());
    EXPECT_TRUE(CollectionHasKey(forms.collection(), "2DlgDataTrans"));

    // the counter never goes down
    QPointer third = new TestDialog(forms, main, "DlgDataTrans");
    EXPECT_EQ(third->key, "3DlgDataTrans");
    EXPECT_EQ(forms.Count(), 3u);

    // the job windows' form of the key: the kind, then the number of the same counter
    QWidget job(&main, Qt::Window);
    EXPECT_EQ(forms.AddNumbered(job, "DlgDataTrans", OpenForms::NumberPlace::AfterKind), "DlgDataTrans4");
    EXPECT_EQ(forms.Item("dlgdatatrans4"), &job);
}

TEST(OpenFormsTest, TheShutDownWalkUnloadsEveryWindow) {
    QWidget main;
    OpenForms forms;
    QPointer numbered = new TestDialog(forms, main, "DlgBatchJob");
    // a window that leaves its key behind when it closes
    QPointer single = new QWidget(&main, Qt::Window);
    forms.Add(*single, "DlgAddAlias");
    single->show();
    EXPECT_EQ(forms.Count(), 2u);

    forms.UnloadAll();
    EXPECT_EQ(forms.Count(), 0u);
    deleteUnloaded();
    EXPECT_TRUE(numbered.isNull());
    EXPECT_TRUE(single.isNull());
}

TEST(OpenFormsTest, AKeyIsRegisteredOnceAndGoesWithItsWindow) {
    OpenForms forms;
    auto about = std::make_unique<QWidget>();
    forms.Add(*about, "frmAbout");
    QWidget second;
    try {
        forms.Add(second, "FRMABOUT");
        FAIL() << "a second frmAbout was registered";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), automation::vb_error::kDuplicateKey);
    }
    forms.Remove("nothing registered");
    about.reset();  // deleted without unloading
    EXPECT_FALSE(forms.Exists("frmAbout"));
    EXPECT_EQ(forms.Item("frmAbout"), nullptr);
}

}  // namespace
