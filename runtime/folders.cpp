/*
 * Turns program file names into paths by putting a folder read from a pointer file in front of
 * them. Data names first pass ResolveDirectly, which can settle the path without that folder;
 * program names skip this step. The two cached folders are read on first need, and again after
 * ResetFolderCaches.
 */
#include "runtime/folders.h"

#include "runtime/file_helpers.h"

std::string gDataFolderCache = "*";
std::string gProgFolderCache = "*";
std::string gStartFolder;
bool gDataIsStartFolder = false;

namespace {

std::string DropLeadingBackslash(const std::string& name) {
    return !name.empty() && name[0] == '\\' ? name.substr(1) : name;
}

std::string FolderFromPointer(const std::string& pointerFile) {
    std::string folder = ReadFirstLine(pointerFile);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string CachedFolder(std::string& cache, const std::string& pointerFile) {
    // An empty folder is cached too, since only "*" means not read yet.
    if (cache == "*") cache = FolderFromPointer(pointerFile);
    return cache;
}

// Steps shared by the data resolvers: "=" names a path outright, "^" + name redirects one file.
bool ResolveDirectly(const std::string& name, std::string& result) {
    if (name.empty()) return false;
    if (name[0] == '=') {
        result = name.substr(1);
        return true;
    }
    std::string redirect = ReadFirstLine("^" + name);
    if (redirect.empty()) return false;
    // Joined as it stands: unlike FolderFromPointer, no backslash is added, so the redirect line
    // must bring its own.
    result = redirect + name;
    return true;
}

}  // namespace

std::string DataPath(const std::string& name) {
    std::string plain = DropLeadingBackslash(name);
    std::string result;
    if (ResolveDirectly(plain, result)) return result;
    return CachedFolder(gDataFolderCache, "data.adr") + plain;
}

std::string DataPathVia(const std::string& suffix, const std::string& name) {
    std::string plain = DropLeadingBackslash(name);
    std::string result;
    if (ResolveDirectly(plain, result)) return result;
    // Read on every call, as the cache holds only the folder of data.adr.
    return FolderFromPointer("data" + suffix + ".adr") + plain;
}

std::string ProgPath(const std::string& name) {
    return CachedFolder(gProgFolderCache, "prog.adr") + DropLeadingBackslash(name);
}

std::string DataDirName() {
    std::string folder = ReadFirstLine("data.adr");
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // With the trailing backslash gone, "G:\APP\DATA\" gives "DATA".
    std::size_t cut = folder.find_last_of('\\');
    return cut == std::string::npos ? folder : folder.substr(cut + 1);
}

void ResetFolderCaches() {
    gDataFolderCache.assign(1, '*');
    gProgFolderCache.assign(1, '*');
}
