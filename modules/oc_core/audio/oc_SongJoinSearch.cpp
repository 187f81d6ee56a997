#include "oc_core/audio/oc_SongJoinSearch.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace oc
{

namespace
{

// The decoder's first windows are not trusted (warm-up): they take the level of the first trusted one.
constexpr size_t joinUntrustedWindows = 3;
constexpr double joinMinimumSilenceSeconds = 0.25;
constexpr double joinCutBeforeSilenceEndSeconds = 0.1;
// Digital silence: an RMS below 1e-4.
constexpr double digitalSilencePower = 1e-8;
// A noise floor: this far below the loud music of the window.
constexpr double relativeSilenceDb = 35.0;
constexpr double loudMusicQuantile = 0.8;
// A cut is never this close after the previous one: that boundary is not found twice.
constexpr double previousCutMarginSeconds = 0.5;
// Each side of a join needs this much audio to be compared.
constexpr double minimumContextSeconds = 1.0;
// What one unit of evidence is: a dip of this many dB, a step of loudness, a change of colour.
constexpr double dipUnitDb = 6.0;
constexpr double stepUnitDb = 8.0;
constexpr double colourUnitDb = 4.0;
// Less evidence than this is no clear boundary.
constexpr double clearEvidence = 1.5;
// The evidence counts less with the distance from the title: half at this many seconds.
constexpr double titleHalfWeightSeconds = 6.0;
// Dips shallower than this are no quiet point: the cut stays at the strongest change (a crossfade).
constexpr double quietJoinDb = 3.0;
constexpr double joinTinyPower = 1e-12;

double joinDecibels(double power)
{
    return 10.0 * std::log10(power + joinTinyPower);
}

// JoinSums of a feature over windows [a, b).
class JoinSums
{
public:
    JoinSums(const std::vector<float>& values, size_t trusted)
    {
        prefix.resize(values.size() + 1, 0.0);
        const double first = values.size() > trusted ? values[trusted] : 0.0;
        for (size_t i = 0; i < values.size(); ++i)
            prefix[i + 1] = prefix[i] + (i < trusted ? first : values[i]);
    }
    double mean(int64_t a, int64_t b) const
    {
        return b > a ? (prefix[static_cast<size_t>(b)] - prefix[static_cast<size_t>(a)]) / static_cast<double>(b - a)
                     : 0.0;
    }

private:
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

std::optional<int64_t> nearestSilence(const BoundaryFeatures& f, const JoinScales& s, int64_t framesPerWindow)
{
    std::vector<double> levels;
    levels.reserve(f.windows());
    for (size_t i = joinUntrustedWindows; i < f.windows(); ++i)
        levels.push_back(joinDecibels(f.power[i]));
    if (levels.empty())
        return std::nullopt;
    const auto quantile = levels.begin() + static_cast<std::ptrdiff_t>(loudMusicQuantile * (levels.size() - 1));
    std::nth_element(levels.begin(), quantile, levels.end());
    const double floorDb = *quantile - relativeSilenceDb;
    auto silent = [&](size_t i) { return f.power[i] < digitalSilencePower || joinDecibels(f.power[i]) < floorDb; };

    const auto minimumFrames = static_cast<int64_t>(static_cast<double>(f.sampleRate) * joinMinimumSilenceSeconds);
    const auto before = static_cast<int64_t>(static_cast<double>(f.sampleRate) * joinCutBeforeSilenceEndSeconds);
    const auto earliestFrame = s.earliest * framesPerWindow;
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
            if (length >= minimumFrames && cut >= earliestFrame &&
                (!best || std::fabs(static_cast<double>(cut) - titleFrame) <
                              std::fabs(static_cast<double>(*best) - titleFrame)))
                best = cut;
        }
        inRun = isSilent;
    }
    return best;
}

struct JoinCandidate
{
    int64_t window = -1;
    double score = 0.0;
    double dip = 0.0;
};

JoinCandidate strongestJoin(const BoundaryFeatures& f, const JoinScales& s)
{
    const JoinSums power(f.power, joinUntrustedWindows);
    const JoinSums bass(f.bass, joinUntrustedWindows);
    const JoinSums treble(f.treble, joinUntrustedWindows);
    auto colour = [&](int64_t a, int64_t b, double p)
    { return std::pair(joinDecibels(bass.mean(a, b)) - p, joinDecibels(treble.mean(a, b)) - p); };

    JoinCandidate best;
    const int64_t from = std::max(s.first + s.halfSmoothing + s.minimumContext, s.earliest);
    const int64_t to = s.windows - s.halfSmoothing - s.minimumContext;
    for (int64_t i = from; i <= to; ++i)
    {
        const int64_t leftEnd = i - s.halfSmoothing;
        const int64_t leftStart = std::max(s.first, leftEnd - s.context);
        const int64_t rightStart = i + s.halfSmoothing;
        const int64_t rightEnd = std::min(s.windows, rightStart + s.context);
        const double left = joinDecibels(power.mean(leftStart, leftEnd));
        const double right = joinDecibels(power.mean(rightStart, rightEnd));
        const double here = joinDecibels(power.mean(i - s.halfSmoothing, i + s.halfSmoothing));
        const auto [leftBass, leftTreble] = colour(leftStart, leftEnd, left);
        const auto [rightBass, rightTreble] = colour(rightStart, rightEnd, right);

        const double dip = std::max(0.0, std::min(left, right) - here);
        const double step = std::fabs(left - right);
        const double colourChange = std::hypot(leftBass - rightBass, leftTreble - rightTreble);
        const double evidence = dip / dipUnitDb + step / stepUnitDb + colourChange / colourUnitDb;
        if (evidence < clearEvidence)
            continue;
        const double distance = (static_cast<double>(i) - s.titleWindow) * s.secondsPerWindow / titleHalfWeightSeconds;
        const double score = evidence / (1.0 + distance * distance);
        if (score > best.score)
            best = { i, score, dip };
    }
    return best;
}

// The quietest point near a join: first at the beat-ignoring scale, then among the short windows there.
int64_t quietestNear(const BoundaryFeatures& f, const JoinScales& s, int64_t join)
{
    const JoinSums power(f.power, joinUntrustedWindows);
    const int64_t low = std::max(s.earliest, s.first + s.halfSmoothing);
    const int64_t high = s.windows - s.halfSmoothing;
    auto quietest = [&](int64_t centre, int64_t reach, int64_t half)
    {
        int64_t at = centre;
        double least = power.mean(centre - half, centre + half);
        for (int64_t i = std::max(low, centre - reach); i <= std::min(high, centre + reach); ++i)
            if (const double p = power.mean(i - half, i + half); p < least)
                least = p, at = i;
        return at;
    };
    const int64_t broad = quietest(join, 2 * s.halfSmoothing, s.halfSmoothing);
    return quietest(broad, s.halfSmoothing, 1);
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
                     : (query.earliestFrame + framesPerWindow - 1) / framesPerWindow + windowsOf(previousCutMarginSeconds);
    s.halfSmoothing = windowsOf(query.frameWindowMs / 4000.0);
    s.context = windowsOf(3.0 * query.frameWindowMs / 1000.0);
    s.minimumContext = std::min(s.context, windowsOf(minimumContextSeconds));

    if (const std::optional<int64_t> silence = nearestSilence(f, s, framesPerWindow))
        return { *silence, SongJoin::Evidence::Silence };
    const JoinCandidate join = strongestJoin(f, s);
    if (join.window < 0)
        return result;
    const int64_t cut = join.dip >= quietJoinDb ? quietestNear(f, s, join.window) : join.window;
    return { cut * framesPerWindow, SongJoin::Evidence::Join };
}

} // namespace oc
