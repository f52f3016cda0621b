/*
 * Edits one line of text inside a window that may be narrower than the text. Keys arrive in two
 * steps: FormKeyDown handles movement, deletion and closing, and FormKeyPress puts characters in.
 * Both work at Position(), the sum of scroll offset and cursor column, and pass changed text
 * through SetText, which enforces the length limit. One form object serves every call of
 * fEdituj(), so init has to load it before each showing.
 */
#include "framework/line_editor.h"

namespace {

constexpr tColor kCursorCell = 0xC0C0C0;

bool Accepted(unsigned char c) { return (c >= 32 && c <= 122) || (c >= 129 && c <= 254); }

}  // namespace

TfEdituj::TfEdituj() : tForm("fEdituj") {
    BorderStyle = tBorderStyle::None;
    KeyPreview = true;
    Font.Name = "Fixedsys";
    OnActivate = [this](tForm&) { vysvit(); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) { FormKeyDown(key); };
    OnKeyPress = [this](tControl&, char& key) {
        FormKeyPress(key);
        key = 0;
    };
}

void TfEdituj::init(int left, int top, const std::string& text, int firstVisible, int widthChars, int cursorColumn) {
    EditText = text;
    FirstVisible = firstVisible;
    WidthChars = widthChars;
    // The initial length is also the limit: an empty text gives 0, and nothing typed into it is
    // kept.
    TextLength = MaxLength = static_cast<int>(text.size());
    CursorColumn = cursorColumn;
    InsertMode = false;
    SetBounds(left, top, 8 * widthChars + 2, 18);
}

std::string TfEdituj::ShownText() const {
    std::string shown = FirstVisible - 1 < static_cast<int>(EditText.size())
                            ? EditText.substr(static_cast<std::size_t>(FirstVisible - 1)) : std::string();
    shown.resize(static_cast<std::size_t>(std::max(WidthChars, 0)), ' ');
    return shown;
}

void TfEdituj::Paint(tScreen& screen) {
    tRect r = CellRect();
    std::string shown = ShownText();
    screen.Text(r.X, r.Y, shown, Font.Color, Color, 0, r.W);
    if (CursorColumn >= 1 && CursorColumn <= WidthChars)
        screen.Text(r.X + CursorColumn - 1, r.Y, shown.substr(static_cast<std::size_t>(CursorColumn - 1), 1),
                    Font.Color, kCursorCell, 0, 1);
}

void TfEdituj::SetText(std::string text) {
    if (static_cast<int>(text.size()) > MaxLength) text.resize(static_cast<std::size_t>(MaxLength));
    EditText = std::move(text);
    TextLength = static_cast<int>(EditText.size());
}

// The cursor moves first, and the text scrolls only once the cursor is in the last column. With 10
// columns and 12 characters, FirstVisible stops at 3.
void TfEdituj::StepRight() {
    if (CursorColumn < WidthChars) ++CursorColumn;
    else if (FirstVisible + WidthChars - 1 < TextLength) ++FirstVisible;
}

void TfEdituj::FormKeyDown(uint16_t& key) {
    ExitKey = key;
    std::size_t at = static_cast<std::size_t>(Position() - 1);
    switch (key) {
    case vkInsert: InsertMode = !InsertMode; break;
    // All four keys close with the same result, so only ExitKey tells the caller which one it was.
    case vkEscape: case vkEnter: case vkUp: case vkDown: ModalResult = mrOk; break;
    case vkLeft:
        if (CursorColumn > 1) --CursorColumn;
        else if (FirstVisible > 1) --FirstVisible;
        break;
    case vkRight: StepRight(); break;
    // In overwrite mode this only moves the cursor left. In the first column it does nothing, even
    // when the text is scrolled.
    case vkBack:
        if (CursorColumn <= 1) break;
        if (InsertMode && at >= 1 && at - 1 < EditText.size()) SetText(EditText.erase(at - 1, 1));
        --CursorColumn;
        break;
    case vkDelete:
        if (InsertMode && CursorColumn < WidthChars && at < EditText.size()) SetText(EditText.erase(at, 1));
        break;
    case vkF8: SetText(std::string(static_cast<std::size_t>(TextLength), ' ')); break;
    // Leaves before the key is zeroed, so keys not handled here keep their code.
    default: return;
    }
    key = 0;
    vysvit();
}

void TfEdituj::FormKeyPress(char key) {
    if (!Accepted(static_cast<unsigned char>(key))) return;
    std::string text = EditText;
    std::size_t at = static_cast<std::size_t>(Position() - 1);
    // After deletions the cursor can stand beyond the text. With "abc" and the cursor at position
    // 6, two blanks are added first, so that the new character lands in its column.
    if (text.size() < at) text.resize(at, ' ');
    if (InsertMode) text.insert(at, 1, key);
    else if (at < text.size()) text[at] = key;
    else text += key;
    SetText(std::move(text));
    StepRight();
    vysvit();
}

TfEdituj& fEdituj() {
    static TfEdituj form;
    return form;
}
