/*
 * Runs the modal dialogs that pick a colour, a font, a printer or a file. Each Execute builds its
 * window on the stack, fills it and waits in ShowModal; the colour, font and printer fields are
 * written only after mrOk, so cancelling leaves them alone. Chosen rows are turned back into
 * values by index through a second vector, which must keep the order of the shown items. UTF-8
 * names are converted to code page 1250 on their way into a list.
 */
#include "platform/ui/dialogs.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fnmatch.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A dialog window centred on the screen, closed by Enter (accept) or Esc (cancel).
class tDialogWindow : public tForm {
public:
    tDialogWindow(const std::string& name, const std::string& caption, int cellsWide, int cellsHigh)
        : tForm(name) {
        Caption = caption;
        BorderStyle = tBorderStyle::Dialog;
        KeyPreview = true;
        int w = 0, h = 0;
        Application().WorkAreaSize(w, h);
        int width = cellsWide * gCharWidth, height = cellsHigh * gRowHeight;
        // Centred in the work area: 34 cells of 8 pixels in a width of 640 give (640 - 272) / 2 =
        // 184. A window larger than the area starts at 0 instead of off the screen.
        SetBounds(std::max(0, (w - width) / 2), std::max(0, (h - height) / 2), width, height);
        // KeyPreview brings keys here before the focused control. A key left nonzero goes on to
        // it, so arrows still move a list, and Ctrl and Alt combinations pass untouched.
        OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) {
            if (shift & (ssCtrl | ssAlt)) return;
            if (key == vkEscape) ModalResult = mrCancel;
            else if (key == vkF2 || (key == vkEnter && AcceptOnEnter)) ModalResult = mrOk;
            else return;
            key = 0;
        };
    }
    bool AcceptOnEnter = true;
};

// The form owns the list, so the returned reference is valid only as long as the window. A double
// click accepts with the row under the selection.
tListBox& AddList(tForm& form, int rows, int cells) {
    auto& list = form.Create<tListBox>("List");
    list.SetBounds(gCharWidth, gRowHeight / 2, cells * gCharWidth, rows * gRowHeight);
    list.OnDblClick = [&form](tControl&) { form.ModalResult = mrOk; };
    return list;
}

std::string Hex(tColor c) {
    // Only the low 24 bits are shown, padded to six digits: 255 becomes 0000FF.
    char text[16];
    snprintf(text, sizeof text, "%06X", c & 0xFFFFFF);
    return text;
}

