#include "oc_core/audio/oc_SongJoinSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace oc
{

namespace
{

// The decoder's first windows are not trusted (warm-up): they take the level of the first trusted one.
constexpr size_t joinUntrustedWindows = 3;
// A cut at a gap lies this far before the next item's sound begins, so that none of it is lost.
constexpr double joinCutBeforeSoundSeconds = 0.1;
// Digital silence: an RMS below 1e-4. Songs do not fall to it inside themselves for this long; stations
// put it between items, and a spoken item may begin with a little of it. The pauses between the words of
// synthesised speech are shorter.
constexpr double joinDigitalSilencePower = 1e-8;
constexpr double joinDigitalGapSeconds = 0.25;
constexpr int64_t joinDigitalEdgeWindows = 2;
// A quiet gap: this long at the window's floor (a noise floor, a pause), well under its music. It is a gap
// between items only where the sound before it differs from the sound after it.
constexpr double joinQuietGapSeconds = 0.8;
constexpr double joinFloorQuantile = 0.03;
constexpr double joinLoudQuantile = 0.8;
constexpr double joinAboveFloorDb = 6.0;
constexpr double joinUnderMusicDb = 20.0;
// The quiet of a gap between items varies by less than this over a fifth of a second: the next item's sound
// begins where it rises above the gap's floor. A song's soft first second is its own, not the gap's.
constexpr double joinFloorRiseDb = 2.0;
constexpr double joinFloorHalfSeconds = 0.1;
// Quiet that rises this far over the gap's floor before its last stretch is the old item's last sound.
constexpr double joinEarlierSoundDb = 6.0;
// A song's soft beginning is no longer than this: quiet before it is the old item's.
constexpr double joinSoftStartSeconds = 1.5;
// A cut is never this close after the previous one: that boundary is not found twice.
constexpr double joinPreviousCutMarginSeconds = 0.5;
// The sound on each side of a point, compared: long enough to hold several beats.
constexpr double joinSideSeconds = 1.5;
// A point's change is measured against the usual change of the seconds around it: the song's own.
constexpr double joinBaselineSeconds = 10.0;
constexpr int joinBaselineStride = 10;
// The usual change varies slowly: it is taken every this many windows.
constexpr int joinBaselineStep = 25;
// Bands this far below the loudest are left out of the sound's colour (noise, leakage).
constexpr double joinColourRangeDb = 50.0;
// A step of loudness counts this much of a dB of colour: songs get louder and softer inside themselves.
constexpr double joinLevelWeight = 0.1;
// The crest of a change: where its evidence is at least this share of its peak; the cut lies at its middle
// (of a crossfade, its middle).
constexpr double joinCrest = 0.8;
constexpr double joinLouderSideDb = 4.0;
// A point's evidence: how far its change stands above the usual change, in the usual spread of the change
// (the song's own ups and downs, a beat, a chord; never taken as less than the least spread).
constexpr double joinLeastSpreadDb = 0.3;
constexpr double joinSpreadPerDeviation = 1.4826;
// The evidence a boundary at the title needs; further away it needs more: twice as much at this distance,
// five times at twice it.
constexpr double joinClearEvidence = 4.0;
constexpr double joinPriorSeconds = 3.0;
// A quiet gap is rarer inside a song than a change: it keeps more of its weight with distance.
constexpr double joinGapPriorSeconds = 4.0;
// A peak away from the title beats the title's own moment only by this much more: in real music a change
// inside one song is often as clear as a join, and a title that was right must keep its cut.
constexpr double joinTitleNeighbourhoodSeconds = 0.5;
constexpr double joinBeatTitleBy = 2.0;
// A clear join this close to the title wins over a gap further from it than the join by as much again.
constexpr double joinJoinBeforeGapSeconds = 2.0;
// Loudness that dips this much at a join marks its quiet point; the cut moves there.
constexpr double joinQuietDb = 3.0;
constexpr double joinQuietReachSeconds = 1.0;
// A join this close before a quiet run is where the sound falls into it. After a join the quiet run may be
// less far under the music than a gap must be: an old recording's noise after its last note.
constexpr double joinQuietEdgeSeconds = 0.3;
constexpr double joinTailUnderMusicDb = 16.0;
constexpr double joinTinyPower = 1e-12;

double joinDecibels(double power)
{
    return 10.0 * std::log10(power + joinTinyPower);
}

// 10 log10(power) for a power of at least the smallest normal float, to within a thousandth of a dB: the
// colours of a search take tens of thousands of these, and the library's log is most of their cost.
float quickDecibels(float power)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &power, sizeof bits);
    const auto exponent = static_cast<float>(static_cast<int32_t>(bits >> 23) - 127);
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float mantissa = 0.0f;
    std::memcpy(&mantissa, &bits, sizeof mantissa);
    // log2 of the mantissa in [1, 2) by the series of artanh: t is at most a third.
    const float t = (mantissa - 1.0f) / (mantissa + 1.0f);
    const float t2 = t * t;
    const float log2Mantissa = t * (2.8853901f + t2 * (0.96179669f + t2 * (0.57707801f + t2 * (0.41219858f + t2 * 0.32059889f))));
    return 3.0103000f * (exponent + log2Mantissa);
}

