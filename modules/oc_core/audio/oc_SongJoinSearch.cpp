#include "oc_core/audio/oc_SongJoinSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace oc
{

namespace
{

// The decoder's first windows are not trusted (warm-up): they take the level of the first trusted one.
constexpr size_t joinUntrustedWindows = 3;
constexpr double joinCutBeforeSilenceEndSeconds = 0.1;
// Digital silence: an RMS below 1e-4.
constexpr double joinDigitalSilencePower = 1e-8;
// A noise floor: this far below the loud music of the window.
constexpr double joinRelativeSilenceDb = 35.0;
constexpr double joinLoudMusicQuantile = 0.8;
// A silence this long is a gap between items. A shorter one may be a pause in speech or in a song: it is a
// join only where the sound before it differs from the sound after it, as any join.
constexpr double joinGapSeconds = 0.8;
// A cut is never this close after the previous one: that boundary is not found twice.
constexpr double joinPreviousCutMarginSeconds = 0.5;
// Each side of a join needs this much audio to be compared.
constexpr double joinMinimumContextSeconds = 2.0;
// Bands this far below the loudest are left out of the sound's colour (noise, leakage).
constexpr double joinColourRangeDb = 50.0;
// What one unit of evidence is: a change of sound as large again as the window's usual one, a step of
// loudness of this many dB; a dip of this many dB below the music on both sides (or more) doubles it.
constexpr double joinDipUnitDb = 12.0;
constexpr double joinStepUnitDb = 6.0;
// A change of colour smaller than this is no evidence, however steady the window; the usual change is
// taken as at least the second figure.
constexpr double joinLeastChangeDb = 4.0;
constexpr double joinLeastUsualChangeDb = 0.5;
// Less evidence than this is no clear boundary.
constexpr double joinClearEvidence = 2.5;
// The evidence counts less with the distance from the title: half at this many seconds.
constexpr double joinTitleHalfWeightSeconds = 6.0;
// Dips shallower than this are no quiet point: the cut stays at the strongest change (a crossfade).
constexpr double joinQuietDb = 3.0;
// The crest of a change: where it is at least this share of its peak.
constexpr double joinCrest = 0.8;
constexpr double joinTinyPower = 1e-12;

double joinDecibels(double power)
{
    return 10.0 * std::log10(power + joinTinyPower);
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

private:
    size_t width;
    std::vector<double> prefix;
};

struct JoinScales
{
    int64_t windows;
    int64_t first;           // first trusted window
    int64_t earliest;        // first window a cut may start at
    int64_t halfSmoothing;   // windows each side of the beat-ignoring loudness
    int64_t context;         // windows compared on each side
    int64_t minimumContext;
    double secondsPerWindow;
    double titleWindow;
};

class JoinMeasures
{
public:
    JoinMeasures(const BoundaryFeatures& f, const JoinScales& s)
        : scales(s), bands(std::min(static_cast<size_t>(std::max(f.bands, 0)), maximumBands)), power(f.power, 1, joinUntrustedWindows),
          spectrum(f.spectrum, bands, joinUntrustedWindows), keptColours(static_cast<size_t>(std::max<int64_t>(s.windows, 0)))
    {
    }

    // The level of windows [a, b) in dB.
    double level(int64_t a, int64_t b) const { return joinDecibels(power.mean(a, b)); }

    // How much the sound of [leftStart, leftEnd) differs from that of [rightStart, rightEnd): the root mean
    // square difference of their colours, in dB.
    double change(int64_t leftStart, int64_t leftEnd, int64_t rightStart, int64_t rightEnd) const
    {
        if (bands == 0)
            return 0.0;
        const Colour left = colourOf(leftStart, leftEnd);
        const Colour right = colourOf(rightStart, rightEnd);
        double sum = 0.0;
        for (size_t b = 0; b < bands; ++b)
            sum += static_cast<double>(left[b] - right[b]) * (left[b] - right[b]);
        return std::sqrt(sum / static_cast<double>(bands));
    }

    // The sides of a point: up to the context before and after, a guard away.
    std::pair<int64_t, int64_t> leftOf(int64_t i) const
    {
        const int64_t end = i - scales.halfSmoothing;
        return { std::max(scales.first, end - scales.context), end };
    }
    std::pair<int64_t, int64_t> rightOf(int64_t i) const
    {
        const int64_t start = i + scales.halfSmoothing;
        return { start, std::min(scales.windows, start + scales.context) };
    }

private:
    static constexpr size_t maximumBands = 32;
    using Colour = std::array<float, maximumBands>;

    // Each band of [a, b) against its loudest, in dB, down to the colour's range. The colours of the
    // context's length are kept by their start: a point's right side is a later point's left side.
    Colour colourOf(int64_t a, int64_t b) const
    {
        const bool kept = b - a == scales.context && a >= 0 && a < static_cast<int64_t>(keptColours.size());
        if (kept && keptColours[static_cast<size_t>(a)].has_value())
            return *keptColours[static_cast<size_t>(a)];
        Colour colour {};
        float loudest = -1e9f;
        for (size_t band = 0; band < bands; ++band)
        {
            colour[band] = static_cast<float>(joinDecibels(spectrum.mean(a, b, band)));
            loudest = std::max(loudest, colour[band]);
        }
        for (size_t band = 0; band < bands; ++band)
            colour[band] = std::max(colour[band] - loudest, static_cast<float>(-joinColourRangeDb));
        if (kept)
            keptColours[static_cast<size_t>(a)] = colour;
        return colour;
    }

    const JoinScales& scales;
    size_t bands;
    JoinSums power;
    JoinSums spectrum;
    mutable std::vector<std::optional<Colour>> keptColours;
};

struct JoinCandidate
{
    int64_t window = -1;
    double score = 0.0;
    double dip = 0.0;
};

// Per candidate window: the change of sound between its sides and the dip of loudness at it.
struct JoinCurve
{
    int64_t from = 0;
    std::vector<double> change;
    std::vector<double> step;
    std::vector<double> dip;
    double usualChange = 0.0;
};

JoinCurve joinCurve(const JoinMeasures& m, const JoinScales& s)
{
    JoinCurve curve;
    curve.from = s.first + s.halfSmoothing + s.minimumContext;
    const int64_t to = s.windows - s.halfSmoothing - s.minimumContext;
    for (int64_t i = curve.from; i <= to; ++i)
    {
        const auto [leftStart, leftEnd] = m.leftOf(i);
        const auto [rightStart, rightEnd] = m.rightOf(i);
        const double left = m.level(leftStart, leftEnd);
        const double right = m.level(rightStart, rightEnd);
        const double here = m.level(i - s.halfSmoothing, i + s.halfSmoothing);
        curve.change.push_back(m.change(leftStart, leftEnd, rightStart, rightEnd));
        curve.step.push_back(std::fabs(left - right));
        curve.dip.push_back(std::max(0.0, std::min(left, right) - here));
    }
    if (!curve.change.empty())
    {
        std::vector<double> sorted = curve.change;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        curve.usualChange = std::max(sorted[sorted.size() / 2], joinLeastUsualChangeDb);
    }
    return curve;
}

// How strongly the sound changes, in units of the window's usual change (0 for the usual change).
double changeEvidence(const JoinCurve& curve, double change, double step)
{
    const double colour = change >= joinLeastChangeDb ? std::max(0.0, change / curve.usualChange - 1.0) : 0.0;
    return colour + step / joinStepUnitDb;
}

std::optional<int64_t> nearestGap(const BoundaryFeatures& f, const JoinScales& s)
{
    std::vector<double> levels;
    levels.reserve(f.windows());
    for (size_t i = joinUntrustedWindows; i < f.windows(); ++i)
        levels.push_back(joinDecibels(f.power[i]));
    if (levels.empty())
        return std::nullopt;
    const auto quantile = levels.begin() + static_cast<std::ptrdiff_t>(joinLoudMusicQuantile * (levels.size() - 1));
    std::nth_element(levels.begin(), quantile, levels.end());
    const double floorDb = *quantile - joinRelativeSilenceDb;
    auto silent = [&](size_t i)
    { return f.power[i] < joinDigitalSilencePower || joinDecibels(f.power[i]) < floorDb; };

    const int64_t framesPerWindow = f.framesPerWindow;
    const auto gapFrames = static_cast<int64_t>(static_cast<double>(f.sampleRate) * joinGapSeconds);
    const auto before = static_cast<int64_t>(static_cast<double>(f.sampleRate) * joinCutBeforeSilenceEndSeconds);
    const int64_t earliestFrame = s.earliest * framesPerWindow;
    const double titleFrame = s.titleWindow * static_cast<double>(framesPerWindow);
    std::optional<int64_t> best;
    size_t runStart = 0;
    bool inRun = false;
    for (size_t i = joinUntrustedWindows; i <= f.windows(); ++i)
    {
        const bool isSilent = i < f.windows() && silent(i);
        if (isSilent && !inRun)
            runStart = i;
        if (!isSilent && inRun)
        {
            const auto length = static_cast<int64_t>(i - runStart) * framesPerWindow;
            const int64_t cut = static_cast<int64_t>(i) * framesPerWindow - before;
            if (length >= gapFrames && cut >= earliestFrame &&
                (!best || std::fabs(static_cast<double>(cut) - titleFrame) <
                              std::fabs(static_cast<double>(*best) - titleFrame)))
                best = cut;
        }
        inRun = isSilent;
    }
    return best;
}

JoinCandidate strongestJoin(const JoinCurve& curve, const JoinScales& s)
{
    JoinCandidate best;
    for (size_t k = 0; k < curve.change.size(); ++k)
    {
        const int64_t i = curve.from + static_cast<int64_t>(k);
        if (i < s.earliest)
            continue;
        // A dip without a change of sound is a quiet passage of one song.
        const double evidence = changeEvidence(curve, curve.change[k], curve.step[k]) *
                                (1.0 + std::min(curve.dip[k] / joinDipUnitDb, 1.0));
        if (evidence < joinClearEvidence)
            continue;
        const double distance = (static_cast<double>(i) - s.titleWindow) * s.secondsPerWindow / joinTitleHalfWeightSeconds;
        const double score = evidence / (1.0 + distance * distance);
        if (score > best.score)
            best = { i, score, curve.dip[k] };
    }
    if (best.window < 0)
        return best;
    // The middle of the change's crest (of a crossfade, its middle): the proximity to the title chose the
    // crest, not the point on it.
    const auto chosen = static_cast<size_t>(best.window - curve.from);
    const double crest = joinCrest * curve.change[chosen];
    size_t low = chosen, high = chosen;
    while (low > 0 && curve.from + static_cast<int64_t>(low) > s.earliest && curve.change[low - 1] >= crest)
        --low;
    while (high + 1 < curve.change.size() && curve.change[high + 1] >= crest)
        ++high;
    best.window = curve.from + static_cast<int64_t>((low + high) / 2);
    return best;
}

// The quietest point near a join: at the beat-ignoring scale, then at finer ones (a fifth of a second, then
// the short windows), each looking as far as half the one before.
int64_t quietestNear(const JoinMeasures& m, const JoinScales& s, int64_t join)
{
    const int64_t low = std::max(s.earliest, s.first + s.halfSmoothing);
    const int64_t high = s.windows - s.halfSmoothing;
    auto quietest = [&](int64_t centre, int64_t reach, int64_t half)
    {
        int64_t at = centre;
        double least = m.level(centre - half, centre + half);
        for (int64_t i = std::max(low, centre - reach); i <= std::min(high, centre + reach); ++i)
            if (const double level = m.level(i - half, i + half); level < least)
                least = level, at = i;
        return at;
    };
    const int64_t broad = quietest(join, 2 * s.halfSmoothing, s.halfSmoothing);
    const int64_t middle = std::max<int64_t>(1, s.halfSmoothing * 2 / 5);
    const int64_t narrow = quietest(broad, s.halfSmoothing, middle);
    return quietest(narrow, middle, 1);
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
    JoinScales s {};
    s.windows = static_cast<int64_t>(f.windows());
    s.first = static_cast<int64_t>(joinUntrustedWindows);
    s.secondsPerWindow = secondsPerWindow;
    s.titleWindow = static_cast<double>(query.titleFrame) / static_cast<double>(framesPerWindow);
    s.earliest = query.earliestFrame <= 0
                     ? 0
                     : (query.earliestFrame + framesPerWindow - 1) / framesPerWindow + windowsOf(joinPreviousCutMarginSeconds);
    s.halfSmoothing = windowsOf(query.frameWindowMs / 4000.0);
    s.context = windowsOf(3.0 * query.frameWindowMs / 1000.0);
    s.minimumContext = std::min(s.context, windowsOf(joinMinimumContextSeconds));

    const JoinMeasures measures(f, s);
    const JoinCurve curve = joinCurve(measures, s);
    if (const std::optional<int64_t> silence = nearestGap(f, s))
        return { *silence, SongJoin::Evidence::Silence };
    const JoinCandidate join = strongestJoin(curve, s);
    if (join.window < 0)
        return result;
    const int64_t cut = join.dip >= joinQuietDb ? quietestNear(measures, s, join.window) : join.window;
    return { cut * framesPerWindow, SongJoin::Evidence::Join };
}

} // namespace oc
