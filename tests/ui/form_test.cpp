// The main window's layout and its handlers' rules, with the fake control
// kit and the scripted loopback server: which controls each exchange leaves
// enabled, what it writes to the communication list, and which failures it
// shows, in what order.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "exception.h"
#include "fMain.h"
#include "fakekit.h"
#include "formcases.h"
#include "idtcpclient.h"
#include "scriptedserver.h"

namespace {

using namespace FormCases;

void ConnectTo(TfrmMain &form, std::uint16_t port)
{
    form.edtPort->SetText(std::to_string(port));
    FakeKit::Click(*form.btnConnect);
}

// Picks the command at position and sends it.
void Send(TfrmMain &form, int position)
{
    form.cboCommands->SetItemIndex(position);
    form.cboCommands->SetText(form.cboCommands->Item(position));
    FakeKit::Click(*form.btnSendCommand);
}

// Sends a typed text with no item selected.
void SendTyped(TfrmMain &form, const std::string &text)
{
    form.cboCommands->SetItemIndex(-1);
    form.cboCommands->SetText(text);
    FakeKit::Click(*form.btnSendCommand);
}

using States = EnabledStates;

}  // namespace

// Found by argument-dependent lookup, in the states' own namespace.
namespace FormCases {
std::ostream &operator<<(std::ostream &out, const EnabledStates &s)
{
    return out << "{connect " << s.connect << ", disconnect " << s.disconnect << ", commands "
               << s.commands << "}";
}
// A row by its name in a test's output, not by its bytes.
void PrintTo(const EnablingRow &row, std::ostream *out) { *out << row.situation; }
void PrintTo(const CommandRow &row, std::ostream *out) { *out << row.name; }
}  // namespace FormCases

namespace {

const std::vector<std::string> kCommandControls{"Label4", "cboCommands", "lbCommunication",
                                                "btnSendCommand"};

// The states from a record of each control's enabled state by name.
States StatesOf(const std::map<std::string, bool> &enabled)
{
    States states{enabled.at("btnConnect"), enabled.at("btnDisconnect"),
                  enabled.at(kCommandControls.front())};
    for (const std::string &name : kCommandControls)
        EXPECT_EQ(enabled.at(name), states.commands) << name << " switched apart";
    return states;
}

States StatesOf(const TfrmMain &form)
{
    std::map<std::string, bool> enabled;
    for (const TControl *control : form.Components()) enabled[control->Name] = control->Enabled();
    return StatesOf(enabled);
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { FakeKit::Reset(); }
    void TearDown() override { FakeKit::Reset(); }

    void CreateForm()
    {
        form = std::make_unique<TfrmMain>(
            [this](const std::exception &error) { escaped.push_back(MessageOf(error)); });
        form->FormCreate();
    }

    std::vector<std::string> Lines() const { return form->lbCommunication->native().items; }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const FakeKit::Box &box : FakeKit::boxes) texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<TfrmMain> form;
    std::vector<std::string> escaped;  // errors no handler caught
};

// Every control of the window in creation order, with its place at the
// design's text height of 13 pixels and at 16, scaled by 16/13 to the
// nearest pixel.
struct LayoutRow {
    const char *name;
    int tag;
    std::string text;
    TRect at13;
    TRect at16;
    bool enabled;
};

const std::vector<LayoutRow> kLayout{
    {"Label1", 0, "客户端", {140, 8, 77, 16}, {172, 10, 95, 20}, true},
    {"Label2", 0, "主机", {9, 45, 24, 13}, {11, 55, 30, 16}, true},
    {"Label3", 0, "端口", {165, 45, 24, 13}, {203, 55, 30, 16}, true},
    {"Bevel1", 0, "", {6, 37, 233, 61}, {7, 46, 287, 75}, true},
    {"Label4", 99, "可选命令：", {9, 136, 60, 13}, {11, 167, 74, 16}, false},
    {"Label5", 0, "与服务器通信", {8, 108, 105, 13}, {10, 133, 129, 16}, true},
    {"edtHost", 0, "127.0.0.1", {38, 41, 121, 21}, {47, 50, 149, 26}, true},
    {"edtPort", 0, "9099", {194, 41, 41, 21}, {239, 50, 50, 26}, true},
    // 69 * 16 / 13 = 84.9: 85, not 84.
    {"btnConnect", 0, "连接", {82, 69, 75, 25}, {101, 85, 92, 31}, true},
    {"btnDisconnect", 0, "断开", {160, 69, 75, 25}, {197, 85, 92, 31}, true},
    {"cboCommands", 99, "Date", {9, 152, 145, 21}, {11, 187, 178, 26}, false},
    {"lbCommunication", 99, "", {8, 192, 405, 129}, {10, 236, 498, 159}, false},
    {"btnExit", 0, "退出", {338, 328, 75, 25}, {416, 404, 92, 31}, true},
    {"btnSendCommand", 99, "发送命令", {157, 150, 84, 25}, {193, 185, 103, 31}, false},
};

