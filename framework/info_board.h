#pragma once
// The information board: up to 20 lines of fixed-pitch text, closed with Esc.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <array>
#include <string>

class TfTabule : public tForm {
public:
    TfTabule();

    int LineCount = 0;
    std::array<tLabel*, 21> Lines{};  // by line number; nullptr = an empty line

    void ReleaseLines();
};

TfTabule& fTabule();

inline constexpr int kInfoBoardLines = 20;

// Shows the lines at a character column and row; empty lines stay as gaps.
void ShowInfoBoard(int column, int row, const std::string& caption,
                   const std::array<std::string, kInfoBoardLines>& lines);