// Sums of features over windows [a, b), one prefix sum a feature.
class JoinSums
{
public:
    JoinSums(const std::vector<float>& values, size_t stride, size_t trusted) : width(stride)
    {
        const size_t windows = stride > 0 ? values.size() / stride : 0;
        prefix.assign((windows + 1) * stride, 0.0);
        for (size_t w = 0; w < windows; ++w)
            for (size_t f = 0; f < stride; ++f)
            {
                const size_t from = (w < trusted && windows > trusted ? trusted : w) * stride + f;
                prefix[(w + 1) * stride + f] = prefix[w * stride + f] + values[from];
            }
    }
    double mean(int64_t a, int64_t b, size_t feature = 0) const
    {
        if (b <= a)
            return 0.0;
        return (prefix[static_cast<size_t>(b) * width + feature] - prefix[static_cast<size_t>(a) * width + feature]) /
               static_cast<double>(b - a);
    }
    // The means of the first `count` features at once.
    void means(int64_t a, int64_t b, float* out, size_t count) const
    {
        if (b <= a)
        {
            std::fill(out, out + count, 0.0f);
            return;
        }
        const double* from = prefix.data() + static_cast<size_t>(a) * width;
        const double* to = prefix.data() + static_cast<size_t>(b) * width;
        const double share = 1.0 / static_cast<double>(b - a);
        for (size_t f = 0; f < count; ++f)
            out[f] = static_cast<float>((to[f] - from[f]) * share);
    }

private:
    size_t width;
    std::vector<double> prefix;
};

struct JoinScales
{
    int64_t windows = 0;
    int64_t first = 0;       // first trusted window
    int64_t earliest = 0;    // first window a cut may lie at
    int64_t side = 1;        // windows compared on each side of a point
    int64_t halfQuiet = 1;   // windows each side of the loudness that ignores the beat
    double secondsPerWindow = 0.0;
    double titleWindow = 0.0;

    double secondsFromTitle(int64_t i) const { return std::fabs(static_cast<double>(i) - titleWindow) * secondsPerWindow; }
    // How much a point's evidence counts at its distance from the title.
    double prior(int64_t i, double seconds = joinPriorSeconds) const
    {
        const double d = secondsFromTitle(i) / seconds;
        return 1.0 / (1.0 + d * d);
    }
};

class JoinMeasures
{
public:
    JoinMeasures(const BoundaryFeatures& f, int64_t side)
        : bands(std::min(static_cast<size_t>(std::max(f.bands, 0)), maximumBands)),
          power(f.power, 1, joinUntrustedWindows), spectrum(f.spectrum, bands, joinUntrustedWindows), side(side),
          known(2 * f.windows(), false), kept(2 * f.windows() * bands)
    {
    }

    double level(int64_t a, int64_t b) const { return joinDecibels(power.mean(a, b)); }

