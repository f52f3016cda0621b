/*
 * Composes the lost-lock message, looking up its ending in a process-wide map keyed by upper-cased
 * file name without trailing blanks, so an outcome counts only if set before the message is built.
 */
#include "runtime/lost_lock.h"

#include "platform/codepage.h"
#include "runtime/text_format.h"

#include <map>

namespace {

std::map<std::string, std::string>& Outcomes() {
    static std::map<std::string, std::string> outcomes;
    return outcomes;
}

std::string NameOf(const std::string& lockPath) {
    // Without a backslash, npos + 1 wraps to 0 and the whole text is the name; "C:\DATA\KOPIE  "
    // gives "KOPIE".
    return TrimRightBlanks(lockPath.substr(lockPath.find_last_of('\\') + 1));
}

}  // namespace

void SetLostLockOutcome(const std::string& lockName, const std::string& outcome) {
    Outcomes()[UpperCz(TrimRightBlanks(lockName))] = outcome;
}

std::string LostLockMessage(const std::string& serverPlace, const std::vector<std::string>& lockPaths) {
    std::string names;
    std::string outcome = "rozdělaná práce se přerušuje a RAVORO se ukončí; co nedokončila, dokončí nebo vrátí "
                          "příští spuštění programu jako po havárii"_cp;
    for (const std::string& path : lockPaths) {
        names += (names.empty() ? "" : ", ") + TrimRightBlanks(path);
        auto own = Outcomes().find(UpperCz(NameOf(path)));
        // With several locks, the last one that has its own outcome decides the ending for all.
        if (own != Outcomes().end()) outcome = own->second;
    }
    std::string lock = lockPaths.size() > 1 ? "zámky "_cp : "zámek "_cp;
    return "Spojení se serverem ORVENA "_cp + serverPlace + " bylo přerušeno a "_cp + lock + names +
           " mezitím mohlo dostat jiné pracoviště: "_cp + outcome;
}
