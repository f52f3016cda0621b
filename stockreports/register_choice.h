#pragma once
// The document register shown for choosing documents to print (the archive listing and the
// journal): over the given header file, without posting or corrections, with the report's help
// line. It is shown at construction and its list closed at destruction, so the block and the
// marks the user set stay readable while the report is written.
#include "documents/document_register.h"

#include <string>

class tRegisterChoice {
public:
    tRegisterChoice(const std::string& headerFile, const std::string& helpLine);
    ~tRegisterChoice();
    tRegisterChoice(const tRegisterChoice&) = delete;
    tRegisterChoice& operator=(const tRegisterChoice&) = delete;

    TfPVHS& Form;
};
