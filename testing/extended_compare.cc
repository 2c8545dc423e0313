// extended_compare [count [seed]]: compares the arithmetic rule of extended.h
// with the x87 unit on `count` operations (100 million by default) and prints
// how many agreed. Every pair of special values comes first (every triple for
// the sum of a product); then, in turn, operands built so that the exact
// result lies within 2^-64 of a midpoint, random bit patterns and the shapes
// the programs use. The work is shared among the processor's threads. Exit
// status 0 when every result agreed bit for bit, 1 otherwise.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "testing/extended_comparison.h"

#if defined(__x86_64__)

namespace {

struct Tally {
    std::atomic<unsigned long long> agreed{0}, differed{0}, roundedTwice{0};
    std::mutex reporting;

    void check(const Operands& operands) {
        const auto results = compare(operands);
        if (results.rule == results.x87) {
            ++agreed;
            roundedTwice += results.roundedTwice;
            return;
        }
        if (++differed <= 20) {
            const std::lock_guard lock(reporting);
            std::printf("differs: %s gives %016llx, the x87 unit %016llx\n", describe(operands).c_str(),
                        static_cast<unsigned long long>(results.rule), static_cast<unsigned long long>(results.x87));
        }
    }
};

void specialPairs(Tally& tally) {
    const auto values = specialValues();
    for (const double a : values) {
        for (const double b : values) {
            for (const auto operation : {Operation::add, Operation::subtract, Operation::multiply, Operation::divide,
                                         Operation::divideToSingle})
                tally.check({operation, a, b, 0});
            for (const double c : values) tally.check({Operation::addProduct, a, b, c});
        }
        tally.check({Operation::toSingle, a, 0, 0});
    }
}

void share(Tally& tally, unsigned long long count, unsigned long long seed) {
    Random random(seed);
    for (unsigned long long i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0: tally.check(nearMidpointOperands(random)); break;
        case 1: tally.check(randomOperands(random)); break;
        default: tally.check(programShapeOperands(random)); break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;

    Tally tally;
    specialPairs(tally);
    const unsigned long long special = tally.agreed + tally.differed;
    const unsigned long long rest = count > special ? count - special : 0;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(share, std::ref(tally), rest / threads + (t < rest % threads), seed * 1000 + t);
    for (auto& worker : workers) worker.join();

    std::printf("%llu operations compared with the x87 unit: %llu agreed, %llu differed.\n"
                "%llu of the results that agreed come from a double rounding: one rounding straight to double "
                "would have given another last bit.\n",
                tally.agreed + tally.differed, tally.agreed.load(), tally.differed.load(), tally.roundedTwice.load());
    return tally.differed == 0 ? 0 : 1;
}

#else

int main() {
    std::fputs("extended_compare needs the x87 unit of an x86-64 processor.\n", stderr);
    return 1;
}

#endif
