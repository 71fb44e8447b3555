// Scrambling and unscrambling a 1 MB page against a plain copy of the same
// bytes. Only the first 4096 bytes are transformed, so the scrambler's cost
// over a copy is the fixed work of building two keystreams and two position
// tables per call.
#include "common/VEXOUtility.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

namespace {

constexpr int pageSize = 1024 * 1024;
constexpr int iterations = 2000;
constexpr int highId = 48213;
constexpr int lowId = 7719;

// Runs the step many times and answers microseconds per call.
template <typename Step>
double microsecondsPerCall(Step step)
{
    for (int i = 0; i < 20; ++i) // warm up
        step();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        step();
    return double(timer.nsecsElapsed()) / 1000.0 / iterations;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QByteArray page(pageSize, Qt::Uninitialized);
    QRandomGenerator generator(1);
    for (int i = 0; i < pageSize; ++i)
        page[i] = char(generator.bounded(256));
    const QByteArray stored = VEXOUtility::encryptWithData(page, highId, lowId);

    // Every step yields a new byte array and reads one byte of it, so that
    // nothing is optimised away; the copy is a deep copy, as the scrambler's
    // own copy is.
    volatile char sink = 0;
    const double copy = microsecondsPerCall([&] {
        QByteArray out(pageSize, Qt::Uninitialized);
        std::memcpy(out.data(), page.constData(), pageSize);
        sink = sink + out.at(pageSize / 2);
    });
    const double scramble = microsecondsPerCall([&] {
        const QByteArray out = VEXOUtility::encryptWithData(page, highId, lowId);
        sink = sink + out.at(100);
    });
    const double unscramble = microsecondsPerCall([&] {
        const QByteArray out = VEXOUtility::decryptWithData(stored, highId, lowId);
        sink = sink + out.at(100);
    });

    if (VEXOUtility::decryptWithData(stored, highId, lowId) != page) {
        std::fprintf(stderr, "round trip failed\n");
        return 1;
    }

    std::printf("page of %d bytes, %d iterations each\n", pageSize, iterations);
    std::printf("plain copy:  %9.1f us per call\n", copy);
    std::printf("scramble:    %9.1f us per call  (%.2fx the copy)\n", scramble, scramble / copy);
    std::printf("unscramble:  %9.1f us per call  (%.2fx the copy)\n", unscramble, unscramble / copy);
    return 0;
}
