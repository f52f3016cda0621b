#pragma once
// Stornos of posted documents: the documents taken back out of the stock items.
class TfSOS;

void bStornoClick(TfSOS& form);
void Button1Click(TfSOS& form);
void Button19Click(TfSOS& form);
