// Numbers in record windows: a typed number the field cannot take is refused and the record
// keeps its bytes; a stored number wider than its picture is shown whole or as "#" across its
// column, never cut.
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "tests/shown_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

#pragma pack(push, 1)
struct tFiguresRecord {  // 36 bytes
    CStr<9> ItemNo;
    int64_t Amount;   // "### ### ###.##-C"
    Real6 Quantity;   // "########.###-R"
    Real6 Price;      // "######.####R": no sign place
    Real6 Percent;    // "###.##R": no sign place
};
#pragma pack(pop)
static_assert(sizeof(tFiguresRecord) == 36);

tFiguresRecord Figures(const std::string& item, int64_t amountRaw, double quantity, double price, double percent) {
    tFiguresRecord record;
    record.ItemNo.Set(item);
    record.Amount = amountRaw;
    record.Quantity = quantity;
    record.Price = price;
    record.Percent = percent;
    return record;
}

std::string Bytes(const tFiguresRecord& record) { return std::string(reinterpret_cast<const char*>(&record), sizeof record); }

class TfFiguresForm : public TfSoub {
public:
    TfFiguresForm() : TfSoub("fFigures") {}
    tFiguresRecord Record{}, Shown{};

    void Open() {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = 5;
        FieldDescriptors.Allocate(5);
        DefineField(FieldDescriptors.Field(1), "Položka"_cp, 2, 1, "P", "000000000", 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Částka"_cp, 2, 2, "### ### ###.##-C", std::string(15, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(3), "Množství"_cp, 2, 3, "########.###-R", std::string(13, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(4), "Cena"_cp, 2, 4, "######.####R", std::string(11, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(5), "Procento"_cp, 2, 5, "###.##R", std::string(6, ' '), 0, 0, "");
        OpenRecordWindow("FIG.DTA", " Čísla "_cp, " ", " Čísla ", " F2 ", 1, 1, 79, 10, clWhite, clBlack, 10, 1, 70, 8,
                         clWhite, clBlack, 1, static_cast<int>(sizeof(tFiguresRecord)), 5, -1);
        EditMode = true;
    }
};

// Beside its quantity the form shows a figure computed from it when the quantity is left, as
// the editors show a row's total beside the quantity typed.
class TfTotalForm : public TfFiguresForm {
protected:
    void FieldExit(int field, std::string& text) override {
        TfSoub::FieldExit(field, text);
        if (field != 3 || EditorControls.size() <= 5) return;
        EditorControls[5].Edit->SetText(FormatPic(FieldDescriptors.Field(5).Picture, StrToReal(text) / 1000000));
    }
};

// A list of a short code and four number columns, one of each kind of picture: a sign behind,
// groups of three, a whole number, and no sign place.
#pragma pack(push, 1)
struct tColumnsRecord {  // 27 bytes
    CStr<2> Code;
    Real6 Trailing;  // "#######.##-R"
    int64_t Grouped; // "### ### ###.##-C"
    int32_t Whole;   // "######I"
    Real6 Plain;     // "######.####R"
};
#pragma pack(pop)
static_assert(sizeof(tColumnsRecord) == 27);

tColumnsRecord Columns(const std::string& code, double trailing, int64_t groupedRaw, int32_t whole, double plain) {
    tColumnsRecord record;
    record.Code.Set(code);
    record.Trailing = trailing;
    record.Grouped = groupedRaw;
    record.Whole = whole;
    record.Plain = plain;
    return record;
}

class TfColumnsForm : public TfSoub {
public:
    TfColumnsForm() : TfSoub("fColumns") {}
    tColumnsRecord Record{}, Shown{};

