/*
 * Lays a record window out as a single text column: the heading is joined from the field captions,
 * and each row gets its record number put in front of its text. The five blanks that open the
 * heading stand over that number, so the two have to change together. The page header of the
 * printed listing depends on no window.
 */
#include "stock/register_listing.h"

#include "codebooks/code_list.h"
#include "framework/record_window.h"
#include "framework/report_output.h"
#include "runtime/dates.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

void UseNumberedRows(TfSoub& window) {
    std::string heading(5, ' ');
    for (int i = 1; i <= window.FieldDescriptors.Count(); ++i) {
        const tFieldDescriptor& field = window.FieldDescriptors.Field(i);
        heading += FitText(field.Caption, field.Width) + " ";
    }
    window.PresetHeads = true;
    window.ColumnCount = 1;
    window.ColumnHeads = {heading};
}

std::string NumberedRowText(TfSoub& window, const std::string& rowText, int n) {
    std::string text = FormatPicD("#### ", n) + rowText;
    // Index 0 is written next, so the list is given its one column when nothing has filled it yet.
    if (window.ColumnText.empty()) window.ColumnText.resize(1);
    window.ColumnText[0] = text;
    return text;
}

int PrintListingHeader(const std::string& title, const std::string& heading, int page) {
    PrintLine("\f");
    PrintLine("");
    PrintLine("");
    PrintLine(gFirmName + Spaces(13) + title + " " + Spaces(13) + "L:" + IntToStrW(page, 3) + " D:" + WorkDate());
    PrintLine("");
    PrintLine(heading);
    PrintLine(FillStr(132, '='));
    PrintLine("");
    return 7;
}
