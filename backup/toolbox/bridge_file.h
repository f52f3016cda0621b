#pragma once
// The bridge file of the warehouse duplication and renumbering: one warehouse pair a line,
// source in columns 1-5, target in columns 7-11; a line "99999" or the end of the file ends the
// list. A list of more pairs than the runs were made for changes nothing.
#include <string>
#include <vector>

struct tWarehousePair {
    std::string Source, Target;
};

constexpr int kMaxBridgePairs = 39;

enum class tBridgeResult { Read, TooMany, Unreadable };

// The pairs of the bridge file at path (a program path); lineWidth > 0 reads only that many
// characters of a line. Unreadable: error holds the I/O error number.
tBridgeResult ReadBridgeFile(const std::string& path, int lineWidth, std::vector<tWarehousePair>& pairs, int& error);
// "Víc jak    40 skladů".
std::string TooManyPairsText();