    void Open() {
        MainBuffer = reinterpret_cast<uint8_t*>(&Record);
        DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
        FieldCount = 5;
        FieldDescriptors.Allocate(5);
        DefineField(FieldDescriptors.Field(1), "Kód"_cp, 2, 1, "X", "  ", 0, 0, "");
        DefineField(FieldDescriptors.Field(2), "Rozdíl"_cp, 2, 2, "#######.##-R", std::string(11, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(3), "Částka"_cp, 2, 3, "### ### ###.##-C", std::string(15, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(4), "Počet"_cp, 2, 4, "######I", std::string(6, ' '), 0, 0, "");
        DefineField(FieldDescriptors.Field(5), "Cena"_cp, 2, 5, "######.####R", std::string(11, ' '), 0, 0, "");
        OpenRecordWindow("COL.DTA", " Sloupce ", " ", " Sloupce ", " F2 ", 1, 1, 102, 10, clWhite, clBlack, 10, 1, 70, 8,
                         clWhite, clBlack, 1, static_cast<int>(sizeof(tColumnsRecord)), 5, -1);
    }
};

class NumberFieldsTest : public tDataFolderTest {
protected:
    tHeadless ui;
    TfFiguresForm form;
    const tFiguresRecord Original = Figures("000001003", 1'000'000, 2, 3, 4);

    void TearDown() override {
        form.CloseList();
        tDataFolderTest::TearDown();
    }
    void Open(const std::string& bytes) {
        WriteBytes("FIG.DTA", bytes);
        form.Open();
    }
};

// Each kind of number typed into its field: one that fits, one at the picture's edge, one a
// digit too long, and negatives where the picture has and has not a place for the sign. A
// refused value names the field, keeps the focus on it, and Esc leaves the file as it was.
TEST_F(NumberFieldsTest, ATypedNumberTheFieldCannotTakeIsRefusedAndTheRecordKeepsItsBytes) {
    struct tCase {
        int Field;
        std::string Typed;
        bool Taken;
        double Stored;  // the field's value afterwards (the amount in crowns)
    };
    const std::vector<tCase> cases = {
        {2, "1234,5", true, 1234.5},          {2, "999999999.99", true, 999999999.99},
        {2, "12345678901.00", false, 0},      {2, "-999999999.99", true, -999999999.99},
        {3, "12,5", true, 12.5},              {3, "99999999.999", true, 99999999.999},
        {3, "1234567890", false, 0},          {3, "-1", true, -1},
        {3, "99999999.9996", false, 0},       // rounds to a ninth integer digit
        {4, "12.3456", true, 12.3456},        {4, "999999.9999", true, 999999.9999},
        {4, "1234567", false, 0},             {4, "-999999.999", false, 0},
        {4, "-1,5", true, -1.5},              {5, "999.99", true, 999.99},
        {5, "1000.1", false, 0},              {5, "-100", false, 0},
        {5, "-5", true, -5},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.Field) + " typed " + c.Typed);
        Open(Bytes(Original));
        const std::string box = "Edit" + std::to_string(c.Field);
        const std::string refusal = "Údaj "_cp + form.FieldDescriptors.Field(c.Field).Caption + " je chybný"_cp;
        ui.Key(vkSpace);
        for (int k = 1; k < c.Field; ++k) ui.Key(vkTab);
        ui.Key('A', ssCtrl).Text(c.Typed).Key(vkF2);
        if (!c.Taken) {
            ui.Do([&] { EXPECT_TRUE(ui.ScreenContains(refusal)) << ui.Dump(); }).Key(vkEnter);
            ui.Do([&] {
                EXPECT_EQ(ui.FocusedControlName(), box);
                EXPECT_EQ(form.EditorControls[static_cast<std::size_t>(c.Field)].Edit->Text(), c.Typed)
                    << "the refused number stays as typed";
            });
            // A second F2 is refused again: the number was not cut to something that fits.
            ui.Key(vkF2).Do([&] { EXPECT_TRUE(ui.ScreenContains(" je chybný"_cp)) << ui.Dump(); }).Key(vkEnter);
            ui.Key(vkEscape);
        }
        ui.Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        tFiguresRecord stored{};
        std::string bytes = ReadBytes("FIG.DTA");
        ASSERT_EQ(bytes.size(), sizeof stored);
        std::memcpy(&stored, bytes.data(), sizeof stored);
        if (!c.Taken) {
            EXPECT_EQ(bytes, Bytes(Original));
            continue;
        }
        double values[] = {0, 0, static_cast<double>(stored.Amount) / 10000, stored.Quantity, stored.Price, stored.Percent};
        EXPECT_EQ(values[c.Field], c.Field == 2 ? c.Stored : double(Real6(c.Stored)));
    }
}

// A record that holds more than the picture shows (another program of the suite wrote it) is
// edited in another field and saved: the wide number is kept to the last digit, its places
// beyond the picture too.
TEST_F(NumberFieldsTest, AStoredNumberWiderThanItsPictureIsKeptWhenTheRecordIsSaved) {
    tFiguresRecord wide = Figures("000001003", 12'345'678'901'234, 123456789.5, 3, 4);
    Open(Bytes(wide));
    ui.Key(vkSpace).Key(vkTab).Do([&] {
        EXPECT_EQ(form.EditorControls[2].Edit->Text(), " 1234567890.12") << "shown whole in its box";
    });
    ui.Key(vkTab).Key(vkTab).Key('A', ssCtrl).Text("7").Key(vkF2).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    tFiguresRecord stored{};
    std::memcpy(&stored, ReadBytes("FIG.DTA").data(), sizeof stored);
    EXPECT_EQ(stored.Amount, 12'345'678'901'234) << "the amount as it was stored";
    EXPECT_EQ(double(stored.Quantity), 123456789.5);
    EXPECT_EQ(double(stored.Price), 7);
}

// A number column shows a number whole when the column has room, else "#" across it; a text
// column of digits (the item number) that the window's edge cuts shows its first characters.
TEST_F(NumberFieldsTest, ANumberWiderThanItsColumnShowsAsHashesAndACutCodeItsFirstCharacters) {
    Open(Bytes(Figures("000001003", 1'234'567'890'123'456, 12.5, 3, 4)) +
         Bytes(Figures("000001004", 12'345'678'901'234, 1, 3, 4)) + Bytes(Figures("000001005", -98'765'432'100, 1, 3, 4)));
    ui.Do([&] {
        std::string dump = ui.Dump();
        EXPECT_TRUE(ui.ScreenContains(std::string(15, '#'))) << dump;
        EXPECT_FALSE(ui.ScreenContains("456789012.3")) << "no cut number: " << dump;
        EXPECT_TRUE(ui.ScreenContains("1234567890.12")) << "past the picture, but the column has room: " << dump;
        EXPECT_TRUE(ui.ScreenContains("9 876 543.21-")) << dump;
    });
    // Narrowed to a few cells of the item number: the code is cut at the right, not hashed.
    ui.Do([&] { form.SetBounds(form.Left, form.Top, 8 * 9, form.Height); });
    ui.Do([&] {
        EXPECT_TRUE(ui.ScreenContains("| 00000")) << ui.Dump();
        EXPECT_FALSE(ui.ScreenContains("#")) << ui.Dump();
    });
    ui.Key(vkEscape);
    form.ShowModal();
}

// A window narrower than its list puts the scroll bar over the grid's last cells. When more
// records come in (a re-read after a reversal appends one) the grid grows, and the bar grows with
// it: no row's text, cut to "#" or to a stray character, shows in the bar's column.
TEST_F(NumberFieldsTest, TheScrollBarColumnShowsNoRowTextAfterTheListGrows) {
    Open(Bytes(Figures("000001003", -98'765'432'100, 1, 3, 4)));
    ui.Do([&] { form.SetBounds(form.Left, form.Top, 8 * 20, form.Height); });
    ui.Do([&] {
        WriteBytes("FIG.DTA", Bytes(Figures("000001003", -98'765'432'100, 1, 3, 4)) +
                                  Bytes(Figures("000001004", -98'765'432'100, 1, 3, 4)) +
                                  Bytes(Figures("000001005", -98'765'432'100, 1, 3, 4)));
        form.RecordCount = 3;
        form.GoToRecord(3, 0);
        form.Redraw();
    });
    ui.Do([&] {
        tRect bar = ui.CellsOf("ScrollBar1"), grid = ui.CellsOf("sgRol");
        EXPECT_GE(bar.H, grid.H - 1) << "the bar reaches the grid's last row\n" << ui.Dump();
        for (int y = grid.Y; y < grid.Y + grid.H; ++y) {
            char shown = ui.Row(y)[static_cast<std::size_t>(bar.X)];
            EXPECT_TRUE(shown != '#' && !std::isdigit(static_cast<unsigned char>(shown))) << "row " << y << "\n" << ui.Dump();
        }
    });
    ui.Key(vkEscape);
    form.ShowModal();
}

// At 80 x 24 a list wider than the screen is cut by the window's edge, where the scroll bar lies
// over the grid's last cell. Narrowed a cell at a time, so that the edge falls on every place of
// every number column: each column shows its number whole, sign included, or "#" across what is
// left of it; never a number cut short, and never a minus hidden under the bar.
TEST_F(NumberFieldsTest, ANumberColumnCutByTheWindowsEdgeShowsWholeWithItsSignOrAsHashes) {
    ui.Resize(80, 24);
    TfColumnsForm columns;
    std::string bytes;
    for (const tColumnsRecord& record :
         {Columns("A", -74, -740'000, -15, -1.5), Columns("B", -111, -98'765'432'100, -123456, -999999.9999),
          Columns("C", 1234567.5, 12'345'678'901, 7, 12.25), Columns("D", -1234567.89, -5'000, -1, -0.0001)})
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    WriteBytes("COL.DTA", bytes);
    columns.Open();
    int cuts = 0;
    for (int cells = 80; cells >= 12; --cells) {
        ui.Do([&, cells] { columns.SetBounds(columns.Left, columns.Top, 8 * cells, columns.Height); });
        ui.Do([&, cells] {
            for (int col = 2; col < columns.sgRol.ColCount; ++col) {
                int room = ShownColumnCells(ui, columns.sgRol, col).W;
                if (room == 0) continue;
                if (room < columns.sgRol.ColWidth(col) / 8 - 1) ++cuts;
                for (int row = 1; row <= 4; ++row) {
                    std::string shown = ShownCell(ui, columns.sgRol, col, row);
                    std::string whole = BlanksDropped(columns.sgRol.CellText(col, row));
                    EXPECT_TRUE(WholeOrHashes(shown, whole))
                        << "window of " << cells << " cells, column " << col << ", row " << row << ": \"" << shown
                        << "\" for \"" << whole << "\"\n" << ui.Dump();
                }
            }
        });
    }
    ui.Key(vkEscape);
    columns.ShowModal();
    columns.CloseList();
    EXPECT_GT(cuts, 0) << "the edge cut columns";
}

// Fields an editor only shows, fed numbers wider than their boxes: each box shows its number
// whole or "#" across the box, never the number's first digits.
TEST_F(NumberFieldsTest, AShownOnlyFieldShowsItsNumberWholeOrAsHashes) {
    struct tCase {
        tFiguresRecord Record;
        std::string Why;
    };
    const std::vector<tCase> cases = {
        {Figures("000001003", 9'223'372'036'854'775'807, 99999964899968.0, 1234567.5, 123456), "the widest of each"},
        {Figures("000001003", -9'223'372'036'854'775'807, -99999964899968.0, -999999.9999, -12345), "negatives"},
        {Figures("000001003", 1'234'567'890'123'456, 123456789.5, 1234567, 1000), "just past the picture"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Open(Bytes(c.Record));
        for (int field = 2; field <= 5; ++field) form.FieldState[static_cast<std::size_t>(field)] = 0;
        ui.Key(vkSpace).Do([&] {
            for (int field = 2; field <= 5; ++field) {
                const tEdit& box = *form.EditorControls[static_cast<std::size_t>(field)].Edit;
                std::string shown = ShownBox(ui, box), whole = BlanksDropped(box.Text());
                EXPECT_TRUE(WholeOrHashes(shown, whole))
                    << field << ": \"" << shown << "\" for \"" << whole << "\"\n" << ui.Dump();
            }
        });
        ui.Key(vkEscape).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
    }
}

// A typed number the field refuses drives nothing shown beside it: the figure computed from the
// quantity stays the one of the quantity the record holds until a quantity the field takes is
// typed.
TEST_F(NumberFieldsTest, ARefusedNumberDrivesNoFigureShownBesideIt) {
    TfTotalForm total;
    WriteBytes("FIG.DTA", Bytes(Original));
    total.Open();
    total.FieldState[5] = 0;
    auto figure = [&] { return BlanksDropped(total.EditorControls[5].Edit->Text()); };
    ui.Key(vkSpace).Key(vkTab).Key(vkTab).Key('A', ssCtrl).Text("1234567890").Key(vkTab);
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Údaj "_cp + "Množství"_cp + " je chybný"_cp)) << ui.Dump(); }).Key(vkEnter);
    ui.Do([&] {
        EXPECT_EQ(ui.FocusedControlName(), "Edit3");
        EXPECT_EQ(figure(), "4.00") << "the record's own figure";
    });
    ui.Key('A', ssCtrl).Text("3000000").Key(vkTab).Do([&] { EXPECT_EQ(figure(), "3.00"); });
    ui.Key(vkEscape).Key(vkEscape);
    total.ShowModal();
    total.CloseList();
}

}  // namespace
