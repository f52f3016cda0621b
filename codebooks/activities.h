#pragma once
// The activities (job orders) of CI36.DTA, to which stock documents may be charged: a free-text
// code of up to 20 characters, compared as stored (letter case and trailing blanks count), and
// two name lines. Not guarded; every write stamps the change date.
#include "codebooks/code_list.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tActivity {            // one job order of CI36.DTA, 130 bytes
    CStr<20> Code;            // the key; a leading blank cannot be picked
    CStr<50> Name1;
    CStr<50> Name2;
    CStr<6> ChangeDate;       // YYMMDD
};
#pragma pack(pop)
static_assert(sizeof(tActivity) == 130);
static_assert(offsetof(tActivity, Name2) == 72);
static_assert(offsetof(tActivity, ChangeDate) == 123);

class TfCis36 : public TfCodeList {
public:
    TfCis36();

    tActivity Record, Shown;

protected:
    void DeclareFields() override;
    tCodeListWindow WindowLayout() const override;
};

TfCis36& fCis36();

void OpenActivities();
// The record number (> 0, the record in fCis36().Record), or below 1 when absent.
int FindActivity(const std::string& code);
// Name 1, or 50 blanks when absent.
void ActivityName(const std::string& code, std::string& name);