// Tries the masks between semicolons, ignoring case. For "*.txt;*.csv" the first mask is
// characters 0 to 4 and the search goes on at 6. Blanks around a mask are not trimmed, and empty
// masks are skipped, so an empty filter matches no file.
bool MatchesFilter(const std::string& name, const std::string& filter) {
    size_t start = 0;
    while (start <= filter.size()) {
        size_t end = filter.find(';', start);
        std::string mask = filter.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!mask.empty() && fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

const std::vector<tNamedColor>& NamedColors() {
    static const std::vector<tNamedColor> colors = {
        {"Černá"_utf8, clBlack}, {"Bílá"_utf8, clWhite}, {"Červená"_utf8, clRed}, {"Zelená"_utf8, clGreen},
        {"Modrá"_utf8, clBlue}, {"Žlutá"_utf8, clYellow}, {"Tmavě červená"_utf8, clMaroon}, {"Olivová"_utf8, clOlive},
        {"Tmavě modrá"_utf8, clNavy}, {"Fialová"_utf8, clPurple}, {"Modrozelená"_utf8, clTeal}, {"Šedá"_utf8, clGray},
        {"Stříbrná"_utf8, clSilver}, {"Světle zelená"_utf8, clLime}, {"Purpurová"_utf8, clFuchsia},
        {"Azurová"_utf8, clAqua}, {"Světle šedá"_utf8, clBtnFace}};
    return colors;
}

bool tColorDialog::Execute() {
    tDialogWindow window("fColorDialog", "Barva", 34, 14);
    tListBox& list = AddList(window, 10, 30);
    std::vector<tColor> values;
    bool known = std::any_of(NamedColors().begin(), NamedColors().end(),
                             [&](const tNamedColor& n) { return n.Value == Color; });
    // A colour without a name gets a row of its own, so the find below always succeeds and the
    // present colour is preselected.
    if (!known) {
        list.Items.push_back("Vlastní "_cp + Hex(Color));
        values.push_back(Color);
    }
    for (const auto& named : NamedColors()) {
        list.Items.push_back(Utf8ToCp1250(named.Name));
        values.push_back(named.Value);
    }
    auto at = std::find(values.begin(), values.end(), Color);
    list.ItemIndex = static_cast<int>(at - values.begin());
    if (window.ShowModal() != mrOk || list.ItemIndex < 0) return false;
    Color = values[static_cast<size_t>(list.ItemIndex)];
    return true;
}

bool tFontDialog::Execute() {
    // The order matters: the index is used as the bold and italic bits of Font.Style, so 1 is
    // bold, 2 italic and 3 both.
    static const char* const styles[] = {"Normal", "Bold", "Italic", "BoldItalic"};
    tDialogWindow window("fFontDialog", "Písmo"_cp, 44, 10);
    auto row = [&](int r, const std::string& caption) {
        std::string labelName = "l";
        labelName += std::to_string(r);
        auto& label = window.Create<tLabel>(labelName);
        label.Caption = caption;
        label.SetBounds(gCharWidth, r * gRowHeight + 2, 0, 16);
    };
    row(0, "Písmo:"_cp);
    row(1, "Velikost:");
    row(2, "Řez:"_cp);
    row(3, "Barva:");
    auto& name = window.Create<tEdit>("eName");
    name.SetBounds(12 * gCharWidth, 0, 28 * gCharWidth, 16);
    name.SetText(Font.Name);
    auto& size = window.Create<tEdit>("eSize");
    size.SetBounds(12 * gCharWidth, gRowHeight, 6 * gCharWidth, 16);
    size.SetText(std::to_string(Font.Size));
    auto& style = window.Create<tComboBox>("cStyle");
    style.Style = tComboBox::tStyle::DropDownList;
    style.SetBounds(12 * gCharWidth, 2 * gRowHeight, 14 * gCharWidth, 16);
    for (const char* s : styles) style.Items.push_back(s);
    style.SetItemIndex(static_cast<int>(Font.Style & (fsBold | fsItalic)));
    auto& colour = window.Create<tComboBox>("cColor");
    colour.Style = tComboBox::tStyle::DropDownList;
    colour.SetBounds(12 * gCharWidth, 3 * gRowHeight, 20 * gCharWidth, 16);
    std::vector<tColor> values;
    for (const auto& named : NamedColors()) {
        colour.Items.push_back(Utf8ToCp1250(named.Name));
        values.push_back(named.Value);
    }
    if (std::find(values.begin(), values.end(), Font.Color) == values.end()) {
        colour.Items.push_back("Vlastní "_cp + Hex(Font.Color));
        values.push_back(Font.Color);
    }
    colour.SetItemIndex(static_cast<int>(std::find(values.begin(), values.end(), Font.Color) - values.begin()));
    auto& ok = window.Create<tButton>("bOk");
    ok.Caption = "OK";
    ok.ModalResult = mrOk;
    ok.SetBounds(12 * gCharWidth, 5 * gRowHeight, 10 * gCharWidth, 16);
    if (window.ShowModal() != mrOk) return false;
    if (!name.Text().empty()) Font.Name = name.Text();
    // atoi gives 0 for text that is no number, and then the old size stays, as the old name does
    // when its field is empty.
    int points = std::atoi(size.Text().c_str());
    if (points > 0) Font.Size = points;
    // Underline has no field here, so its bit is carried over; max turns no selection (-1) into
    // the normal style.
    Font.Style = (Font.Style & fsUnderline) | static_cast<unsigned>(std::max(0, style.ItemIndex()));
    if (colour.ItemIndex() >= 0) Font.Color = values[static_cast<size_t>(colour.ItemIndex())];
    return true;
}

// Takes the first word of each output line as a printer name: "laser idle" gives "laser", and a
// line that starts with a blank gives nothing. With no command, or no output from it, the list is
// empty.
std::vector<std::string> tPrintDialog::Printers() {
    std::vector<std::string> printers;
    std::string text = ListCommand.empty() ? std::string() : RunProgramOutput(ListCommand).value_or("");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        if (!name.empty()) printers.push_back(Utf8ToCp1250(name));
        start = end + 1;
    }
    return printers;
}

bool tPrintDialog::Execute() {
    std::vector<std::string> printers = Printers();
    printers.insert(printers.end(), Extra.begin(), Extra.end());
    // Leaving here when there is nothing to list also keeps index 0 valid below.
    if (printers.empty()) {
        Messages().ShowMessage("Není nastavena žádná tiskárna"_cp);
        return false;
    }
    tDialogWindow window("fPrintDialog", "Tisk", 40, 12);
    tListBox& list = AddList(window, 8, 36);
    list.Items = printers;
    auto at = std::find(printers.begin(), printers.end(), PrinterName);
    list.ItemIndex = at == printers.end() ? 0 : static_cast<int>(at - printers.begin());
    if (window.ShowModal() != mrOk) return false;
    PrinterName = printers[static_cast<size_t>(std::max(0, list.ItemIndex))];
    return true;
}

bool tOpenDialog::Execute() {
    std::error_code error;
    fs::path folder = InitialDir.empty() ? fs::current_path(error) : fs::path(InitialDir);
    tDialogWindow window("fOpenDialog", Title, 60, 20);
    // Enter has to reach the list, where it opens a folder or takes a file, so the window must not
    // close on it.
    window.AcceptOnEnter = false;
    auto& where = window.Create<tLabel>("lFolder");
    where.SetBounds(gCharWidth, 2, 0, 16);
    tListBox& list = window.Create<tListBox>("List");
    list.SetBounds(gCharWidth, gRowHeight, 56 * gCharWidth, 15 * gRowHeight);
    // Kept in step with list.Items, but with names as the file system gives them: the list shows
    // brackets and converted text that would not do in a path.
    std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
    auto fill = [&] {
        entries.clear();
        std::vector<std::pair<std::string, bool>> found;
        // A folder that cannot be opened gives an empty range, so the list then holds at most the
        // way up.
        for (const auto& e : fs::directory_iterator(folder, error)) {
            std::string name = e.path().filename().string();
            bool isFolder = e.is_directory(error);
            if (isFolder || MatchesFilter(name, Filter)) found.push_back({name, isFolder});
        }
        // Folders come first, then names without regard to case: b.txt, Docs, A.txt becomes Docs,
        // A.txt, b.txt.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second;
            return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                                [](char x, char y) { return std::tolower(x) < std::tolower(y); });
        });
        // A root path counts as having a parent, itself, so it is ruled out separately.
        if (folder.has_parent_path() && folder != folder.root_path()) entries.push_back({"..", true});
        entries.insert(entries.end(), found.begin(), found.end());
        list.Items.clear();
        for (const auto& [name, isFolder] : entries)
            list.Items.push_back(Utf8ToCp1250(isFolder ? "[" + name + "]" : name));
        list.ItemIndex = list.Items.empty() ? -1 : 0;
        list.TopIndex = 0;
        where.Caption = Utf8ToCp1250(folder.string());
    };
    auto choose = [&] {
        if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(entries.size())) return;
        const auto& [name, isFolder] = entries[static_cast<size_t>(list.ItemIndex)];
        if (!isFolder) {
            FileName = (folder / name).string();
            window.ModalResult = mrOk;
            return;
        }
        // The folder must change before fill runs, because name refers into entries, which fill
        // clears. From /data/in, ".." leads to /data and "old" to /data/in/old.
        folder = name == ".." ? folder.parent_path() : folder / name;
        fill();
    };
    list.OnKeyDown = [&](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEnter) return;
        key = 0;
        choose();
    };
    list.OnDblClick = [&](tControl&) { choose(); };
    fill();
    return window.ShowModal() == mrOk;
}