    // How much the sound of [a, b) differs from that of [c, d): the root mean square difference of their
    // colours in dB, and a share of the step of loudness.
    double change(int64_t a, int64_t b, int64_t c, int64_t d) const
    {
        double sum = 0.0;
        if (bands > 0)
        {
            Colour leftSpace, rightSpace;
            const float* left = colourOf(a, b, leftSpace);
            const float* right = colourOf(c, d, rightSpace);
            for (size_t band = 0; band < bands; ++band)
                sum += static_cast<double>(left[band] - right[band]) * (left[band] - right[band]);
            sum = std::sqrt(sum / static_cast<double>(bands));
        }
        return sum + joinLevelWeight * std::fabs(level(a, b) - level(c, d));
    }

private:
    static constexpr size_t maximumBands = 32;
    using Colour = std::array<float, maximumBands>;

    // Each band of [a, b) in dB, down to the colour's range under the loudest, less their mean: the shape
    // of the sound, whatever its loudness. Measured into `space` unless it is kept.
    const float* colourOf(int64_t a, int64_t b, Colour& space) const
    {
        // The sides of the curve's two scales are kept by their start: a point's right side is a later
        // point's left side.
        const int64_t scale = b - a == side ? 0 : b - a == 2 * side ? 1 : -1;
        const size_t slots = known.size() / 2;
        const bool keep = scale >= 0 && a >= 0 && static_cast<size_t>(a) < slots;
        if (!keep)
        {
            measureColour(a, b, space.data());
            return space.data();
        }
        const size_t slot = static_cast<size_t>(scale) * slots + static_cast<size_t>(a);
        float* colour = kept.data() + slot * bands;
        if (!known[slot])
            measureColour(a, b, colour), known[slot] = true;
        return colour;
    }

    void measureColour(int64_t a, int64_t b, float* colour) const
    {
        spectrum.means(a, b, colour, bands);
        float loudest = -1e9f;
        for (size_t band = 0; band < bands; ++band)
        {
            colour[band] = quickDecibels(colour[band] + 1e-12f);
            loudest = std::max(loudest, colour[band]);
        }
        float mean = 0.0f;
        for (size_t band = 0; band < bands; ++band)
        {
            colour[band] = std::max(colour[band], loudest - static_cast<float>(joinColourRangeDb));
            mean += colour[band];
        }
        mean /= static_cast<float>(bands);
        for (size_t band = 0; band < bands; ++band)
            colour[band] -= mean;
    }

    size_t bands;
    JoinSums power;
    JoinSums spectrum;
    int64_t side;
    mutable std::vector<bool> known;
    mutable std::vector<float> kept;
};

// The change between the sides of every point from `from` on, and how far it stands above the usual change
// of the seconds around it.
struct JoinCurve
{
    int64_t from = 0;
    std::vector<double> change;
    std::vector<double> evidence;
    // Each scale's own evidence: the crest of a change is taken on the scale that shows it best.
    std::vector<double> joinEvidence;
    std::vector<double> fadeEvidence;
    double usual = 0.0;
    double spread = joinLeastSpreadDb;

