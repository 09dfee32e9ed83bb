/*
 * Checks which cells of a result grid are shown in full and where: in the picture window, in the
 * text window or in an external editor. The fixture binds a one-row recordset with a field for
 * each case to a grid, and show() passes a field number together with the group of long texts. A
 * cut cell holds only the start of its text, a marker and a key; the whole text lies in the group
 * under that key. The outcome is read from the fixture's dialogs and scripted questions.
 */
#include "common/results/long_value_display.h"

#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"
#include "common/testing/recording_program.h"

#include "ado/recordset.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using automation::Variant;
using tarnwick::testing::fileContents;

namespace {

// Ends the cut cell's text and also names the whole text in the group; the lookup works only while
// both agree.
constexpr const char* kCellKey = "1_7";

// Repeats a to z, so a text that was cut or shifted differs from the expected one: text(28) ends
// in "zab".
std::string text(std::size_t length) {
    std::string value;
    for (std::size_t i = 0; value.size() < length; ++i) value += static_cast<char>('a' + i % 26);
    return value;
}

// A result as the result windows prepare it: a picture cell naming its file, texts of 5,000
// and 5,001 characters, a long text cut to its marker, a memo, a number and a Null.
class LongValueDisplayTest : public tarnwick::testing::ProgramFixture {
protected:
    void SetUp() override {
        // Runs first, since the context and the home folder used below belong to the base fixture.
        ProgramFixture::SetUp();
        context->setProgramTempDir(home);
        picture = home + "/BLOB1_2.png";
        QImage(800, 200, QImage::Format_RGB32).save(QString::fromStdString(picture));
        result = ado::Recordset::create();
        auto& fields = result->fields();
        // The order of these calls gives the field numbers used in the tests, from one: id 1, pic
        // 2, t5000 3, t5001 4, narrow 5, memo 6, cut 7, amount 8, nothing 9. The values in loadRow
        // must follow the same order.
        fields.append("id", ado::adInteger);
        fields.append("pic", ado::adLongVarBinary, 0, ado::adFldLong | ado::adFldMayBeNull);
        fields.append("t5000", ado::adVarWChar, 6000);
        fields.append("t5001", ado::adVarWChar, 6000);
        fields.append("narrow", ado::adVarChar, 6000);
        fields.append("memo", ado::adLongVarWChar, 0, ado::adFldLong);
        fields.append("cut", ado::adLongVarWChar, 0, ado::adFldLong);
        fields.append("amount", ado::adDouble);
        fields.append("nothing", ado::adVarWChar, 20, ado::adFldMayBeNull);
        result->open();
        // The picture cell carries the bytes of the file's path, not those of the image.
        result->loadRow({Variant(1), Variant(automation::ByteArray(picture.begin(), picture.end())),
                         Variant(text(5000)), Variant(text(5001)), Variant(text(5001)), Variant("short memo"),
                         Variant(text(500) + "...... " + kTruncatedMarker + kCellKey), Variant(2.5), Variant::null()});
        result->moveFirst();
        longTexts.add(Variant(text(9000)), kCellKey);
        // The window is the grid's parent and deletes it, so the plain pointer needs no cleanup.
        grid = new DataGrid(&window);
        grid->setDataSource(result);
    }

    void show(int field) { ShowLongCellValue(*context, *grid, field, &longTexts); }

