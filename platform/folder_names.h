#pragma once
// The names one folder holds, as MapHostPath remembers them. A firm's data folder holds
// thousands of files and the program asks it for a name, or for the names that begin with a
// text, at every turn; so the names lie in one block of text, in an order blind to the case of
// ASCII letters, where both are found by halving rather than by reading every name, and a
// folder of 10,000 names takes some 300 KB instead of a map entry per name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a folder holds of a name, blind to case (the letters of code page 1250 too).
struct tSpelling {
    std::string Name;      // the first spelling the folder holds; empty when it holds none
    bool Several = false;  // it holds the name in more than one spelling
};

// Names are UTF-8, as the folder holds them. Append and Sort make the names of a folder just
// read (Sort once after the last Append); Add and Remove follow a change of them.
class tFolderNames {
public:
    // Room for the names of a folder whose entries take folderBytes, as its size says (room
    // that is never used costs nothing: the memory is taken only where it is written).
    void Expect(std::size_t folderBytes);
    void Append(std::string_view name);
    void Sort();
    void Add(std::string_view name);     // nothing when the name is held as spelt
    void Remove(std::string_view name);  // the name spelt as held; nothing when it is not
    // A name that is no valid UTF-8 of the code page's characters (an overlong sequence, a
    // stray byte, a letter the code page lacks) matches only itself, byte for byte.
    tSpelling Find(std::string_view name) const;
    // The names that begin with head, its ASCII letters in either case (its other bytes as
    // they are), "." and ".." among them when they do.
    std::vector<std::string> Beginning(std::string_view head) const;

private:
    struct tSlot {
        uint64_t Key;  // the name's first 8 bytes, ASCII letters in lower case, for quick order
        uint32_t At;   // where the name lies in Text
        uint32_t Size;
    };
    std::string_view NameOf(const tSlot& slot) const { return std::string_view(Text).substr(slot.At, slot.Size); }
    int Compare(const tSlot& slot, uint64_t key, std::string_view name) const;
    std::vector<tSlot>::const_iterator PlaceOf(std::string_view name) const;
    std::vector<tSlot>::const_iterator FirstFrom(std::string_view head) const;
    void DropRemovedText();

    std::string Text;          // the names one after another, and those removed since
    std::size_t Removed = 0;   // bytes of Text that no name uses any more
    std::vector<tSlot> Order;  // blind to ASCII case, then as spelt
};
