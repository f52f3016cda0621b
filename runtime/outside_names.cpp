/*
 * Screens names and paths from outside by stateless checks: those on single names answer only
 * through their results, while the path check also shows a warning.
 */
#include "runtime/outside_names.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/text_format.h"

#include <algorithm>

bool PlainFileName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    if (name[0] == ' ' || name[0] == '=' || name[0] == '^') return false;
    // With ".." already refused above, this catches the single ".".
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, accented letters are negative and would pass for control
        // characters without the cast.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

bool LiveTableName(const std::string& name) {
    std::string upper = UpperCz(name);
    return upper == "FOT.TAB" || upper == "FOT.SES" || upper == "UZIVATEL.TAB";
}

bool NameInCodePage(const std::string& hostName, std::string& name) {
    name = Utf8ToCp1250(hostName);
    // A lossy conversion shows as a changed round trip; name is overwritten even then.
    return Cp1250ToUtf8(name) == hostName;
}

bool DataMadePathAccepted(const std::string& path) {
    // A leading "=" only tells DataPath to take the rest literally.
    std::size_t start = !path.empty() && path[0] == '=' ? 1 : 0;
    for (;;) {
        std::size_t end = path.find_first_of("\\/", start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a whole part counts: "a\..\b" is refused, "a..b" passes, and so do empty parts.
        if (part == "..") {
            Messages().ShowWarning("Chybná cesta "_cp + path);
            return false;
        }
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}
