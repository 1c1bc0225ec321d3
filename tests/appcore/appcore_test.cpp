// What both shells share, with no toolkit: the application title from the
// program file's path, the lower case it uses, and the window's creation
// with its start-up error text (over the fake kit and the scripted socket
// layer, whose start-up can be made to fail).

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "apptitle.h"
#include "fMain.h"
#include "fakesocketapi.h"
#include "formstart.h"
#include "lowercase.h"

namespace {

TEST(ApplicationTitle, FileNameCutAtItsFirstDotRestInLowerCase)
{
    const struct {
        const char *path;
        const char *title;
    } cases[] = {
        {"C:\\Tools\\PROBE.EXE", "Probe"},
        {"/opt/my.tool.exe", "my"},
        {"my.tool.exe", "my"},
        {"/usr/bin/tcpclient", "tcpclient"},
        {"C:/Program Files/tcpclient/tcpclient.exe", "tcpclient"},
        {"TcpClient", "Tcpclient"},
        {"X.exe", "X"},
        {"D:\\x.exe", "x"},
        {"C:\\dir.with.dots\\NoDot", "Nodot"},
        {"C:\\mixed/slashes\\Last.exe", "Last"},
        // The first character is kept whole, however many bytes it has.
        {"\\\\server\\share\\ÄRGER.EXE", "Ärger"},
        {"/opt/ÉCOLE", "École"},
        {"C:\\客户端.exe", "客户端"},
        {".hidden", ""},
        {"C:\\Tools\\", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
    }
}

TEST(ApplicationTitle, FileNameIsThePathAfterItsLastSlashOfEitherKind)
{
    EXPECT_EQ(FileNameOf("C:\\Tools\\PROBE.EXE"), "PROBE.EXE");
    EXPECT_EQ(FileNameOf("/usr/bin/tcpclient"), "tcpclient");
    EXPECT_EQ(FileNameOf("C:\\a/b\\my.tool.exe"), "my.tool.exe");
    EXPECT_EQ(FileNameOf("tcpclient.exe"), "tcpclient.exe");
}

// One row a kind of run in the table of lower-case forms, and the bytes
// that are not a character.
TEST(LowerCase, EveryCharacterByItsOwnSimpleLowerCaseForm)
{
    const struct {
        const char *text;
        const char *lower;
    } cases[] = {
        {"ABC xyz 09.", "abc xyz 09."},
        {"ÀÉÎÕÜÞ ×", "àéîõüþ ×"},        // Latin-1: the sign × has no case
        {"ĀĂŁŽ", "āăłž"},                // Latin Extended-A, alternating pairs
        {"ΑΘΗΝΑ ΣΟΦΙΑ", "αθηνα σοφια"},  // no final form: one character for one
        {"МОСКВА Ё", "москва ё"},
        {"İ", "i"},            // the simple form, one character
        {"ＡＢＣ", "ａｂｃ"},  // full width
        {"𐐀𐐁", "𐐨𐐩"},          // beyond 16 bits: Deseret
        {"客户端 ß ǅ", "客户端 ß ǆ"},
        {"A\x80"
         "B\xC0\xAF"
         "C\xED\xA0\x80"
         "D\xF0\x9F",
         "a\x80"
         "b\xC0\xAF"
         "c\xED\xA0\x80"
         "d\xF0\x9F"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LowerCaseUtf8(c.text), c.lower) << c.text;
    }
}

class MainFormCreation : public ::testing::Test {
protected:
    void SetUp() override { FakeSocketApi::Reset(); }
    void TearDown() override { FakeSocketApi::SetStartupFailure(""); }

    std::string shownText;
    int boxes = 0;
    std::function<void(const std::string &)> showStartupError = [this](const std::string &text) {
        shownText = text;
        ++boxes;
    };
};

TEST_F(MainFormCreation, PointsFrmMainAtTheWindowWithItsFirstCommandSelected)
{
    std::unique_ptr<TfrmMain> form = CreateMainForm({}, "tcpclient.exe", showStartupError);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(frmMain, form.get());
    EXPECT_EQ(form->cboCommands->ItemIndex(), 0);
    EXPECT_EQ(boxes, 0);
    DestroyMainForm(form);
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(form, nullptr);
}

TEST_F(MainFormCreation, FailureLeavesNoWindowAndGivesTheStartupBoxItsText)
{
    FakeSocketApi::SetStartupFailure("no sockets here");
    std::unique_ptr<TfrmMain> form = CreateMainForm({}, "tcpclient.exe", showStartupError);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(frmMain, nullptr);
    ASSERT_EQ(boxes, 1);
    const std::string digits = std::to_string(2 * sizeof(void *));
    const std::regex text(
        "Exception \\w+ in module tcpclient\\.exe at [0-9A-F]{" + digits +
        "}\\.\r\nError on loading socket library \\(libc\\): no sockets here\\.\r\n");
    EXPECT_TRUE(std::regex_match(shownText, text)) << shownText;
}

}  // namespace