    std::string picture;
    std::shared_ptr<ado::Recordset> result;
    automation::Collection longTexts;
    QWidget window;
    DataGrid* grid = nullptr;
};

TEST_F(LongValueDisplayTest, APictureCellIsShownFittedIntoThePictureWindow) {
    show(2);
    EXPECT_EQ(dialogs->picturesShown(), 1);
    // 800 by 200 is halved to fit a width of 400, which gives 400 by 100. Only the label shrinks;
    // its pixmap keeps the full size and is scaled when drawn.
    EXPECT_EQ(dialogs->image().size(), QSize(400, 100));
    EXPECT_TRUE(dialogs->image().hasScaledContents());
    EXPECT_EQ(dialogs->image().pixmap().size(), QSize(800, 200));
}

TEST_F(LongValueDisplayTest, LongTextsAreShownWholeAndOthersNot) {
    // 0 and 10 lie on either side of the nine fields and are ignored. A text of exactly 5,000
    // characters still counts as short.
    for (int field : {0, 1, 3, 8, 9, 10}) show(field);  // id, 5,000 characters, number, Null, none
    EXPECT_TRUE(dialogs->longTextsShown().empty());
    EXPECT_EQ(dialogs->picturesShown(), 0);
    show(4);
    show(5);
    // The memo has only ten characters but is shown all the same: for a long field the length does
    // not matter.
    show(6);
    show(7);
    const std::vector<QString> expected = {QString::fromStdString(text(5001)), QString::fromStdString(text(5001)),
                                           "short memo", QString::fromStdString(text(9000))};
    EXPECT_EQ(dialogs->longTextsShown(), expected);
}

TEST_F(LongValueDisplayTest, WithoutTheGroupTheCutTextIsShownAsItIs) {
    ShowLongCellValue(*context, *grid, 7, nullptr);
    ASSERT_EQ(dialogs->longTextsShown().size(), 1u);
    EXPECT_TRUE(dialogs->longTextsShown()[0].endsWith(kCellKey));
}

TEST_F(LongValueDisplayTest, ABlobFileGoneOrNoPictureShowsTheError) {
    std::filesystem::remove(picture);
    ui->expectMessage("File not found: " + picture);
    show(2);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call reads it.
    std::ofstream(picture) << "not a picture";
    ui->expectMessage("Invalid picture: " + picture);
    show(2);
    EXPECT_EQ(dialogs->picturesShown(), 0);
}

TEST_F(LongValueDisplayTest, ATextTooLongForTheWindowIsOfferedInTheEditor) {
    tarnwick::testing::RecordingProgram editor;
    // The recording program stands in for the editor and is found through VISUAL, which is set for
    // this test's scope.
    tarnwick::testing::ScopedEnvironment visual("VISUAL", editor.path());
    const std::string huge = text(20 * 1024 * 1024);
    longTexts.remove(kCellKey);
    longTexts.add(Variant(huge), kCellKey);
    const std::string file = home + "/TempLongText.txt";
    const std::string question = "The field value is too long. It can be saved in a temp\r\nfile " + file +
                                 " and the file will be shown on\r\nnotePad. Click YES to continue, or NO to exit.";
    // The answers are used in order: after No there must be no file, and after Yes it is written
    // and handed to the editor.
    ui->expectQuestion(question, ui::Answer::No).expectQuestion(question, ui::Answer::Yes);
    show(7);
    EXPECT_FALSE(std::filesystem::exists(file));
    show(7);
    EXPECT_EQ(editor.waitForArguments(), QStringList{QString::fromStdString(file)});
    // 20,971,520 one-byte characters, and two bytes more.
    EXPECT_EQ(std::filesystem::file_size(file), huge.size() + 2);
    EXPECT_TRUE(dialogs->longTextsShown().empty());
}

// 200 by 100 fits into 400 by 400 and stays unscaled. For 800 by 200 the width decides: 400/800
// halves both sides to 400 by 100. The position is kept in both cases.
TEST(FitImageTest, ALargerPictureIsScaledIntoTheBoxAndASmallerOneKeepsItsSize) {
    QWidget window;
    QLabel image(&window);
    image.move(30, 40);
    image.resize(200, 100);
    FitImage(image, 400, 400);
    EXPECT_EQ(image.geometry(), QRect(30, 40, 200, 100));
    EXPECT_FALSE(image.hasScaledContents());
    image.resize(800, 200);
    FitImage(image, 400, 400);
    EXPECT_EQ(image.geometry(), QRect(30, 40, 400, 100));
    EXPECT_TRUE(image.hasScaledContents());
}

}  // namespace
