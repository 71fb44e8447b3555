/*
 * Scrambles and restores the first 64 by 64 byte block of a page image from two ids.
 * pageScramblerSetup turns the ids into two logistic-map keystreams plus a forward and an inverse
 * position table. encryptBlock exclusive-ors with the first stream, permutes twice, exclusive-ors
 * with the second and permutes once; pageScramblerDecrypt runs the inverse steps backwards with
 * the inverse table. encryptData and decryptData copy the data and run one block step in place on
 * the copy, while encryptedHead takes keys the caller built once.
 */
#include "model/VEXOPageScrambler.h"

#include <algorithm>
#include <cstring>

namespace VEXOPageScrambler {

namespace {

// Ids run from 0 to 99999; dividing by this maps them into [0, 1).
constexpr int idRange = 100000;
constexpr double idDivisor = 100000.0;

// Start values lie in [0.51, 0.99): the upper half of (0, 1), clear of 0.5
// (which the rate 4 sends to 1 and then to 0 for ever).
constexpr double startBase = 0.51;
// Example: an id of 50000 gives fraction 0.5 and start 0.51 + 0.5 * 0.48 = 0.75.
constexpr double startSpan = 0.48;

// Rates stay within [3.6, 4]: the chaotic range of the logistic map.
constexpr double baseRate = 3.6;
// A high id of 25000 gives k1 the rate 3.6 + 0.25 * 0.4 = 3.7; k2 uses 4 minus the low fraction
// times 0.4, which also stays in the range.
constexpr double rateSpan = 0.4;

// Values discarded before a keystream starts: the id modulo one of these.
constexpr int firstSkipModulus = 1777;
// Example: a high id of 25000 skips 25000 mod 1777 = 122 values before k1 begins.
constexpr int secondSkipModulus = 2333;

// The forward matrix [[a, b], [c, d]], determinant 1.
constexpr int matrixA = 1;
constexpr int matrixB = 1;
constexpr int matrixC = 1;
constexpr int matrixD = 2;
// With determinant 1, [[d, -b], [-c, a]] is the exact inverse matrix, which pageScramblerSetup
// uses for table q.
static_assert(matrixA * matrixD - matrixB * matrixC == 1, "the position map must be a permutation");

int positiveModulo(int value, int modulus)
{
    // The remainder of % keeps the sign of the value, so -3 % 64 is -3; adding the modulus gives
    // 61, keeping negative ids and matrix terms in range.
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

int normalisedId(int id)
{
    return positiveModulo(id, idRange);
}

double fraction(int id)
{
    return normalisedId(id) / idDivisor;
}

double startValue(double fraction)
{
    return startBase + fraction * startSpan;
}

void exclusiveOr(std::uint8_t* block, const std::vector<std::uint8_t>& stream)
{
    const std::size_t n = stream.size();
    for (std::size_t k = 0; k < n; ++k)
        block[k] ^= stream[k];
}

} // namespace

std::vector<std::uint8_t> pageScramblerKeystream(int count, double start, double rate, int skip)
{
    std::vector<std::uint8_t> bytes;
    if (count <= 0)
        return bytes;
    skip = std::max(skip, 0);

    double x = start;
    for (int i = 0; i < skip; ++i)
        x = rate * x * (1.0 - x);

    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        x = rate * x * (1.0 - x);
        values[static_cast<std::size_t>(i)] = x;
    }
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    const double low = *smallest;
    const double spread = *largest - low;

    // Each byte is (value - smallest) * 255 / spread, truncated, so the smallest kept value gives
    // 0 and only values equal to the largest give 255.
    bytes.assign(static_cast<std::size_t>(count), 0);
    // A constant stream (largest equals smallest) has nothing to scale: it
    // stays all zero bytes instead of dividing by zero.
    if (!(spread > 0.0))
        return bytes;
    for (int i = 0; i < count; ++i) {
        const double scaled = (values[static_cast<std::size_t>(i)] - low) * 255.0 / spread;
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
    }
    return bytes;
}

std::vector<std::uint16_t> pageScramblerPermutationTable(int a, int b, int c, int d, int side)
{
    std::vector<std::uint16_t> table;
    // At side 256 the largest position is 65535, the top of a 16-bit entry.
    if (side <= 0 || side > 256)
        return table;
    table.resize(static_cast<std::size_t>(side) * side);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            // Example with [[1, 1], [1, 2]] and side 64: row 1, column 2 goes to row 3, column 5,
            // so entry 66 holds 197.
            const int row = positiveModulo(a * i + b * j, side);
            const int column = positiveModulo(c * i + d * j, side);
            table[static_cast<std::size_t>(i * side + j)] = static_cast<std::uint16_t>(row * side + column);
        }
    }
    return table;
}

