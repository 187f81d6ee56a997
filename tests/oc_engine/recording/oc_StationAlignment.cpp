/*
 * Finds where each playlist item starts in a recording by comparing loudness curves. Recording and
 * items are reduced to dB envelopes, and the item's envelope is slid over a window of the
 * recording, first coarsely and then finely around the best coarse lag. Each found start plus the
 * item's length sets the window for the next item, so the playlist must be in the order played,
 * and a wrong match shifts the searches after it.
 */
#include "oc_StationAlignment.h"

#include "oc_StationAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace oc::test
{

namespace
{

// 441 samples, which is 10 ms at 44100 Hz; hopSeconds has to agree with it.
constexpr size_t hop = stationRate / 100;
constexpr double hopSeconds = 0.01;
constexpr size_t alignCoarseFactor = 5;
constexpr double floorDb = -80.0;
// The first item may have begun this long before the recording did, as a share of its length.
constexpr double firstItemLead = 0.5;
// How far after the end of the item before it an item may begin (no station leaves a longer gap here).
constexpr double gapSeconds = 4.0;
// Correlations are taken over at least this much of the item.
constexpr size_t shortestOverlapHops = 200;

std::vector<float> envelopeDb(const std::vector<float>& samples)
{
    // A tail shorter than one hop is dropped.
    std::vector<float> envelope(samples.size() / hop);
    for (size_t h = 0; h < envelope.size(); ++h)
    {
        double sum = 0.0;
        for (size_t i = h * hop; i < (h + 1) * hop; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        // The small constant keeps the logarithm finite for digital silence, which would come out
        // at -120 dB and is then raised to the floor. Noise below -80 dB thus becomes a flat line
        // and doesn't affect the match.
        envelope[h] = static_cast<float>(std::max(floorDb, 10.0 * std::log10(sum / hop + 1e-12)));
    }
    return envelope;
}

// The normalised correlation of the pattern placed at a lag (in hops, negative before the signal's start)
// with the signal, over the part of the pattern the signal holds.
double correlationAt(const std::vector<float>& signal, const std::vector<float>& pattern, long lag, size_t shortest)
{
    // A pattern of 1000 hops at lag -300 in a signal of 500 hops is compared from its hop 300 up
    // to hop 800, the 500 hops both have.
    const long from = std::max(0L, -lag);
    const long to = std::min(static_cast<long>(pattern.size()), static_cast<long>(signal.size()) - lag);
    // Too little overlap gets the lowest value a correlation can have, so a few hops that agree by
    // chance can't win.
    if (to - from < static_cast<long>(shortest))
        return -1.0;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (long i = from; i < to; ++i)
    {
        const double x = signal[static_cast<size_t>(lag + i)];
        const double y = pattern[static_cast<size_t>(i)];
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const auto n = static_cast<double>(to - from);
    const double cov = sxy - sx * sy / n;
    const double vx = sxx - sx * sx / n;
    const double vy = syy - sy * sy / n;
    // A flat stretch has no variance to divide by and scores 0.
    return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0.0;
}

} // namespace

std::vector<ItemPosition> alignPlaylist(const std::vector<float>& recording, const std::vector<StationItem>& playlist,
                                        double overlapSeconds)
{
    const std::vector<float> signal = envelopeDb(recording);
    const std::vector<float> coarseSignal = decimated(signal, alignCoarseFactor);
    // Envelopes by file path, so an item that plays several times is decoded once.
    std::map<std::string, std::vector<float>> envelopes;
    std::vector<ItemPosition> positions;
    double expected = 0.0;
    for (size_t i = 0; i < playlist.size(); ++i)
    {
        const StationItem& item = playlist[i];
        const std::string key = item.wav.string();
        if (envelopes.count(key) == 0)
            envelopes[key] = envelopeDb(decodeMono(item.wav, item.wav.string() + ".align.f32"));
        const std::vector<float>& pattern = envelopes[key];
        const std::vector<float> coarsePattern = decimated(pattern, alignCoarseFactor);
        // With the item before ending at 180 s and an overlap of 3 s, the start is looked for from
        // 176 s to 184 s; the extra second leaves room for error in the previous position.
        const double earliest = i == 0 ? -firstItemLead * item.seconds : expected - overlapSeconds - 1.0;
        const double latest = i == 0 ? 30.0 : expected + gapSeconds;
        const auto coarseHop = hopSeconds * alignCoarseFactor;
        // Items shorter than 4 s need half their length instead: 150 hops ask for 75, or 15 on the
        // coarse scale.
        const size_t shortest = std::min(pattern.size() / 2, shortestOverlapHops);

        long best = 0;
        // Lower than the -1 given for too little overlap, so the first lag tried is accepted and
        // best comes from within the window.
        double bestScore = -2.0;
        for (auto lag = static_cast<long>(std::floor(earliest / coarseHop));
             lag <= static_cast<long>(std::ceil(latest / coarseHop)); ++lag)
            if (const double score = correlationAt(coarseSignal, coarsePattern, lag, shortest / alignCoarseFactor);
                score > bestScore)
                bestScore = score, best = lag;
        long fineBest = best * static_cast<long>(alignCoarseFactor);
        double fineScore = -2.0;
        // Two coarse hops to either side: a coarse lag of 36 is refined over fine lags 170 to 190,
        // which is 1.7 s to 1.9 s.
        const long around = 2 * static_cast<long>(alignCoarseFactor);
        for (long lag = best * static_cast<long>(alignCoarseFactor) - around;
             lag <= best * static_cast<long>(alignCoarseFactor) + around; ++lag)
            if (const double score = correlationAt(signal, pattern, lag, shortest); score > fineScore)
                fineScore = score, fineBest = lag;
        const ItemPosition position { static_cast<double>(fineBest) * hopSeconds, fineScore };
        if (std::getenv("OC_STATION_DEBUG") != nullptr)
            std::fprintf(stderr, "%s at %.2f s, score %.3f (looked from %.1f to %.1f s)\n", item.title.c_str(),
                         position.start, position.score, earliest, latest);
        positions.push_back(position);
        // Counted from the position found, not from the sum of the lengths, so gaps and crossfades
        // don't add up along the playlist.
        expected = position.start + item.seconds;
    }
    return positions;
}

} // namespace oc::test
