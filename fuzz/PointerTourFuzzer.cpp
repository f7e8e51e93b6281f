// Tour files of the simulated desktop (VELMO_TOUR): loading never crashes, and the steps it accepts have
// their times within bounds.

#include "FuzzEnvironment.h"

#include "Platform/Simulated/PointerTour.h"

using platform::sim::PointerTour;

namespace {
QString tourPath;
}

void fuzz::setUp()
{
    tourPath = fuzz::FuzzEnvironment::folder() + QStringLiteral("/tmp/tour.json");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::FuzzEnvironment::writeFile(tourPath, fuzz::FuzzEnvironment::bytes(data, size))) {
        return 0;
    }
    QString error;
    const auto steps = PointerTour::load(tourPath, &error);
    if (!steps) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!steps->isEmpty());
    for (const auto& step : *steps) {
        FUZZ_CHECK(step.glide >= 0 && step.glide <= 60);
        FUZZ_CHECK(step.pause >= 0 && step.pause <= 600);
    }
    return 0;
}