    bool holds(int64_t i) const { return i >= from && i < from + static_cast<int64_t>(change.size()); }
    double at(int64_t i) const { return evidence[static_cast<size_t>(i - from)]; }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// How far each change stands above the usual change of the seconds around it, in their usual spread.
std::vector<double> standingOut(const std::vector<double>& change, const JoinScales& s)
{
    const auto n = static_cast<int64_t>(change.size());
    const int64_t reach = std::max<int64_t>(1, std::llround(joinBaselineSeconds / s.secondsPerWindow));
    std::vector<double> usual, spread;
    for (int64_t k = 0; k < n; k += joinBaselineStep)
    {
        const int64_t a = std::max<int64_t>(0, k - reach), b = std::min<int64_t>(n, k + reach + 1);
        std::vector<double> around;
        for (int64_t j = a; j < b; j += joinBaselineStride)
            around.push_back(change[static_cast<size_t>(j)]);
        const double middle = median(around);
        for (double& value : around)
            value = std::fabs(value - middle);
        usual.push_back(middle);
        spread.push_back(std::max(joinLeastSpreadDb, joinSpreadPerDeviation * median(std::move(around))));
    }
    std::vector<double> out(change.size());
    for (int64_t k = 0; k < n; ++k)
    {
        const auto at = static_cast<size_t>(k / joinBaselineStep);
        out[static_cast<size_t>(k)] = (change[static_cast<size_t>(k)] - usual[at]) / spread[at];
    }
    return out;
}

// The change at two scales: the sides' seconds, for a join, and twice them, for a crossfade, whose change
// is spread over its length. A point's evidence is the clearer of the two.
JoinCurve joinCurve(const JoinMeasures& m, const JoinScales& s)
{
    JoinCurve curve;
    curve.from = s.first + s.side;
    const int64_t to = s.windows - s.side;
    std::vector<double> longChange;
    for (int64_t i = curve.from; i <= to; ++i)
    {
        curve.change.push_back(m.change(i - s.side, i, i, i + s.side));
        const int64_t longSide = std::min({ 2 * s.side, i - s.first, s.windows - i });
        longChange.push_back(m.change(i - longSide, i, i, i + longSide));
    }
    if (curve.change.empty())
        return curve;
    curve.usual = median(curve.change);
    std::vector<double> deviations = curve.change;
    for (double& value : deviations)
        value = std::fabs(value - curve.usual);
    curve.spread = std::max(joinLeastSpreadDb, joinSpreadPerDeviation * median(std::move(deviations)));
    curve.joinEvidence = standingOut(curve.change, s);
    curve.fadeEvidence = standingOut(longChange, s);
    curve.evidence.resize(curve.change.size());
    for (size_t k = 0; k < curve.evidence.size(); ++k)
        curve.evidence[k] = std::max(curve.joinEvidence[k], curve.fadeEvidence[k]);
    return curve;
}

struct JoinGap
{
    int64_t start = 0;
    int64_t end = 0; // first window with sound again
    bool digital = false;
};

// Runs of digital silence and of quiet at the window's floor, in order.
std::vector<JoinGap> gapsOf(const BoundaryFeatures& f, const JoinScales& s, double underMusicDb = joinUnderMusicDb)
{
    std::vector<double> levels;
    for (size_t i = joinUntrustedWindows; i < f.windows(); ++i)
        levels.push_back(joinDecibels(f.power[i]));
    std::vector<JoinGap> gaps;
    if (levels.empty())
        return gaps;
    auto quantile = [&](double q)
    {
        const auto at = levels.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(levels.size() - 1));
        std::nth_element(levels.begin(), at, levels.end());
        return *at;
    };
    const double quietDb = std::min(quantile(joinFloorQuantile) + joinAboveFloorDb, quantile(joinLoudQuantile) - underMusicDb);
    auto digital = [&](size_t i) { return f.power[i] < joinDigitalSilencePower; };
    auto quiet = [&](size_t i) { return digital(i) || joinDecibels(f.power[i]) < quietDb; };
    const auto digitalLength = static_cast<int64_t>(std::ceil(joinDigitalGapSeconds / s.secondsPerWindow));
    const auto quietLength = static_cast<int64_t>(std::ceil(joinQuietGapSeconds / s.secondsPerWindow));
    // A run of digital silence whose edges (an item's last decay, the next one's first) are merely quiet is
    // a quiet gap however short: whether it lies between items is judged as for any quiet gap.
    int64_t runStart = 0, firstSilent = -1, lastSilent = -1, silent = 0;
    bool inRun = false;
    for (size_t i = joinUntrustedWindows; i <= f.windows(); ++i)
    {
        const auto at = static_cast<int64_t>(i);
        const bool isQuiet = i < f.windows() && quiet(i);
        if (isQuiet && !inRun)
            runStart = at, firstSilent = -1, lastSilent = -1, silent = 0;
        if (isQuiet && digital(i))
        {
            firstSilent = firstSilent < 0 ? at : firstSilent;
            lastSilent = at;
            ++silent;
        }
        if (!isQuiet && inRun)
        {
            const bool unbroken = silent >= digitalLength && silent == lastSilent - firstSilent + 1;
            const bool isDigital = unbroken && silent == at - runStart;
            const bool silentButItsEdges =
                unbroken && (firstSilent - runStart) + (at - 1 - lastSilent) <= joinDigitalEdgeWindows;
            if (isDigital || silentButItsEdges || at - runStart >= quietLength)
                gaps.push_back({ runStart, at, isDigital });
        }
        inRun = isQuiet;
    }
    return gaps;
}

