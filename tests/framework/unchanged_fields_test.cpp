// A record opened in the editor and confirmed as it was shown, with F2 at once or with Tab past
// its last field, keeps every byte: for each field type and width the windows declare, a stored
// value, the widest the field holds, its empty form and a number with more places than its
// picture shows come back from the screen as they were stored.
#include "framework/record_window.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/edit.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One declared field and three bytes of the form's own after it.
class TfOneFieldForm : public TfSoub {
public:
    TfOneFieldForm() : TfSoub("fOneField") {}
    std::array<uint8_t, 128> Record{}, Shown{};

    void Open(const std::string& spec, const std::string& initial, int recordLength) {
        MainBuffer = Record.data();
        DisplayBuffer = Shown.data();
        FieldCount = 1;
        FieldDescriptors.Allocate(1);
        DefineField(FieldDescriptors.Field(1), "Pole ", 2, 1, spec, initial, 0, 0, "");
        OpenRecordWindow("ONE.DTA", " Pole ", " ", " Pole ", " F2 ", 1, 1, 60, 10, clWhite, clBlack, 10, 1, 70, 8,
                         clWhite, clBlack, 1, recordLength, 1, -1);
        EditMode = true;
    }
};

std::string Counted(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

template <class T>
std::string Le(T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::string Fill(const std::string& text, std::size_t width) { return (text + std::string(width, ' ')).substr(0, width); }
std::string Right(const std::string& text, std::size_t width) { return std::string(width - text.size(), ' ') + text; }
std::string Zeros(const std::string& text, std::size_t width) { return std::string(width - text.size(), '0') + text; }

struct tCase {
    std::string Spec;     // as a window declares it
    std::size_t Width;    // of the declared initial value
    std::string Initial;  // '' for blanks of Width
    std::vector<std::string> Stored;  // packed: a value, the widest, the empty form
};

// The text fields of every width the windows declare; the right-aligned, the zero-filled and the
// free ones likewise.
void AddTexts(std::vector<tCase>& cases) {
    for (std::size_t w : {1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 15, 16, 19, 20, 24, 30, 40, 45, 50, 79})
        cases.push_back({"X", w, "", {Counted(Fill("Ab", w)), Counted(Fill("Žluťoučký kůň úpěl ďábelské ódy a dál"_cp, w)),
                                      Counted(std::string(w, ' '))}});
    for (std::size_t w : {3, 5, 10})
        cases.push_back({"Y", w, "", {Counted(Right("7", w)), Counted(std::string(w, 'Q')), Counted(std::string(w, ' '))}});
    for (std::size_t w : {2, 3, 4, 5, 6, 9, 10, 15})
        cases.push_back({"P", w, std::string(w, '0'),
                         {Counted(Zeros("12", w)), Counted(std::string(w, '9')), Counted(std::string(w, '0'))}});
    for (std::size_t w : {3, 6})
        cases.push_back({"L", w, std::string(w, '0'),
                         {Counted("31" + std::string(w - 2, '0')), Counted(std::string(w, '9')), Counted(std::string(w, '0'))}});
    for (std::size_t w : {1, 3, 4, 5, 10, 12, 20, 24, 30})
        cases.push_back({" ", w, "", {Counted(Fill("Ab", w)), Counted(std::string(w, 'W')), Counted(std::string(w, ' '))}});
    for (std::size_t w : {8, 16})
        cases.push_back({"x", w, "", {Counted(Fill("CZ1", w)), Counted(std::string(w, '8')), Counted(std::string(w, ' '))}});
    for (std::size_t w : {24, 30, 40})
        cases.push_back({"m", w, "", {Counted(Fill("Ab", w)), Counted(std::string(w, 'z')), Counted(std::string(w, ' '))}});
}

// Every picture of the windows with the width it is declared with.
void AddNumbers(std::vector<tCase>& cases) {
    struct tReal {
        const char* Spec;
        std::size_t Width;
        double Value, Widest;
    };
    for (const tReal& r : std::vector<tReal>{
             {"##R", 2, 7, 99},
             {"####R", 4, 12, 9999},
             {"##.#-R", 5, -2.5, -9.9},
             {"##.##R", 5, 1.5, 99.99},
             {"###.##R", 6, 21, 999.99},
             {"###.###R", 7, 0.125, 999.999},
             {"######-R", 7, -12, -999999},
             {"#####.###R", 9, 1.25, 99999.999},
             {"######.###R", 10, 3.5, 999999.999},
             {"######.###-R", 11, -3.5, -999999.999},
             {"#######.##R", 10, 12.5, 9999999.99},
             {"#######.##-R", 11, -1.25, -9999999.99},
             {"#######.####R", 12, 0.1234, 9999999.9999},
             {"#######.####-R", 12, -0.5, 999999.9999},
             {"########.##-R", 12, 100.01, -99999999.99},
             {"########.###-R", 13, 2.5, -99999999.999},
             {"########.####-R", 14, 1.0001, -9999999.9999},
             {"########.#####R", 14, 0.00001, 99999999.5},
             {"#######.######-R", 15, -0.000002, -999999.999999},
             {"######.######R", 13, 25.123456, 999999.999999},
             {"#########.##-R", 13, 1234.56, -999999999.99},
             {"##########.##R", 13, 0.01, 9999999999.99},
             {"###########.##-R", 15, -7.5, -9999999999.99},
             {"############,##R", 15, 123.45, 999999999999.0},
             {"### ### ###.##-R", 15, 1234567.89, -999999999.99},
         })
        // A third of a unit more has places beyond every picture, as another program of the
        // suite or a storno at average prices leaves them.
        cases.push_back({r.Spec, r.Width, "",
                         {Le(Real6(r.Value)), Le(Real6(r.Widest)), Le(Real6(0.0)), Le(Real6(r.Value + 1.0 / 3.0))}});
    struct tWhole {
        const char* Spec;
        std::size_t Width;
        std::string Value, Widest, Zero;
    };
    for (const tWhole& w : std::vector<tWhole>{
             {"###B", 3, Le<uint8_t>(7), Le<uint8_t>(255), Le<uint8_t>(0)},
             {"##W", 2, Le<uint16_t>(3), Le<uint16_t>(99), Le<uint16_t>(0)},
             {"###W", 3, Le<uint16_t>(30), Le<uint16_t>(999), Le<uint16_t>(0)},
             {"#####W", 5, Le<uint16_t>(1), Le<uint16_t>(65535), Le<uint16_t>(0)},
             {"@@@@@W", 5, Le<uint16_t>(42), Le<uint16_t>(65535), Le<uint16_t>(0)},
             {"######W", 6, Le<uint16_t>(500), Le<uint16_t>(65535), Le<uint16_t>(0)},
             {"######I", 6, Le<int32_t>(12), Le<int32_t>(999999), Le<int32_t>(0)},
             {"#########I", 9, Le<int32_t>(-5), Le<int32_t>(999999999), Le<int32_t>(0)},
             {"######L", 6, Le<int32_t>(100), Le<int32_t>(999999), Le<int32_t>(0)},
             {"### ### ###.##-C", 15, Le<int64_t>(12'345'600), Le<int64_t>(-9'999'999'999'900), Le<int64_t>(0)},
         })
        cases.push_back({w.Spec, w.Width, "", {w.Value, w.Widest, w.Zero}});
    cases.push_back({"### ### ###.##-C", 15, "", {Le<int64_t>(12'345'678), Le<int64_t>(-1)}});
}

// The dates and the time, declared with their stored digits or with their shown form.
void AddDates(std::vector<tCase>& cases) {
    for (std::size_t w : {6, 8}) {
        cases.push_back({"d", w, "", {Counted("020126"), Counted("311299"), Counted("      ")}});
        cases.push_back({"D", w, "", {Counted("260102"), Counted("991231"), Counted("      ")}});
        cases.push_back({"T", w, "", {Counted("081530"), Counted("235959"), Counted("000000")}});
    }
    cases.push_back({"d", 8, "00.00.00", {Counted("150724"), Counted("291224"), Counted("      ")}});
    for (std::size_t w : {8, 10}) {
        cases.push_back({"Q", w, "", {Counted("20260102"), Counted("20991231"), Counted("        ")}});
        cases.push_back({"q", w, "", {Counted("02012026"), Counted("31122099"), Counted("        ")}});
    }
}

class UnchangedFieldsTest : public tDataFolderTest {};

TEST_F(UnchangedFieldsTest, EveryTypeAndWidthShownAndSavedUnchangedKeepsItsBytes) {
    std::vector<tCase> cases;
    AddTexts(cases);
    AddNumbers(cases);
    AddDates(cases);
    const std::string own = "\x07\x08\x09";
    for (const tCase& c : cases) {
        for (const std::string& stored : c.Stored) {
            const std::string initial = c.Initial.empty() ? std::string(c.Width, ' ') : c.Initial;
            SCOPED_TRACE("\"" + c.Spec + "\" declared with \"" + initial + "\"");
            WriteBytes("ONE.DTA", stored + own);
            TfOneFieldForm form;
            form.Open(c.Spec, initial, static_cast<int>(stored.size() + own.size()));
            tHeadless ui(80, 24);
            ui.Key(vkSpace).Do([&] {
                const tEdit& box = *form.EditorControls[1].Edit;
                EXPECT_LE(box.Text().size(), static_cast<std::size_t>(box.MaxLength)) << "shown longer than it may be typed: \"" << box.Text() << "\"";
            });
            ui.Key(vkF2).Key(vkEscape);
            form.ShowModal();
            form.CloseList();
            EXPECT_EQ(ReadBytes("ONE.DTA"), stored + own) << "shown as \"" << form.FieldDescriptors.Field(1).Value << "\"";
            // Left with Tab, past the last field, which confirms.
            TfOneFieldForm tabbed;
            tabbed.Open(c.Spec, initial, static_cast<int>(stored.size() + own.size()));
            ui.Key(vkSpace).Key(vkTab).Key(vkEscape);
            tabbed.ShowModal();
            tabbed.CloseList();
            EXPECT_EQ(ReadBytes("ONE.DTA"), stored + own) << "after Tab, shown as \"" << tabbed.FieldDescriptors.Field(1).Value << "\"";
        }
    }
}

}  // namespace
