#pragma once
// What the groups and the EAN registers share: a list of one column headed by the fields'
// captions, each row led by its record number, and the page header of their listings.
#include <string>

class TfSoub;

// Five blanks, then every field's caption padded or cut to the field's width and a blank; the
// list shows one column under it.
void UseNumberedRows(TfSoub& window);
// The record number ("#### ") and the framework's row text, as the list's one column.
std::string NumberedRowText(TfSoub& window, const std::string& rowText, int n);
// The page header of a 132-wide listing: form feed, firm, title, page and date, the column
// heading, a line of "="; the page's first line number (7) comes back.
int PrintListingHeader(const std::string& title, const std::string& heading, int page);
