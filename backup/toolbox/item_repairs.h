#pragma once
// Repairs of the stock item file: warehouses duplicated, renumbered or merged, prices and
// values set by fixed rules, bar codes and EAN warehouses copied, the file opened for changes by
// hand.
class TfSOS;

void bDuplikClick(TfSOS& form);
void Button13Click(TfSOS& form);
void Button22Click(TfSOS& form);
void PC_SCx120procClick(TfSOS& form);
void bSC1Click(TfSOS& form);
void Button6Click(TfSOS& form);
void Button9Click(TfSOS& form);
void bVortaClick(TfSOS& form);
void Button11Click(TfSOS& form);
void Button18Click(TfSOS& form);
void bVortaEANClick(TfSOS& form);
void bEANBroFrClick(TfSOS& form);
void bSK02Click(TfSOS& form);