void pageScramblerPermute(std::uint8_t* block, const std::uint16_t* table, int count)
{
    if (count <= 0)
        return;
    // Moving into a separate buffer keeps bytes from being overwritten before they are moved.
    std::vector<std::uint8_t> moved(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        moved[table[k]] = block[k];
    std::memcpy(block, moved.data(), moved.size());
}

Keys pageScramblerSetup(int side, int highId, int lowId)
{
    if (side <= 0 || side > 256)
        return Keys(); // positions must fit the 16-bit tables
    const int count = side * side;
    const double fh = fraction(highId);
    const double fl = fraction(lowId);

    Keys keys;
    // k1 starts from the low id and takes rate and skip from the high id; k2 swaps the roles, so
    // each stream depends on both ids.
    keys.k1 = pageScramblerKeystream(count, startValue(fl), baseRate + fh * rateSpan,
                                     normalisedId(highId) % firstSkipModulus);
    keys.k2 = pageScramblerKeystream(count, startValue(fh), 4.0 - fl * rateSpan,
                                     normalisedId(lowId) % secondSkipModulus);
    keys.p = pageScramblerPermutationTable(matrixA, matrixB, matrixC, matrixD, side);
    keys.q = pageScramblerPermutationTable(matrixD, -matrixB, -matrixC, matrixA, side);
    return keys;
}

int pageScramblerKeystreamPeriod(const std::vector<std::uint8_t>& stream, int bound)
{
    const std::size_t n = stream.size();
    const std::size_t from = n / 2;
    // For a 4096-byte stream only bytes from 2048 on are compared; periods are tried upward from
    // 1, so the first match is the shortest.
    for (int p = 1; p < bound && std::size_t(p) < n - from; ++p) {
        bool repeats = true;
        for (std::size_t i = from; i + std::size_t(p) < n; ++i) {
            if (stream[i] != stream[i + std::size_t(p)]) {
                repeats = false;
                break;
            }
        }
        if (repeats)
            return p;
    }
    return 0;
}

bool pageScramblerIdsAreUsable(int highId, int lowId)
{
    // The check uses a full 64 by 64 block, the size encryptData scrambles.
    const Keys keys = pageScramblerSetup(blockSide, highId, lowId);
    const auto longCycle = [](const std::vector<std::uint8_t>& stream) {
        return !stream.empty() && pageScramblerKeystreamPeriod(stream, shortestUsablePeriod) == 0;
    };
    return longCycle(keys.k1) && longCycle(keys.k2);
}

namespace {

void encryptBlock(const Keys& keys, const std::uint8_t* source, std::uint8_t* destination)
{
    // The block length comes from the table, so keys of any side up to 256 work; empty keys return
    // without writing destination.
    const int count = static_cast<int>(keys.p.size());
    if (count == 0)
        return; // not a block side this scrambler can map
    // Copying the source first lets source and destination be one buffer, as transformed relies
    // on.
    std::vector<std::uint8_t> block(source, source + count);

    exclusiveOr(block.data(), keys.k1);
    pageScramblerPermute(block.data(), keys.p.data(), count);
    pageScramblerPermute(block.data(), keys.p.data(), count);
    exclusiveOr(block.data(), keys.k2);
    pageScramblerPermute(block.data(), keys.p.data(), count);

    std::memcpy(destination, block.data(), block.size());
}

} // namespace

void pageScramblerEncrypt(const std::uint8_t* source, std::uint8_t* destination, int side, int highId, int lowId)
{
    encryptBlock(pageScramblerSetup(side, highId, lowId), source, destination);
}

QByteArray encryptedHead(const QByteArray& data, const Keys& keys)
{
    // Keys built for another side are refused, since their tables do not cover exactly 4096 bytes.
    if (data.size() < blockSize || keys.p.size() != std::size_t(blockSize))
        return {};
    QByteArray head(blockSize, Qt::Uninitialized);
    encryptBlock(keys, reinterpret_cast<const std::uint8_t*>(data.constData()),
        reinterpret_cast<std::uint8_t*>(head.data()));
    return head;
}

void pageScramblerDecrypt(const std::uint8_t* source, std::uint8_t* destination, int side, int highId, int lowId)
{
    const Keys keys = pageScramblerSetup(side, highId, lowId);
    const int count = static_cast<int>(keys.q.size());
    if (count == 0)
        return; // not a block side this scrambler can map
    std::vector<std::uint8_t> block(source, source + count);

    // Each step undoes one step of encryptBlock in reverse order: q reverses p, and exclusive or
    // with the same stream undoes itself.
    pageScramblerPermute(block.data(), keys.q.data(), count);
    exclusiveOr(block.data(), keys.k2);
    pageScramblerPermute(block.data(), keys.q.data(), count);
    pageScramblerPermute(block.data(), keys.q.data(), count);
    exclusiveOr(block.data(), keys.k1);

    std::memcpy(destination, block.data(), block.size());
}

namespace {

using BlockStep = void (*)(const std::uint8_t*, std::uint8_t*, int, int, int);

QByteArray transformed(const QByteArray& data, int highId, int lowId, BlockStep step)
{
    // Short data comes back as the caller's own array, untouched.
    if (data.size() < blockSize)
        return data;
    // A deep copy: the caller's bytes (and any data sharing them) stay as
    // they are.
    QByteArray result(data.constData(), data.size());
    auto* bytes = reinterpret_cast<std::uint8_t*>(result.data());
    // The step sees only the first 4096 bytes; the rest of the copy keeps the original bytes.
    step(bytes, bytes, blockSide, highId, lowId);
    return result;
}

} // namespace

QByteArray encryptData(const QByteArray& data, int highId, int lowId)
{
    return transformed(data, highId, lowId, pageScramblerEncrypt);
}

QByteArray decryptData(const QByteArray& data, int highId, int lowId)
{
    return transformed(data, highId, lowId, pageScramblerDecrypt);
}

} // namespace VEXOPageScrambler
