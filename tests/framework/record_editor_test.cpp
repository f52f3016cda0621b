// The generated record editor on the screens the program runs on (80 x 24 and 132 x 43): an
// editor declared taller or wider than the screen keeps every field it reaches on the screen,
// its help line whole keys, and a note shows the text a form writes into it later.
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "record_form_fixture.h"
#include "runtime/codecs.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace {

constexpr int kMostFields = 30;

#pragma pack(push, 1)
struct tTallRecord {
    CStr<4> Values[kMostFields];
};
#pragma pack(pop)

// How a form declares its editor: the box in cells, the fields one a line from the first, and
// four more beside the first four lines at sideColumn.
struct tEditorShape {
    const char* Name;
    std::array<int, 4> Box;
    int Lines;
    int SideColumn;
};

const char* const kLongHelp = " F2=Zápis Esc=Konec    ENTER_na [ IČO=Obce DIČ=Spolehlivý_plátce ADR1=Náhled_do_RES ] "_utf8;

class TfShapedForm : public TfSoub {
public:
    TfShapedForm() : TfSoub("fShaped") {}
    tTallRecord Record{}, Shown{};

    void Open(const tEditorShape& shape) {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = shape.Lines + 4;
        FieldDescriptors.Allocate(FieldCount);
        for (int i = 1; i <= FieldCount; ++i) {
            bool side = i > shape.Lines;
            int line = side ? i - shape.Lines : i;
            std::string caption = (side ? "Vedle " : "Pole ") + std::to_string(i) + " ";
            DefineField(FieldDescriptors.Field(i), caption, side ? shape.SideColumn : 2, line, "X", "    ", 0, 0, "");
        }
        auto [l, t, r, b] = shape.Box;
        OpenRecordWindow("TALL.DTA", " Tvary ", " Mezera-oprav ", " TVARY ", Utf8ToCp1250(kLongHelp), 1, 1, 60, 12,
                         clWhite, clBlack, l, t, r, b, clWhite, clBlack, 1, static_cast<int>(sizeof(tTallRecord)),
                         FieldCount, -1);
        EditMode = true;
    }
};

class RecordEditorTest : public tDataFolderTest {};

// Every word of the shown help line is a word of the declared one: no key is cut.
void ExpectWholeKeys(const std::string& shown, const std::string& declared, const std::string& context) {
    std::istringstream words(shown), all(declared);
    std::vector<std::string> known;
    for (std::string w; all >> w;) known.push_back(w);
    for (std::string w; words >> w;) {
        if (w == kMoreKeys) continue;
        EXPECT_NE(std::find(known.begin(), known.end(), w), known.end()) << "cut: " << w << "\n" << context;
    }
}

TEST_F(RecordEditorTest, EveryFieldTabReachesIsOnTheScreenAndTheHelpLineKeepsWholeKeys) {
    const tEditorShape shapes[] = {
        {"taller", {10, 1, 60, 30}, 26, 30},
        {"wider", {1, 1, 120, 8}, 5, 90},
        {"taller and wider", {1, 1, 120, 30}, 26, 90},
    };
    for (const tEditorShape& shape : shapes) {
        for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
            std::string context = std::string(shape.Name) + " at " + std::to_string(columns) + " x " +
                                  std::to_string(rows);
            tTallRecord stored;
            for (int i = 0; i < kMostFields; ++i) stored.Values[i].Set(("v" + std::to_string(i + 1) + "   ").substr(0, 4));
            WriteBytes("TALL.DTA", std::string(reinterpret_cast<const char*>(&stored), sizeof stored));
            tHeadless ui(columns, rows);
            TfShapedForm form;
            form.Open(shape);
            auto fieldSeen = [&](int field) {
                std::string name = "Edit" + std::to_string(field);
                ASSERT_EQ(ui.FocusedControlName(), name) << context;
                tRect edit = ui.CellsOf(name), box = ui.CellsOf("fShapedEditor");
                tRect help = ui.CellsOf("HelpLineEdit"), ok = ui.CellsOf("OkButton");
                std::string where = context + ", field " + std::to_string(field) + "\n" + ui.Dump();
                EXPECT_LE(box.Y + box.H, rows) << where;
                EXPECT_GT(edit.Y, box.Y) << where;
                EXPECT_LT(edit.Y, help.Y) << "above the help line: " << where;
                EXPECT_LE(edit.X + edit.W, box.X + box.W - 1) << where;
                EXPECT_FALSE(edit.Y == ok.Y && edit.X < ok.X + ok.W && ok.X < edit.X + edit.W) << "under OK: " << where;
                const tScreen& screen = Application().PaintScreen();
                EXPECT_EQ(screen.CursorY, edit.Y) << where;
                EXPECT_TRUE(screen.CursorX >= edit.X && screen.CursorX < edit.X + edit.W) << where;
            };
            ui.Key(vkSpace);
            for (int field = 1; field < form.FieldCount; ++field) ui.Do([&, field] { fieldSeen(field); }).Key(vkTab);
            ui.Do([&] {
                fieldSeen(form.FieldCount);
                tRect help = ui.CellsOf("HelpLineEdit"), box = ui.CellsOf("fShapedEditor");
                ExpectWholeKeys(ui.Row(help.Y).substr(static_cast<std::size_t>(help.X),
                                                      static_cast<std::size_t>(box.X + box.W - 1 - help.X)),
                                Utf8ToCp1250(kLongHelp), context + "\n" + ui.Dump());
            });
            Type(ui, "NOVE").Key(vkF2).Key(vkEscape);
            form.ShowModal();
            form.CloseList();
            EXPECT_TRUE(ui.ScriptDone()) << context;
            tTallRecord expected = stored;
            expected.Values[form.FieldCount - 1].Set("NOVE");
            EXPECT_EQ(ReadBytes("TALL.DTA"), std::string(reinterpret_cast<const char*>(&expected), sizeof expected))
                << "what was typed in the last field is stored, nothing else: " << context;
        }
    }
}

// A form writes a name into a note declared without text once the editor is up: the note shows
// it whole beside its field, on the field's line.
TEST_F(RecordEditorTest, ANoteShowsTheWholeTextWrittenIntoItLater) {
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        tHeadless ui(columns, rows);
        TfTestForm form;
        form.Open();
        form.FieldDescriptors.Field(2).HelpText = "";
        const std::string name = "Hlavní sklad"_cp;
        ui.Key(vkF4).Do([&] { form.EditorControls[2].Note->Caption = name; }).Do([&] {
            tRect edit = ui.CellsOf("Edit2");
            EXPECT_NE(ui.Row(edit.Y).find(name), std::string::npos) << ui.Dump();
            EXPECT_GT(ui.Row(edit.Y).find(name), static_cast<std::size_t>(edit.X)) << ui.Dump();
        });
        ui.Key(vkEscape).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
    }
}

}  // namespace