// Where the next item's sound begins in a gap: after digital silence, its end; in a quiet gap, after the
// last moment at the floor of the gap's last stretch of quiet (a noise floor stays at it up to the song; a
// soft start rises from it at once; what rises before that stretch is the old item's).
int64_t soundBegins(const JoinMeasures& m, const JoinScales& s, const JoinGap& gap)
{
    if (gap.digital)
        return gap.end;
    const auto half = std::max<int64_t>(1, std::llround(joinFloorHalfSeconds / s.secondsPerWindow));
    auto levelAt = [&](int64_t i) { return m.level(std::max(s.first, i - half), std::min(s.windows, i + half + 1)); };
    int64_t from = gap.end - 1;
    double floor = levelAt(from);
    while (from > gap.start && levelAt(from - 1) <= floor + joinEarlierSoundDb)
        floor = std::min(floor, levelAt(--from));
    int64_t lastAtFloor = gap.end - 1;
    while (lastAtFloor > from && levelAt(lastAtFloor) > floor + joinFloorRiseDb)
        --lastAtFloor;
    const auto softStart = static_cast<int64_t>(std::llround(joinSoftStartSeconds / s.secondsPerWindow));
    return std::max(lastAtFloor + 1, gap.end - softStart);
}

// The cut of a gap: a little before the next item's sound begins, and never before the gap.
int64_t cutOfGap(const JoinMeasures& m, const JoinScales& s, const JoinGap& gap)
{
    const auto before = std::max<int64_t>(0, std::llround(joinCutBeforeSoundSeconds / s.secondsPerWindow));
    return std::max(gap.start, soundBegins(m, s, gap) - before);
}

// The gap between items nearest the title: digital silence wherever it lies; a quiet gap where the sound
// differs across it clearly enough for its distance from the title.
std::optional<int64_t> gapBetweenItems(const std::vector<JoinGap>& gaps, const JoinMeasures& m, const JoinCurve& curve,
                                       const JoinScales& s)
{
    std::optional<int64_t> digital, quiet;
    double bestQuiet = 0.0;
    for (const JoinGap& gap : gaps)
    {
        const int64_t cut = cutOfGap(m, s, gap);
        if (cut < s.earliest)
            continue;
        if (gap.digital)
        {
            if (!digital || s.secondsFromTitle(cut) < s.secondsFromTitle(*digital))
                digital = cut;
            continue;
        }
        const int64_t leftStart = std::max(s.first, gap.start - s.side);
        const int64_t rightEnd = std::min(s.windows, gap.end + s.side);
        if (gap.start - leftStart < s.side / 2 || rightEnd - gap.end < s.side / 2)
            continue;
        // The gap itself is half the evidence a join needs.
        const double evidence = 2.0 * (m.change(leftStart, gap.start, gap.end, rightEnd) - curve.usual) / curve.spread;
        const double score = evidence * s.prior(cut, joinGapPriorSeconds);
        if (score >= joinClearEvidence && score > bestQuiet)
            bestQuiet = score, quiet = cut;
    }
    return digital ? digital : quiet;
}

// Whether the evidence at i is the highest of the side's windows around it: a change of its own, not the
// shoulder of another.
bool isPeak(const JoinCurve& curve, int64_t i, int64_t reach)
{
    for (int64_t j = i - reach; j <= i + reach; ++j)
        if (curve.holds(j) && curve.at(j) > curve.at(i))
            return false;
    return true;
}

