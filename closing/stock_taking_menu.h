#pragma once
// The stock-taking menu of the main-form button SKINV: prepare the count file, count, settle
// into issue documents, print the list, overwrite the counts with the book state.
void SKINVClick();
