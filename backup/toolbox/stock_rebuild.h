#pragma once
// The stock rebuild: every item's quantity, stock price and value recomputed from the previous
// closing's item archive and the posted documents of the open period.
class TfSOS;

void bNulujClick(TfSOS& form);
void bPrenosClick(TfSOS& form);
void bPVClick(TfSOS& form);
void bAllInOneClick(TfSOS& form);