// The text a control shows, whatever its kind.
std::string ShownText(const TControl &control)
{
    if (const auto *label = dynamic_cast<const TLabel *>(&control)) return label->Caption();
    if (const auto *edit = dynamic_cast<const TEdit *>(&control)) return edit->Text();
    if (const auto *button = dynamic_cast<const TButton *>(&control)) return button->Caption();
    if (const auto *combo = dynamic_cast<const TComboBox *>(&control)) return combo->Text();
    return {};
}

TEST_F(FormTest, LayoutAtBothTextHeights)
{
    for (const int textHeight : {13, 16}) {
        SCOPED_TRACE("text height " + std::to_string(textHeight));
        FakeKit::textHeight = textHeight;
        CreateForm();
        const bool design = textHeight == 13;
        const int font = design ? 11 : 14;

        EXPECT_EQ(form->Caption(), "基于tcp的简单客户/服务器程序－客户端");
        // The outer place and size do not scale.
        EXPECT_EQ(form->native().outerBounds, (TRect{194, 111, 430, 396}));
        EXPECT_EQ(form->Font(), (TFont{font}));

        const std::vector<TControl *> components = form->Components();
        ASSERT_EQ(components.size(), kLayout.size());
        for (std::size_t i = 0; i < kLayout.size(); ++i) {
            const LayoutRow &row = kLayout[i];
            const TControl &control = *components[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(control.Name, row.name);
            EXPECT_EQ(control.Tag, row.tag);
            EXPECT_EQ(control.Bounds(), design ? row.at13 : row.at16);
            EXPECT_EQ(ShownText(control), row.text);
            EXPECT_EQ(control.Enabled(), row.enabled);
        }

        // Two labels have fonts of their own; every other control uses the
        // window's.
        EXPECT_EQ(form->Label1->native().font, (TFont{design ? 13 : 16, true, TColor::Maroon}));
        EXPECT_EQ(form->Label5->native().font, (TFont{font, true, TColor::WindowText}));
        for (const TControl *control : components) {
            const bool ownFont = control == form->Label1 || control == form->Label5;
            EXPECT_EQ(control->native().ownFont, ownFont) << control->Name;
        }
        EXPECT_TRUE(form->Label2->native().autoSized && form->Label3->native().autoSized);
        EXPECT_EQ(form->cboCommands->native().itemHeight, design ? 13 : 16);
        EXPECT_EQ(form->lbCommunication->native().itemHeight, design ? 13 : 16);

        EXPECT_EQ(
            form->native().tabOrder,
            (std::vector<TControl *>{form->edtHost, form->edtPort, form->btnConnect,
                                     form->btnDisconnect, form->cboCommands, form->lbCommunication,
                                     form->btnExit, form->btnSendCommand}));
        EXPECT_EQ(form->native().waitExitButton, form->btnExit);
        // Each field is named by the label that stands for it.
        EXPECT_EQ(form->Label2->native().focusControl, form->edtHost);
        EXPECT_EQ(form->Label3->native().focusControl, form->edtPort);
        EXPECT_EQ(form->Label4->native().focusControl, form->cboCommands);
        EXPECT_EQ(form->Label5->native().focusControl, form->lbCommunication);
        form.reset();
    }
}

TEST_F(FormTest, FormCreateSelectsTheFirstCommand)
{
    CreateForm();
    EXPECT_EQ(form->cboCommands->native().items,
              (std::vector<std::string>{"Date", "Time", "TickCount", "Doh! an unknown Command...",
                                        "Quit"}));
    EXPECT_EQ(form->cboCommands->ItemIndex(), 0);
    EXPECT_EQ(form->cboCommands->Text(), "Date");

    // Before it, the field shows "Date" with no item selected; with no
    // items it leaves the field alone.
    form = std::make_unique<TfrmMain>();
    EXPECT_EQ(form->cboCommands->ItemIndex(), -1);
    EXPECT_EQ(form->cboCommands->Text(), "Date");
    form->cboCommands->native().items.clear();
    form->cboCommands->SetText("Time");
    form->FormCreate();
    EXPECT_EQ(form->cboCommands->ItemIndex(), -1);
    EXPECT_EQ(form->cboCommands->Text(), "Time");
}

// Each row of the enabling table (formcases.h) as a test of its own.
class EnablingTable : public FormTest, public ::testing::WithParamInterface<EnablingRow> {
protected:
    void Do(Act act, S &server)
    {
        switch (act) {
            case Act::ConnectToServer:
                ConnectTo(*form, server.port());
                break;
            case Act::ConnectToUnusedPort:
                ConnectTo(*form, S::unusedPort());
                break;
            case Act::Disconnect:
                FakeKit::Click(*form->btnDisconnect);
                break;
            case Act::SendDate:
                Send(*form, 0);
                break;
            case Act::SendQuit:
                Send(*form, 4);
                break;
            case Act::ReadLineFails:
                EXPECT_THROW(form->IdTCPClient->ReadLn(), Exception);
                break;
        }
    }
};

TEST_P(EnablingTable, LeavesTheControlsAndBoxes)
{
    const EnablingRow &row = GetParam();
    S server(row.script);
    CreateForm();
    if (row.listCapacity > 0) FakeKit::listCapacity = row.listCapacity;
    for (const Act act : row.acts) Do(act, server);

    EXPECT_EQ(StatesOf(*form), row.states);
    EXPECT_EQ(BoxTexts(), row.boxes);
    for (const FakeKit::Box &box : FakeKit::boxes) EXPECT_EQ(StatesOf(box.enabled), row.states);
    EXPECT_TRUE(escaped.empty());
    EXPECT_TRUE(server.failures().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, EnablingTable, ::testing::ValuesIn(kEnablingRows),
                         [](const ::testing::TestParamInfo<EnablingRow> &info) {
                             return TestName(info.param.situation);
                         });

// Each command row (formcases.h) the fake kit can play as a test of its
// own: all but those that type keys, since its combo box completes nothing.
std::vector<CommandRow> CommandRowsWithoutKeys()
{
    std::vector<CommandRow> rows;
    for (const CommandRow &row : kCommandRows) {
        if (row.choice.keys == nullptr) rows.push_back(row);
    }
    return rows;
}

class CommandEntries : public FormTest, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(CommandEntries, AnswerAboveItsCommand)
{
    const CommandRow &row = GetParam();
    S server({S::send(kGreeting), S::expect(row.wire), S::send(row.answer)});
    CreateForm();
    ConnectTo(*form, server.port());
    ASSERT_EQ(Lines(), (std::vector<std::string>{kAnswer + "Welcome", kConnected}));
    TComboBox &combo = *form->cboCommands;
    combo.SetItemIndex(row.choice.position);
    if (row.choice.position >= 0) combo.SetText(combo.Item(row.choice.position));
    if (row.choice.text != nullptr) combo.SetText(row.choice.text);
    FakeKit::Click(*form->btnSendCommand);

    std::vector<std::string> expected = row.top;
    expected.insert(expected.end(), {kAnswer + "Welcome", kConnected});
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(FakeKit::boxes.empty());
    form.reset();
    EXPECT_TRUE(server.waitDone());
    EXPECT_EQ(server.received(), row.wire);
    EXPECT_TRUE(server.failures().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandEntries, ::testing::ValuesIn(CommandRowsWithoutKeys()),
                         [](const ::testing::TestParamInfo<CommandRow> &info) {
                             return TestName(info.param.name);
                         });

// A typed command reads nothing: its answer waits in the input and is taken
// as the answer to the next line command.
TEST_F(FormTest, TypedCommandLeavesItsAnswerForTheNext)
{
    S server({S::send(kGreeting), S::expect("Hello\r\n"), S::send("Hi\r\n"), S::expect("Date\r\n"),
              S::send("2026-12-15\r\n")});
    CreateForm();
    ConnectTo(*form, server.port());
    SendTyped(*form, "Hello");
    Send(*form, 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{kAnswer + "Hi", kCommand + "Date", kAnswer,
                                        kCommand + "Hello", kAnswer + "Welcome", kConnected}));
    EXPECT_TRUE(FakeKit::boxes.empty());
}

// The one error no handler catches: it goes to the window's uncaught-error
// handler, with the list already cleared and the host already taken.
TEST_F(FormTest, PortTextEscapesTheHandler)
{
    const struct {
        std::string port;
        std::string message;
    } rows[] = {
        {"abc", "'abc' is not a valid integer value"},
        {"9099 ", "'9099 ' is not a valid integer value"},
        {"70000", "Port 70000 is out of range (0 to 65535)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.port);
        FakeKit::Reset();
        escaped.clear();
        S earlier({S::send(kGreeting)});
        CreateForm();
        ConnectTo(*form, earlier.port());
        FakeKit::Click(*form->btnDisconnect);
        ASSERT_FALSE(Lines().empty());

        form->edtHost->SetText("localhost");
        form->edtPort->SetText(row.port);
        FakeKit::Click(*form->btnConnect);
        EXPECT_EQ(escaped, std::vector<std::string>{row.message});
        EXPECT_TRUE(FakeKit::boxes.empty());
        EXPECT_TRUE(Lines().empty());
        EXPECT_EQ(form->IdTCPClient->Host, "localhost");
        EXPECT_FALSE(form->IdTCPClient->Connected());
        EXPECT_EQ(StatesOf(*form), (States{true, false, false}));
        // Called directly, the error leaves the handler.
        EXPECT_THROW(form->btnConnectClick(), Exception);
        form.reset();
    }
}

// While a handler waits on the network, no other handler starts: a click
// that comes meanwhile is dropped, and so is one whose press came then.
TEST_F(FormTest, OneHandlerAtATime)
{
    S server({S::hold(), S::send(kGreeting)});
    CreateForm();
    bool inWait = false;
    FakeKit::duringWait = [&] {
        if (inWait) return;
        inWait = true;
        FakeKit::Click(*form->btnDisconnect);
        form->btnDisconnect->OnPress();
        server.release();
    };
    ConnectTo(*form, server.port());
    ASSERT_TRUE(inWait);
    EXPECT_EQ(Lines(), (std::vector<std::string>{kAnswer + "Welcome", kConnected}));
    EXPECT_EQ(StatesOf(*form), (States{false, true, true}));
    EXPECT_TRUE(form->IdTCPClient->Connected());

    // The click of the press made during the wait ends only now.
    form->btnDisconnect->OnClick();
    EXPECT_TRUE(form->IdTCPClient->Connected());
    // A fresh click runs.
    FakeKit::Click(*form->btnDisconnect);
    EXPECT_FALSE(form->IdTCPClient->Connected());
    EXPECT_EQ(Lines().front(), kDisconnected);
    EXPECT_TRUE(FakeKit::boxes.empty());
}

// 退出 during another handler's wait ends that wait and the program, with
// no box and no entry; without a handler running it asks the application to
// end.
TEST_F(FormTest, ExitDuringAHandlerEndsItsWait)
{
    S server({S::send(kGreeting), S::expect("Date\r\n"), S::hold()});
    CreateForm();
    ConnectTo(*form, server.port());
    int waits = 0;
    FakeKit::duringWait = [&] {
        FakeKit::Click(*form->btnExit);
        // Should the click not end the wait, the test ends it after a while.
        if (++waits == 20) FakeKit::keepWaiting = false;
    };
    Send(*form, 0);
    EXPECT_EQ(waits, 1);

    EXPECT_TRUE(form->native().endRequested);
    EXPECT_EQ(FakeKit::quits, 0);
    EXPECT_TRUE(FakeKit::boxes.empty());
    EXPECT_TRUE(escaped.empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{kAnswer + "Welcome", kConnected}));
    server.release();
    EXPECT_TRUE(server.waitDone());
    EXPECT_TRUE(server.sawEndOfStream());

    FakeKit::duringWait = nullptr;
    FakeKit::Click(*form->btnExit);
    EXPECT_EQ(FakeKit::quits, 1);
}

// The window takes its controls down in reverse creation order, then the
// component, which closes the connection without a disconnected entry.
TEST_F(FormTest, DestructionOrder)
{
    S server({S::send(kGreeting)});
    CreateForm();
    ConnectTo(*form, server.port());
    ASSERT_TRUE(form->IdTCPClient->Connected());
    bool disconnectedRaised = false;
    form->IdTCPClient->OnDisconnected = [&] { disconnectedRaised = true; };
    form.reset();

    std::vector<std::string> expected;
    for (auto row = kLayout.rbegin(); row != kLayout.rend(); ++row)
        expected.push_back(std::string("destroyed ") + row->name);
    expected.emplace_back("destroyed form");
    EXPECT_EQ(FakeKit::destructions, expected);
    EXPECT_FALSE(disconnectedRaised);
    EXPECT_TRUE(FakeKit::boxes.empty());
    EXPECT_TRUE(server.waitDone());
    EXPECT_TRUE(server.sawEndOfStream());
    EXPECT_EQ(server.received(), "");
}

}  // namespace