// The crest of the clearest change between two items, weighed by its distance from the title; none when
// nothing is clear enough, or when what is clearest away from the title does not clearly beat the title's
// own seconds.
std::optional<std::pair<int64_t, int64_t>> clearestJoin(const JoinCurve& curve, const JoinScales& s)
{
    int64_t best = -1, nearBest = -1;
    double bestScore = 0.0, nearScore = 0.0;
    for (size_t k = 0; k < curve.evidence.size(); ++k)
    {
        const int64_t i = curve.from + static_cast<int64_t>(k);
        if (i < s.earliest)
            continue;
        const double score = curve.evidence[k] * s.prior(i);
        if (score > bestScore && isPeak(curve, i, s.side))
            bestScore = score, best = i;
        if (s.secondsFromTitle(i) <= joinTitleNeighbourhoodSeconds && score > nearScore)
            nearScore = score, nearBest = i;
    }
    if (best >= 0 && s.secondsFromTitle(best) > joinTitleNeighbourhoodSeconds && bestScore < joinBeatTitleBy * nearScore)
        best = nearBest, bestScore = nearScore;
    if (best < 0 || bestScore < joinClearEvidence)
        return std::nullopt;
    // The peak of the change itself: the prior chose the peak, not the point on it.
    int64_t peak = best;
    for (int64_t i = std::max(s.earliest, best - s.side); i <= best + s.side; ++i)
        if (curve.holds(i) && curve.at(i) > curve.at(peak))
            peak = i;
    const auto k = static_cast<size_t>(peak - curve.from);
    const std::vector<double>& scale = curve.joinEvidence[k] >= curve.fadeEvidence[k] ? curve.joinEvidence : curve.fadeEvidence;
    auto on = [&](int64_t i) { return scale[static_cast<size_t>(i - curve.from)]; };
    const double crest = joinCrest * on(peak);
    int64_t low = peak, high = peak;
    while (curve.holds(low - 1) && low - 1 >= s.earliest && on(low - 1) >= crest)
        --low;
    while (curve.holds(high + 1) && on(high + 1) >= crest)
        ++high;
    return std::make_pair(low, high);
}

// Where a join lies on its crest. Of songs at one loudness, or a crossfade, the middle. Where one side is
// louder its sound outweighs the other's in any seconds that hold some of it, so the change stays high
// into the softer side: the join is the crest's edge on the louder side.
int64_t crestPoint(const JoinMeasures& m, const JoinScales& s, std::pair<int64_t, int64_t> crest)
{
    const double before = m.level(std::max(s.first, crest.first - s.side), crest.first);
    const double after = m.level(crest.second + 1, std::min(s.windows, crest.second + 1 + s.side));
    if (before - after >= joinLouderSideDb)
        return crest.first;
    if (after - before >= joinLouderSideDb)
        return crest.second;
    return (crest.first + crest.second) / 2;
}

// The cut of a join: where loudness dips on or near its crest (the old item faded, the new one not begun),
// the quietest point at a scale that ignores the beat, then at finer ones; else the crest's middle (of a
// crossfade, its middle).
int64_t cutOfJoin(const JoinMeasures& m, const JoinScales& s, std::pair<int64_t, int64_t> crest)
{
    const int64_t h = s.halfQuiet;
    const int64_t low = std::max(s.earliest, s.first + h);
    const int64_t high = s.windows - h;
    auto quietest = [&](int64_t from, int64_t to, int64_t half)
    {
        int64_t at = std::clamp(from, low, high);
        double least = m.level(at - half, at + half);
        for (int64_t i = std::max(low, from); i <= std::min(high, to); ++i)
            if (const double level = m.level(i - half, i + half); level < least)
                least = level, at = i;
        return at;
    };
    const auto reach = std::max<int64_t>(1, std::llround(joinQuietReachSeconds / s.secondsPerWindow));
    const int64_t broad = quietest(crest.first - reach, crest.second + reach, h);
    // Quieter than the quietest moments of the music on both sides: not a soft beat of one song.
    auto softest = [&](int64_t from, int64_t to)
    {
        double least = 1e9;
        for (int64_t i = std::max(from, s.first + h); i <= std::min(to, s.windows - h); i += std::max<int64_t>(1, h / 2))
            least = std::min(least, m.level(i - h, i + h));
        return least;
    };
    const double left = softest(broad - 2 * h - s.side, broad - 2 * h);
    const double right = softest(broad + 2 * h, broad + 2 * h + s.side);
    if (std::min(left, right) - m.level(broad - h, broad + h) < joinQuietDb)
        return crestPoint(m, s, crest);
    const int64_t middle = std::max<int64_t>(1, h * 2 / 5);
    const int64_t narrow = quietest(broad - h, broad + h, middle);
    return quietest(narrow - middle, narrow + middle, 1);
}

