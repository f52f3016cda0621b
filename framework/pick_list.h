#pragma once
// The pick list: the program's menus and choices, one line taken with Enter, F2 or a double
// click. It offers the line last taken from the same list (par\VYBER.IDX) and keeps lines
// that the installation forbade (par\VYBER.PAR) shown but out of reach.
#include "framework/dialog_results.h"
#include "framework/options_list.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <array>
#include <string>
#include <vector>

class TfVyber : public tForm {
public:
    TfVyber();

    tButton F2Klapka{this, "F2Klapka"};

    int EntryCount = 0;
    uint16_t CurrentEntry = 0;
    tDialogCallback ItemCallback;
    int RememberedLeft = 0, RememberedTop = 0;
    std::array<tRadioButton*, kMaxListEntries + 1> Entries{};  // by line number; nullptr = none
    std::string Restrictions;

    void Build(const std::vector<std::string>& lines);
    void SelectEntry(int line);
    void ReleaseEntries();

private:
    int SelectedEntry() const;  // 0 when none
    void OnKey(uint16_t& key, tShiftState shift);
    void StartKey();
    void Take(int line);
    void MoveToEnabled(int from, int step);
    void EditForbiddenLines();
};

TfVyber& fVyber();

inline constexpr const char* kMenuRestrictionsFile = "par\\VYBER.PAR";
inline constexpr const char* kLastPicksFile = "par\\VYBER.IDX";

// Lines starting with "-" are shown but cannot be taken; a leading "*" is only dropped. The
// number of the line taken, 0 after Esc; also in gPickIndex, and characters 2 and 3 of the
// line in gAnswers[0] (two blanks when none was taken).
int PickFromList(int column, int row, const tDialogCallback& callback, const std::string& caption,
                 const std::vector<std::string>& lines);
// The line the list of this caption opens on next, as though it had been picked last: for a
// question that always offers its first answer.
void PresetPick(const std::string& caption, int line);
