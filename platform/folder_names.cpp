#include "platform/folder_names.h"

#include "platform/codepage.h"

#include <algorithm>

namespace {

unsigned char LowerAscii(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
}

constexpr std::size_t kKeyBytes = 8;
// File systems give a folder's size as the bytes its entries take, each at least this many
// with its name; past kMostExpected the names are left to take room as they come.
constexpr std::size_t kLeastEntryBytes = 16;
constexpr std::size_t kMostExpected = std::size_t{64} << 20;

uint64_t KeyOf(std::string_view name) {
    uint64_t key = 0;
    for (std::size_t i = 0; i < kKeyBytes; ++i) key = key << 8 | (i < name.size() ? LowerAscii(name[i]) : 0);
    return key;
}

// Negative, zero or positive as a sorts before, with or after b, blind to ASCII case, from the
// byte at `from` on (the bytes before it are known to be alike).
int CompareBlind(std::string_view a, std::string_view b, std::size_t from) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = from; i < common; ++i)
        if (unsigned char x = LowerAscii(a[i]), y = LowerAscii(b[i]); x != y) return x < y ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool BeginsWithBlind(std::string_view name, std::string_view head) {
    return name.size() >= head.size() && CompareBlind(name.substr(0, head.size()), head, 0) == 0;
}

// The name up to its first byte beyond ASCII.
std::string_view AsciiPart(std::string_view name) {
    auto end = std::find_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return name.substr(0, static_cast<std::size_t>(end - name.begin()));
}

unsigned char FoldCp1250(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
    case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: return c - 16;
    case 0xB3: return 0xA3;
    case 0xB9: return 0xA5;
    case 0xBA: return 0xAA;
    case 0xBF: return 0xAF;
    case 0xBE: return 0xBC;
    default: return c;
    }
}

// The name in code page 1250 with its letters in one case; false when it is no valid UTF-8 of
// the code page's characters (an overlong sequence, a stray byte, a letter the code page lacks),
// as the conversion would make another name of it.
bool FoldName(std::string_view utf8, std::string& folded) {
    folded = Utf8ToCp1250(utf8);
    if (Cp1250ToUtf8(folded) != utf8) return false;
    for (char& c : folded) c = static_cast<char>(FoldCp1250(static_cast<unsigned char>(c)));
    return true;
}

}  // namespace

// Negative, zero or positive as the slot's name sorts before, as or after name (whose key is
// key): blind to ASCII case, then as spelt.
int tFolderNames::Compare(const tSlot& slot, uint64_t key, std::string_view name) const {
    if (slot.Key != key) return slot.Key < key ? -1 : 1;
    if (int blind = CompareBlind(NameOf(slot), name, kKeyBytes)) return blind;
    return NameOf(slot).compare(name);
}

// Where name, spelt as it is, stands or would stand.
std::vector<tFolderNames::tSlot>::const_iterator tFolderNames::PlaceOf(std::string_view name) const {
    uint64_t key = KeyOf(name);
    return std::partition_point(Order.begin(), Order.end(),
                                [&](const tSlot& slot) { return Compare(slot, key, name) < 0; });
}

// The first name that sorts at or after head blind to case: where the names that begin with
// head start, when there are any.
std::vector<tFolderNames::tSlot>::const_iterator tFolderNames::FirstFrom(std::string_view head) const {
    uint64_t key = KeyOf(head);
    return std::partition_point(Order.begin(), Order.end(), [&](const tSlot& slot) {
        return slot.Key != key ? slot.Key < key : CompareBlind(NameOf(slot), head, kKeyBytes) < 0;
    });
}

void tFolderNames::Expect(std::size_t folderBytes) {
    std::size_t bytes = std::min(folderBytes, kMostExpected);
    Text.reserve(bytes);
    Order.reserve(bytes / kLeastEntryBytes);
}

void tFolderNames::Append(std::string_view name) {
    Order.push_back({KeyOf(name), static_cast<uint32_t>(Text.size()), static_cast<uint32_t>(name.size())});
    Text += name;
}

void tFolderNames::Sort() {
    std::sort(Order.begin(), Order.end(),
              [this](const tSlot& a, const tSlot& b) { return Compare(a, b.Key, NameOf(b)) < 0; });
}

void tFolderNames::Add(std::string_view name) {
    auto at = PlaceOf(name);
    if (at != Order.end() && NameOf(*at) == name) return;
    Order.insert(at, {KeyOf(name), static_cast<uint32_t>(Text.size()), static_cast<uint32_t>(name.size())});
    Text += name;
}

void tFolderNames::Remove(std::string_view name) {
    auto at = PlaceOf(name);
    if (at == Order.end() || NameOf(*at) != name) return;
    Removed += at->Size;
    Order.erase(at);
    if (Removed > Text.size() / 2) DropRemovedText();
}

// Names removed one by one would otherwise keep their text for as long as the program runs.
void tFolderNames::DropRemovedText() {
    std::string kept;
    kept.reserve(Text.size() - Removed);
    for (tSlot& slot : Order) {
        std::string_view name = NameOf(slot);
        slot.At = static_cast<uint32_t>(kept.size());
        kept += name;
    }
    Text = std::move(kept);
    Removed = 0;
}

// Code page 1250 folds ASCII letters only into ASCII ones and the others only into others, so
// every spelling of a name begins with the name's ASCII part, blind to case, and lies among
// the names that begin with it. A name outside the code page is only itself.
tSpelling tFolderNames::Find(std::string_view name) const {
    std::string_view head = AsciiPart(name);
    bool ascii = head.size() == name.size();
    std::string folded, heldFolded;
    if (!ascii && !FoldName(name, folded)) {
        auto at = PlaceOf(name);
        return at != Order.end() && NameOf(*at) == name ? tSpelling{std::string(name)} : tSpelling{};
    }
    tSpelling spelling;
    for (auto at = FirstFrom(head); at != Order.end() && BeginsWithBlind(NameOf(*at), head); ++at) {
        std::string_view held = NameOf(*at);
        if (ascii && CompareBlind(held, name, 0) != 0) break;  // the names after it differ too
        if (!ascii && (!FoldName(held, heldFolded) || heldFolded != folded)) continue;
        if (!spelling.Name.empty()) {
            spelling.Several = true;
            break;
        }
        spelling.Name = held;
    }
    return spelling;
}

std::vector<std::string> tFolderNames::Beginning(std::string_view head) const {
    std::vector<std::string> names;
    for (auto at = FirstFrom(head); at != Order.end() && BeginsWithBlind(NameOf(*at), head); ++at)
        names.emplace_back(NameOf(*at));
    return names;
}
