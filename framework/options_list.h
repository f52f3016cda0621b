#pragma once
// The options list: lines with check boxes that the user ticks with Enter or the mouse and
// accepts with F2. The ticks of the last accepted showing are offered again, from
// par\VOLBY.PAR under the list's caption.
#include "framework/dialog_results.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxListEntries = 40;  // lines 1..30 left, 31..40 in a right column
inline constexpr int kMaxListLines = 60;

class TfVolby : public tForm {
public:
    TfVolby();

    tButton F2Klapka{this, "F2Klapka"};
    tLabel lExcel{this, "lExcel"};

    int EntryCount = 0;
    uint16_t CurrentEntry = 0;
    tDialogCallback ItemCallback;
    std::array<tCheckBox*, kMaxListEntries + 1> Entries{};  // by line number; nullptr = none
    int RememberedLeft = 0, RememberedTop = 0;
    std::string State;
    bool Accepted = false;

    // Entries for the caller's lines, with the marks of state (par\VOLBY.PAR) put in front;
    // the columns are as wide as the caller's lines.
    void Build(const std::vector<std::string>& lines, const std::string& state);
    void ReleaseEntries();

private:
    int FocusedEntry() const;  // 0 when the focus is not on an entry
    void OnKey(uint16_t& key, tShiftState shift);
};

TfVolby& fVolby();

inline constexpr const char* kOptionStatesFile = "par\\VOLBY.PAR";

// Lines starting with "*" start ticked, with "-" disabled. True when accepted with F2; then
// gAnswers[k - 1] is "A" for a ticked line k and empty otherwise.
bool ChooseOptions(int column, int row, const tDialogCallback& callback, const std::string& caption,
                   const std::vector<std::string>& lines);

// What the pick and options lists do first: the shared text font, no line taken yet, and a list
// of more than 60 lines refused with a warning (false). Then the caption and the place: column
// and row in cells, replaced by the remembered place, held on the screen.
bool StartListDialog(tForm& form, int column, int row, const std::string& caption,
                     std::size_t lineCount, const char* leftSuffix, const char* topSuffix);
// Puts the character that position i of state holds in front of line i when it is one of marks
// and the line is neither empty nor already starts with it.
void MarkLines(std::vector<std::string>& lines, const std::string& state, std::string_view marks);

// Whether the current user may lift the restrictions of menus and options (gRestrictionAdmins).
bool MayEditRestrictions();
