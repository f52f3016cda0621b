// Dates typed into date boxes: every type and width a window declares a date with, in a record
// editor and in a parameter window, takes the forms a clerk types (a four-digit year included),
// shows what was typed until the field is left, then the stored date, and stores it; a date
// that does not exist or whose year the field cannot keep is refused by the field's message,
// the focus stays on it and the record keeps its bytes.
#include "framework/param_window.h"
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/edit.h"
#include "platform/ui/headless.h"
#include "runtime/dates.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::string CountedDate(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

// A date field, then a code, so that Tab leaves the date without confirming.
const std::string kCode = CountedDate("ABC");

class TfDateForm : public TfSoub {
public:
    TfDateForm() : TfSoub("fDateField") {}
    std::array<uint8_t, 64> Record{}, Shown{};

    void Open(const std::string& spec, const std::string& initial, int recordLength) {
        MainBuffer = Record.data();
        DisplayBuffer = Shown.data();
        FieldCount = 2;
        FieldDescriptors.Allocate(2);
        DefineField(FieldDescriptors.Field(1), "Datum ", 2, 1, spec, initial, 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Kód "_cp, 2, 2, "X", "   ", 0, 0, "");
        OpenRecordWindow("DAT.DTA", " Datum ", " ", " Datum ", " F2 ", 1, 1, 60, 10, clWhite, clBlack, 10, 1, 70, 8,
                         clWhite, clBlack, 1, recordLength, 2, -1);
        EditMode = true;
    }
};

class TfDateOkno : public TfOkno {
public:
    TfDateOkno() : TfOkno("fDateOkno") {}
    std::array<uint8_t, 64> Values{};
    void Build(const std::string& spec, const std::string& initial) {
        OknoFieldCount = 2;
        Fields.Allocate(2);
        DefineOknoField(Fields.Field(1), "Datum ", 2, 1, spec, initial, 0, 0, "");
        DefineOknoField(Fields.Field(2), "Kód "_cp, 2, 2, "X", "   ", 0, 0, "");
        FieldState.assign(3, 1);
        RecordBuffer = Values.data();
        InitOknoWindow(" Zkouška ", " F2=zápis ", 10, 2, 60, 12, clWhite, clBlack, 0, 0);
        UnpackOknoRecord();
    }
};

// A declared date field: its stored form of the dates typed below, and of the one it held.
struct tDateField {
    std::string Spec, Initial;
    bool LongYear;  // keeps DDMMYYYY or YYYYMMDD
    std::string Stored(const std::string& ddmmyyyy) const {
        std::string d = ddmmyyyy.substr(0, 2), m = ddmmyyyy.substr(2, 2), y = ddmmyyyy.substr(4, 4);
        if (Spec == "d") return CountedDate(d + m + y.substr(2));
        if (Spec == "D") return CountedDate(y.substr(2) + m + d);
        if (Spec == "q") return CountedDate(d + m + y);
        return CountedDate(y + m + d);
    }
    std::string Shown(const std::string& ddmmyyyy) const {
        return ddmmyyyy.substr(0, 2) + "." + ddmmyyyy.substr(2, 2) + "." + ddmmyyyy.substr(LongYear ? 4 : 6);
    }
};

// Each type with every width the windows declare it with.
const std::vector<tDateField> kFields = {
    {"d", std::string(6, ' '), false}, {"d", std::string(8, ' '), false}, {"d", "00.00.00", false},
    {"D", std::string(8, ' '), false}, {"D", std::string(6, ' '), false}, {"q", std::string(10, ' '), true},
    {"q", std::string(8, ' '), true},  {"Q", std::string(10, ' '), true}, {"Q", std::string(8, ' '), true},
};

struct tTyped {
    std::string Text;
    std::string Date;        // DDMMYYYY stored in a six-digit field; empty: refused
    std::string LongDate;    // the same in an eight-digit field
};

const std::vector<tTyped> kTyped = {
    {"1.2.26", "01022026", "01022026"},
    {"01.02.2026", "01022026", "01022026"},
    {"010226", "01022026", "01022026"},
    {"01022026", "01022026", "01022026"},
    {"5-3-2024", "05032024", "05032024"},
    {"29.02.28", "29022028", "29022028"},
    {"29.02.27", "", ""},
    {"31.04.27", "", ""},
    {"31.12.1999", "", "31121999"},  // a six-digit date would count it as 2099
    {"01.02.1899", "", ""},          // before the day count begins
    {"1.2.20266", "", ""},           // a digit the year cannot hold
    {"3O.O1.27", "30012027", "30012027"},
    {"1.2.26x", "", ""},
};

const std::string kHeld = "15072024";

class DateFieldsTest : public tDataFolderTest {
protected:
    // What a case expects, or "" when the date is refused.
    static std::string Expected(const tDateField& f, const tTyped& t) { return f.LongYear ? t.LongDate : t.Date; }
    // The caption "Datum " is named without its padding blank.
    static std::string Refusal() { return "Údaj Datum je chybný"_cp; }
};

TEST_F(DateFieldsTest, ARecordEditorTakesEveryTypedFormAndRefusesADateItCannotStore) {
    for (const tDateField& f : kFields) {
        for (const tTyped& t : kTyped) {
            SCOPED_TRACE("\"" + f.Spec + "\" declared with \"" + f.Initial + "\", typed " + t.Text);
            const std::string held = f.Stored(kHeld) + kCode;
            WriteBytes("DAT.DTA", held);
            TfDateForm form;
            form.Open(f.Spec, f.Initial, static_cast<int>(held.size()));
            const std::string expected = Expected(f, t);
            tHeadless ui(80, 24);
            auto box = [&]() -> const tEdit& { return *form.EditorControls[1].Edit; };
            ui.Key(vkSpace);
            Type(ui, t.Text).Do([&] { EXPECT_EQ(box().Text(), t.Text) << "the box shows what was typed"; });
            ui.Key(vkTab);
            if (expected.empty()) {
                ui.Do([&] {
                    EXPECT_TRUE(ui.ScreenContains(Refusal())) << ui.Dump();
                }).Key(vkEnter).Do([&] {
                    EXPECT_EQ(ui.FocusedControlName(), "Edit1");
                    EXPECT_EQ(box().Text(), t.Text) << "the refused date stays as typed";
                });
                ui.Key(vkF2).Do([&] { EXPECT_TRUE(ui.ScreenContains(Refusal())) << ui.Dump(); }).Key(vkEnter);
                ui.Key(vkEscape);
            } else {
                ui.Do([&] {
                    EXPECT_EQ(ui.FocusedControlName(), "Edit2");
                    EXPECT_EQ(box().Text(), f.Shown(expected)) << "left, the box shows the stored date";
                });
                ui.Key(vkF2);
            }
            ui.Key(vkEscape);
            form.ShowModal();
            form.CloseList();
            EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
            EXPECT_EQ(ReadBytes("DAT.DTA"), expected.empty() ? held : f.Stored(expected) + kCode);
        }
    }
}

TEST_F(DateFieldsTest, AParameterWindowTakesEveryTypedFormAndRefusesADateItCannotStore) {
    for (const tDateField& f : kFields) {
        for (const tTyped& t : kTyped) {
            SCOPED_TRACE("\"" + f.Spec + "\" declared with \"" + f.Initial + "\", typed " + t.Text);
            const std::string held = f.Stored(kHeld) + kCode;
            TfDateOkno okno;
            std::copy(held.begin(), held.end(), okno.Values.begin());
            okno.Build(f.Spec, f.Initial);
            const std::string expected = Expected(f, t);
            tHeadless ui(80, 24);
            Type(ui, t.Text).Do([&] { EXPECT_EQ(okno.Edits[1]->Text(), t.Text) << "the box shows what was typed"; });
            ui.Key(vkTab);
            if (expected.empty()) {
                ui.Do([&] { EXPECT_TRUE(ui.ScreenContains(Refusal())) << ui.Dump(); }).Key(vkEnter).Do([&] {
                    EXPECT_EQ(ui.FocusedControlName(), "Edit1");
                    EXPECT_EQ(okno.Edits[1]->Text(), t.Text) << "the refused date stays as typed";
                });
                ui.Key(vkF2).Do([&] { EXPECT_TRUE(ui.ScreenContains(Refusal())) << ui.Dump(); }).Key(vkEnter);
                ui.Key(vkEscape);
            } else {
                ui.Do([&] {
                    EXPECT_EQ(ui.FocusedControlName(), "Edit2");
                    EXPECT_EQ(okno.Edits[1]->Text(), f.Shown(expected)) << "left, the box shows the stored date";
                });
                ui.Key(vkF2);
            }
            okno.ShowModal();
            okno.ReleaseOknoWindow();
            EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
            const std::string after(okno.Values.begin(), okno.Values.begin() + static_cast<std::ptrdiff_t>(held.size()));
            EXPECT_EQ(after, expected.empty() ? held : f.Stored(expected) + kCode);
        }
    }
}

// After a refusal the refused text is selected: the date typed next replaces it rather than
// joining it ("31.04.2720.12.2026"), whether the field was left with Tab or F2.
TEST_F(DateFieldsTest, TheDateTypedAfterARefusalReplacesTheRefusedOne) {
    const tDateField& f = kFields[1];  // "d", eight characters
    const std::string held = f.Stored(kHeld) + kCode;
    for (uint16_t leave : {uint16_t(vkTab), uint16_t(vkF2)}) {
        SCOPED_TRACE(leave == vkTab ? "Tab" : "F2");
        {
            WriteBytes("DAT.DTA", held);
            TfDateForm form;
            form.Open(f.Spec, f.Initial, static_cast<int>(held.size()));
            tHeadless ui(80, 24);
            ui.Key(vkSpace);
            Type(ui, "31.04.27").Key(leave).Key(vkEnter).Text("20.12.2026").Do([&] {
                EXPECT_EQ(form.EditorControls[1].Edit->Text(), "20.12.2026");
            });
            ui.Key(vkF2).Key(vkEscape);
            form.ShowModal();
            form.CloseList();
            EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
            EXPECT_EQ(ReadBytes("DAT.DTA"), f.Stored("20122026") + kCode) << "record editor";
        }
        {
            TfDateOkno okno;
            std::copy(held.begin(), held.end(), okno.Values.begin());
            okno.Build(f.Spec, f.Initial);
            tHeadless ui(80, 24);
            Type(ui, "31.04.27").Key(leave).Key(vkEnter).Text("20.12.2026").Do([&] {
                EXPECT_EQ(okno.Edits[1]->Text(), "20.12.2026");
            });
            ui.Key(vkF2);
            okno.ShowModal();
            okno.ReleaseOknoWindow();
            EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
            const std::string after(okno.Values.begin(), okno.Values.begin() + static_cast<std::ptrdiff_t>(held.size()));
            EXPECT_EQ(after, f.Stored("20122026") + kCode) << "parameter window";
        }
    }
}

}  // namespace