// A join where the sound falls into a quiet run, or inside one, is that run's edge: the quiet after a
// song's last note is its own (a recording's noise, a reverb), and the cut moves on to where the next
// item's sound begins, as at a gap; never back into the old item.
int64_t cutOfJoinAtQuiet(int64_t cut, const std::vector<JoinGap>& gaps, const JoinMeasures& m, const JoinScales& s)
{
    const auto reach = std::max<int64_t>(1, std::llround(joinQuietEdgeSeconds / s.secondsPerWindow));
    for (const JoinGap& gap : gaps)
        if (cut >= gap.start - reach && cut < gap.end)
            return std::max({ cut, s.earliest, cutOfGap(m, s, gap) });
    return cut;
}

} // namespace

SongJoin findSongJoin(const BoundaryFeatures& f, const SongJoinQuery& query)
{
    SongJoin result;
    result.frame = std::max(query.titleFrame, query.earliestFrame);
    if (f.framesPerWindow <= 0 || f.windows() <= joinUntrustedWindows)
        return result;
    const int64_t framesPerWindow = f.framesPerWindow;
    const double secondsPerWindow = f.secondsPerWindow();
    auto windowsOf = [&](double seconds) { return std::max<int64_t>(1, std::llround(seconds / secondsPerWindow)); };
    JoinScales s;
    s.windows = static_cast<int64_t>(f.windows());
    s.first = static_cast<int64_t>(joinUntrustedWindows);
    s.secondsPerWindow = secondsPerWindow;
    s.titleWindow = static_cast<double>(query.titleFrame) / static_cast<double>(framesPerWindow);
    s.earliest = query.earliestFrame <= 0
                     ? 0
                     : (query.earliestFrame + framesPerWindow - 1) / framesPerWindow + windowsOf(joinPreviousCutMarginSeconds);
    s.side = std::min(windowsOf(joinSideSeconds), windowsOf(1.5 * query.frameWindowMs / 1000.0));
    s.halfQuiet = windowsOf(query.frameWindowMs / 4000.0);

    const JoinMeasures measures(f, s.side);
    const JoinCurve curve = joinCurve(measures, s);
    // A change stands out only against the usual change of the seconds around it: a window too short to
    // hold them (the recorder had to search before the window was complete) gives no join, only its gaps.
    const bool holdsTheUsualChange = static_cast<double>(s.windows - s.first) * secondsPerWindow >= joinBaselineSeconds;
    const auto join = holdsTheUsualChange ? clearestJoin(curve, s) : std::nullopt;
    const std::vector<JoinGap> gaps = gapsOf(f, s);
    const std::optional<int64_t> joinCut =
        join ? std::optional<int64_t>(cutOfJoinAtQuiet(cutOfJoin(measures, s, *join), gapsOf(f, s, joinTailUnderMusicDb), measures, s))
             : std::nullopt;
    const std::optional<int64_t> gap = gapBetweenItems(gaps, measures, curve, s);
    // A clear join at the title keeps its item whole against a gap further on: the gap after a short item
    // (a station ID) is the next title's boundary.
    const bool joinAtTitle = joinCut && s.secondsFromTitle(*joinCut) <= joinJoinBeforeGapSeconds;
    if (gap && !(joinAtTitle && s.secondsFromTitle(*gap) > s.secondsFromTitle(*joinCut) + joinJoinBeforeGapSeconds))
        return { *gap * framesPerWindow, SongJoin::Evidence::Silence };
    if (!joinCut)
        return result;
    return { *joinCut * framesPerWindow, SongJoin::Evidence::Join };
}

} // namespace oc
