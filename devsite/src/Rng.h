#pragma once

#include <QtGlobal>

#include <QList>

namespace devsite {

// SplitMix64: a small generator whose sequence depends only on its seed, so
// the demo content is the same on every machine and Qt version.
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A whole number from lo to hi, both included.
    int range(int lo, int hi)
    {
        if (hi <= lo)
            return lo;
        return lo + int(next() % quint64(hi - lo + 1));
    }

    bool chance(int percent) { return range(0, 99) < percent; }

    template <typename T>
    const T& pick(const QList<T>& list) { return list.at(range(0, int(list.size()) - 1)); }

    // A value derived from a few numbers alone: items drawn lazily (page
    // comments, page art) do not depend on the order they were asked for.
    static quint64 hash(quint64 a, quint64 b = 0, quint64 c = 0)
    {
        Rng r(a * 0x100000001B3ULL ^ (b + 0x632BE59BD9B4E019ULL) ^ (c * 0x9E3779B97F4A7C15ULL));
        r.next();
        return r.next();
    }

private:
    quint64 m_state;
};

} // namespace devsite
