#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// The page-image scrambler. Stored page images have their first 4096 bytes,
// seen as a 64 by 64 block of bytes in row order, scrambled with two numbers
// drawn once per install, so that the stored pages are not plain images
// outside this install. The block is mixed with two logistic-map keystreams
// (exclusive or) and shuffled by the position map of a 2 by 2 integer matrix
// of determinant 1 taken modulo the block side.
//
// Every function is a pure function of its arguments: nothing is cached and
// every buffer belongs to one call, so any number of threads may call them at
// once.
namespace VEXOPageScrambler {

// The side of the scrambled block and its size in bytes.
inline constexpr int blockSide = 64;
inline constexpr int blockSize = blockSide * blockSide;

// Both keystreams and both position tables of one pair of ids.
struct Keys {
    std::vector<std::uint8_t> k1;
    std::vector<std::uint8_t> k2;
    // Forward position table and its inverse.
    std::vector<std::uint16_t> p;
    std::vector<std::uint16_t> q;
};

// Iterates x <- r * x * (1 - x) count + skip times, keeps the last count
// values and scales them to bytes between the smallest (0) and the largest
// (255) kept value. A stream whose kept values are all equal gives zero
// bytes.
std::vector<std::uint8_t> pageScramblerKeystream(int count, double start, double rate, int skip);

// The position map of the matrix [[a, b], [c, d]] on a side by side block:
// the byte at row i, column j goes to row (a*i + b*j) mod side, column
// (c*i + d*j) mod side (non-negative remainders); entry i*side + j is that
// destination. A permutation whenever the determinant is 1. The side may be
// at most 256.
std::vector<std::uint16_t> pageScramblerPermutationTable(int a, int b, int c, int d, int side);

// Moves the byte at every position k of the block to position table[k].
void pageScramblerPermute(std::uint8_t* block, const std::uint16_t* table, int count);

// The keystreams and tables of a side by side block for the two ids (all
// empty for a side outside 1 to 256). Ids are
// whole numbers from 0 to 99999; other values are first taken modulo 100000.
Keys pageScramblerSetup(int side, int highId, int lowId);

// Keystreams that repeat within this many bytes are refused (see below).
inline constexpr int shortestUsablePeriod = 257;

// The shortest period p below `bound` with which the second half of the
// stream repeats itself (stream[i] == stream[i + p] there); 0 when there is
// none. A constant stream has period 1.
int pageScramblerKeystreamPeriod(const std::vector<std::uint8_t>& stream, int bound);

// Whether the two ids scramble a page: neither keystream of a full block
// repeats with a period under shortestUsablePeriod bytes (256 or less).
// Some pairs reach a fixed point of the map (a start value of 0.75 at rate
// 4), whose stream is constant and leaves the bytes as they were; rates in
// the map's periodic windows (near 3.83, a cycle of 3) settle on a short
// cycle, whose stream lays the same few bytes over every row of the page.
// An install never draws such a pair; pages stored under a pair drawn
// before this rule still read back.
bool pageScramblerIdsAreUsable(int highId, int lowId);

// Scramble or unscramble one side by side block from source into
// destination (which may be the same buffer).
void pageScramblerEncrypt(const std::uint8_t* source, std::uint8_t* destination, int side, int highId, int lowId);
void pageScramblerDecrypt(const std::uint8_t* source, std::uint8_t* destination, int side, int highId, int lowId);

// The first block of `data` scrambled with keys of pageScramblerSetup(
// blockSide, ...): what encryptData puts before the rest, which it leaves as
// it is. Lets a writer store a page without copying all of it, and keys made
// once serve every page. Empty for data shorter than one block (stored
// unchanged).
QByteArray encryptedHead(const QByteArray& data, const Keys& keys);

// A copy of the data with its first 4096 bytes scrambled or unscrambled; the
// bytes after them are copied unchanged. Data shorter than one block is
// returned unchanged by both, so it reads back as it was stored.
QByteArray encryptData(const QByteArray& data, int highId, int lowId);
QByteArray decryptData(const QByteArray& data, int highId, int lowId);

} // namespace VEXOPageScrambler
