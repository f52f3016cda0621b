/*
 * Walks a path part by part and refuses it at the first part that is exactly "..", so names that
 * merely contain two dots, such as "A..B", pass.
 */
#include "backup/data_made_path.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"

bool DataMadePathAccepted(const std::string& path) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find_first_of("\\/", start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") {
            ShowWarning("Chybná cesta "_cp + path);
            return false;
        }
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}
