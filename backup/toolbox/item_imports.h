#pragma once
// Take-overs of delivered files: new item files from CSV and fixed-column text, item fields set
// from CSV files, price lists built, copied to every warehouse or cut to one warehouse.
class TfSOS;

void bQRDClick(TfSOS& form);
void bQRD2Click(TfSOS& form);
void bSorfaCSVClick(TfSOS& form);
void bquarnClick(TfSOS& form);
void bFrPolClick(TfSOS& form);
void Button8Click(TfSOS& form);
void Button10Click(TfSOS& form);
void bCenikyClick(TfSOS& form);
void bCenik30093Click(TfSOS& form);
