#include "oc_StationTimeline.h"

#include "oc_IcyCapture.h"
#include "oc_StationAlignment.h"
#include "oc_StationAudio.h"
#include "support/oc_Fixtures.h"
#include "support/oc_MpegFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace oc::test
{

namespace
{

constexpr int timelineRate = stationRate;
// Envelope hops of 10 ms, each measured over 50 ms.
constexpr size_t envelopeHop = 441;
constexpr size_t hopsPerEnvelopeWindow = 5;
// The coarse search runs on hops of 50 ms.
constexpr size_t coarseFactor = 5;
constexpr double foundCorrelation = 0.6;
// A play is taken when its melody matches this well, and two songs never overlap by more than this.
constexpr double playedCorrelation = 0.85;
constexpr double longestOverlapSeconds = 6.0;
constexpr size_t probeBytes = 8192;
// An item counts as recorded between the first and the last track when it lies there but for this much.
constexpr double itemSlackSeconds = 3.0;
// A title belongs to the item that begins within this of it (the first title a capture holds is the one
// playing as it began, and belongs to no boundary).
constexpr double titleReachSeconds = 15.0;

// The magnitude of the audio at one frequency, hop by hop (in plain doubles: this runs over every sample
// of every capture once per song).
std::vector<float> toneEnvelope(const std::vector<float>& samples, double hz)
{
    const size_t hops = samples.size() / envelopeHop;
    std::vector<double> re(hops), im(hops);
    const double stepRe = std::cos(-2.0 * M_PI * hz / timelineRate);
    const double stepIm = std::sin(-2.0 * M_PI * hz / timelineRate);
    double phaseRe = 1.0, phaseIm = 0.0;
    const float* x = samples.data();
    for (size_t b = 0; b < hops; ++b)
    {
        double sumRe = 0.0, sumIm = 0.0;
        for (size_t i = b * envelopeHop; i < (b + 1) * envelopeHop; ++i)
        {
            sumRe += x[i] * phaseRe;
            sumIm += x[i] * phaseIm;
            const double nextRe = phaseRe * stepRe - phaseIm * stepIm;
            phaseIm = phaseRe * stepIm + phaseIm * stepRe;
            phaseRe = nextRe;
        }
        const double norm = std::hypot(phaseRe, phaseIm);
        phaseRe /= norm, phaseIm /= norm;
        re[b] = sumRe, im[b] = sumIm;
    }
    std::vector<float> envelope(hops >= hopsPerEnvelopeWindow ? hops - hopsPerEnvelopeWindow + 1 : 0);
    for (size_t j = 0; j < envelope.size(); ++j)
    {
        double sumRe = 0.0, sumIm = 0.0;
        for (size_t b = j; b < j + hopsPerEnvelopeWindow; ++b)
            sumRe += re[b], sumIm += im[b];
        envelope[j] = static_cast<float>(std::hypot(sumRe, sumIm));
    }
    return envelope;
}

// The normalised correlation of the pattern with the signal at a lag, over the part of the pattern that the
// signal holds (a capture may end a moment before the last song does).
double correlationAt(const std::vector<float>& signal, const std::vector<float>& pattern, size_t lag)
{
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const size_t count = std::min(pattern.size(), signal.size() > lag ? signal.size() - lag : 0);
    const auto n = static_cast<double>(count);
    for (size_t i = 0; i < count; ++i)
    {
        const double x = signal[lag + i];
        const double y = pattern[i];
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    const double cov = sxy - sx * sy / n;
    const double vx = sxx - sx * sx / n;
    const double vy = syy - sy * sy / n;
    return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0.0;
}

// The hops at which the pattern lies in the signal, whole or but for its last tenth.
std::vector<size_t> occurrences(const std::vector<float>& signal, const std::vector<float>& pattern)
{
    const std::vector<float> coarseSignal = decimated(signal, coarseFactor);
    const std::vector<float> coarsePattern = decimated(pattern, coarseFactor);
    const size_t held = coarsePattern.size() * 9 / 10;
    if (coarsePattern.empty() || coarseSignal.size() < held)
        return {};
    std::vector<double> scores(coarseSignal.size() - held + 1);
    for (size_t lag = 0; lag < scores.size(); ++lag)
        scores[lag] = correlationAt(coarseSignal, coarsePattern, lag);
    std::vector<size_t> found;
    const size_t apart = coarsePattern.size() / 2;
    for (size_t lag = 0; lag < scores.size(); ++lag)
    {
        if (scores[lag] < foundCorrelation)
            continue;
        const size_t from = lag > apart ? lag - apart : 0;
        const size_t to = std::min(scores.size(), lag + apart);
        if (*std::max_element(scores.begin() + static_cast<std::ptrdiff_t>(from),
                              scores.begin() + static_cast<std::ptrdiff_t>(to)) > scores[lag])
            continue;
        // Refined on the fine hops around the coarse peak.
        size_t best = lag * coarseFactor;
        double bestScore = -2.0;
        const size_t fineFrom = best > 2 * coarseFactor ? best - 2 * coarseFactor : 0;
        for (size_t fine = fineFrom; fine <= lag * coarseFactor + 2 * coarseFactor; ++fine)
            if (fine + pattern.size() * 9 / 10 <= signal.size())
                if (const double score = correlationAt(signal, pattern, fine); score > bestScore)
                    bestScore = score, best = fine;
        if (std::getenv("OC_STATION_DEBUG") != nullptr)
            std::fprintf(stderr, "found at %.2f s score %.3f (coarse %.3f)\n", best * 0.01, bestScore, scores[lag]);
        if (bestScore >= playedCorrelation && (found.empty() || best > found.back() + apart))
            found.push_back(best);
    }
    return found;
}

// The first song may have begun before the capture did (a listener that connects late gets only a few
// seconds of what it missed): how many hops of it the capture lacks, when the rest of it opens the capture.
std::optional<size_t> missedHead(const std::vector<float>& signal, const std::vector<float>& pattern)
{
    auto tailFrom = [](const std::vector<float>& values, size_t from)
    { return std::vector<float>(values.begin() + static_cast<std::ptrdiff_t>(from), values.end()); };
    const std::vector<float> coarseSignal = decimated(signal, coarseFactor);
    const std::vector<float> coarsePattern = decimated(pattern, coarseFactor);
    size_t best = 0;
    double bestScore = -2.0;
    for (size_t missed = 1; missed < coarsePattern.size() / 4; ++missed)
        if (const double score = correlationAt(coarseSignal, tailFrom(coarsePattern, missed), 0); score > bestScore)
            bestScore = score, best = missed;
    if (bestScore < foundCorrelation)
        return std::nullopt;
    size_t fineBest = best * coarseFactor;
    double fineScore = -2.0;
    for (size_t missed = best * coarseFactor - std::min(best * coarseFactor, 2 * coarseFactor);
         missed <= best * coarseFactor + 2 * coarseFactor && missed < pattern.size(); ++missed)
        if (const double score = correlationAt(signal, tailFrom(pattern, missed), 0); score > fineScore)
            fineScore = score, fineBest = missed;
    if (fineScore < playedCorrelation)
        return std::nullopt;
    return fineBest;
}

std::vector<int64_t> adtsFrameStarts(const std::string& bytes)
{
    std::vector<int64_t> starts;
    auto length = [&](size_t at) -> size_t
    {
        if (at + 7 > bytes.size())
            return 0;
        const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        if (b(0) != 0xFF || (b(1) & 0xF6) != 0xF0)
            return 0;
        return (static_cast<size_t>(b(3) & 3) << 11) | (static_cast<size_t>(b(4)) << 3) | (b(5) >> 5);
    };
    size_t at = 0;
    while (at < bytes.size())
    {
        const size_t frame = length(at);
        if (frame > 7 && at + frame <= bytes.size() && (!starts.empty() || length(at + frame) > 0))
        {
            starts.push_back(static_cast<int64_t>(at));
            at += frame;
        }
        else if (starts.empty())
            ++at;
        else
            break;
    }
    return starts;
}

// How far a moment lies from the span [low, high].
double distanceTo(double at, double low, double high)
{
    return at < low ? low - at : (at > high ? at - high : 0.0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

std::string secondsText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

StationTimeline::StationTimeline(const StationMount& mount)
{
    const IcyCapture icy = splitIcyCapture(fileBytes(mount.captureHeaders), fileBytes(mount.icyCapture));
    writeFileBytes(mount.capture, icy.audio);
    captureBytes = icy.audio;
    frameStarts = mount.aac ? adtsFrameStarts(captureBytes) : mpegFrameStarts(captureBytes);
    secondsPerFrame = (mount.aac ? 1024.0 : 1152.0) / timelineRate;
    seconds = static_cast<double>(frameStarts.size()) * secondsPerFrame;
    const std::filesystem::path raw = mount.capture.string() + ".f32";
    const std::vector<float> capture = decodeMono(mount.capture, raw);
    if (mount.music == StationMusic::Recordings)
        placeBySound(mount, capture);
    else
        placeByMelody(mount, capture);

    // Each item's title: the change to it nearest to where the item begins.
    for (size_t i = 1; i < placed.size(); ++i)
    {
        double nearest = titleReachSeconds;
        for (size_t t = 1; t < icy.titles.size(); ++t)
            if (icy.titles[t].title.find(placed[i].title) != std::string::npos)
                if (const double at = timeOfByte(icy.titles[t].byte); std::fabs(at - placed[i].from) < nearest)
                    nearest = std::fabs(at - placed[i].from), placed[i].titleAt = at;
    }
}

void StationTimeline::placeBySound(const StationMount& mount, const std::vector<float>& capture)
{
    const bool crossfades = mount.style == StationStyle::CrossfadeMp3 || mount.style == StationStyle::CrossfadeAac;
    const std::vector<ItemPosition> positions = alignPlaylist(capture, mount.playlist, crossfades ? 6.0 : 1.0);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const StationItem& item = mount.playlist[i];
        if (positions[i].score < foundCorrelation)
            throw std::runtime_error(item.title + " not found on " + mount.mount + " (best correlation " +
                                     std::to_string(positions[i].score) + ")");
        PlacedItem at { item.title, positions[i].start + item.musicFrom, positions[i].start + item.musicTo,
                        item.song(), item.kind, item.presenterSeconds };
        placed.push_back(at);
    }
}

void StationTimeline::placeByMelody(const StationMount& mount, const std::vector<float>& capture)
{
    // Every whole play of every song, by its melody tone.
    std::map<std::string, const StationItem*> songs;
    for (const StationItem& item : mount.playlist)
        if (item.song())
            songs[item.title] = &item;
    std::vector<PlacedItem> found;
    for (const auto& [title, song] : songs)
    {
        const std::vector<float> own = decodeMono(song->wav, song->wav.string() + ".f32");
        const std::vector<float> pattern = toneEnvelope(own, song->melodyHz);
        const std::vector<float> signal = toneEnvelope(capture, song->melodyHz);
        if (std::getenv("OC_STATION_DEBUG") != nullptr)
            std::fprintf(stderr, "%s %s\n", mount.mount.c_str(), title.c_str());
        const std::vector<size_t> hops = occurrences(signal, pattern);
        for (size_t hop : hops)
        {
            const double start = static_cast<double>(hop * envelopeHop) / timelineRate;
            found.push_back({ title, start + song->musicFrom, start + song->musicTo, true });
        }
        if (title == mount.playlist.front().title && (hops.empty() || hops.front() > pattern.size() / 2))
            if (const std::optional<size_t> missed = missedHead(signal, pattern))
            {
                const double start = -static_cast<double>(*missed * envelopeHop) / timelineRate;
                found.push_back({ title, start + song->musicFrom, start + song->musicTo, true });
            }
    }
    std::sort(found.begin(), found.end(), [](const PlacedItem& a, const PlacedItem& b) { return a.from < b.from; });
    for (size_t i = 1; i < found.size(); ++i)
        if (found[i - 1].to - found[i].from > longestOverlapSeconds)
            throw std::runtime_error("two songs found at once on " + mount.mount + ": " + found[i - 1].title + " and " +
                                     found[i].title);
    // A station ID is what lies between two songs on its mount.
    const bool withIds = mount.style == StationStyle::StationIds;
    for (size_t i = 0; i < found.size(); ++i)
    {
        if (withIds && i > 0 && found[i].from - found[i - 1].to > 1.0)
            placed.push_back({ "Station ID", found[i - 1].to, found[i].from, false, ItemKind::StationId });
        placed.push_back(found[i]);
    }
}

double StationTimeline::timeOfByte(int64_t byte) const
{
    const auto after = std::upper_bound(frameStarts.begin(), frameStarts.end(), byte);
    const auto frame = after == frameStarts.begin() ? 0 : (after - frameStarts.begin()) - 1;
    return static_cast<double>(frame) * secondsPerFrame;
}

StationTimeline::Span StationTimeline::place(const RecordedTrack& track, size_t& hint) const
{
    Span span;
    const std::string bytes = fileBytes(track.file);
    const int64_t in = std::clamp<int64_t>(track.in, 0, static_cast<int64_t>(bytes.size()));
    const int64_t out = std::clamp<int64_t>(track.out, in, static_cast<int64_t>(bytes.size()));
    if (out - in < 64)
        return span;
    const size_t length = std::min<size_t>(probeBytes, static_cast<size_t>(out - in));
    const std::string firstBytes = bytes.substr(static_cast<size_t>(in), length);
    // Tracks that meet begin where the one before ended; else the first bytes are looked for (silent
    // frames repeat, so near where the one before ended).
    size_t head = hint;
    if (hint == 0 || hint + length > captureBytes.size() || captureBytes.compare(hint, length, firstBytes) != 0)
        head = captureBytes.find(firstBytes, hint > probeBytes * 32 ? hint - probeBytes * 32 : 0);
    // The first track may begin before the capture did: it is placed by its end.
    if (head == std::string::npos && hint == 0)
    {
        const size_t end = captureBytes.find(bytes.substr(static_cast<size_t>(out) - length, length));
        if (end == std::string::npos)
            return span;
        hint = end + length;
        const auto trackLength = static_cast<size_t>(out - in);
        span.from = hint > trackLength ? timeOfByte(static_cast<int64_t>(hint - trackLength)) : 0.0;
        span.to = timeOfByte(static_cast<int64_t>(hint));
        span.placed = true;
        return span;
    }
    if (head == std::string::npos)
        return span;
    // A track is one piece of the stream: its last bytes lie where its length puts them (silent frames
    // repeat, so they are not searched for).
    const std::string lastBytes = bytes.substr(static_cast<size_t>(out) - length, length);
    const size_t tail = head + static_cast<size_t>(out - in) - length;
    if (tail + length > captureBytes.size() || captureBytes.compare(tail, length, lastBytes) != 0)
        return span;
    hint = tail + length;
    span.from = timeOfByte(static_cast<int64_t>(head));
    // The end is the start of the frame that follows the track's last byte.
    span.to = timeOfByte(static_cast<int64_t>(tail + length) + 1);
    if (std::binary_search(frameStarts.begin(), frameStarts.end(), static_cast<int64_t>(tail + length)))
        span.to = timeOfByte(static_cast<int64_t>(tail + length));
    span.placed = true;
    return span;
}

StationFigures StationTimeline::measure(const std::vector<RecordedTrack>& tracks) const
{
    StationFigures figures;
    figures.tracks = static_cast<int>(tracks.size());
    std::vector<Span> spans;
    size_t hint = 0;
    for (const RecordedTrack& track : tracks)
    {
        const Span span = place(track, hint);
        if (span.placed && span.to > span.from)
            spans.push_back(span);
        else
            ++figures.unplaced;
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    if (spans.empty())
        return figures;
    std::vector<double> cuts;
    for (size_t i = 0; i + 1 < spans.size(); ++i)
        cuts.push_back(0.5 * (spans[i].to + spans[i + 1].from));
    const double recordedFrom = spans.front().from;
    const double recordedTo = spans.back().to;

    std::ostringstream detail;

    // Boundaries inside the recording.
    for (size_t i = 0; i + 1 < placed.size(); ++i)
    {
        const PlacedItem& before = placed[i];
        const PlacedItem& after = placed[i + 1];
        double low = before.to, high = after.from;
        if (high < low)
            low = high = 0.5 * (before.to + after.from);
        if (low < recordedFrom + 1.0 || high > recordedTo - 1.0 || cuts.empty())
            continue;
        double error = 1e9, nearest = 0.0;
        for (double cut : cuts)
            if (const double distance = distanceTo(cut, low, high); distance < error)
                error = distance, nearest = cut;
        figures.errors.push_back(error);
        detail << "  " << before.title << " | " << after.title << " at " << secondsText(low) << ".." << secondsText(high)
               << " s, cut " << secondsText(nearest) << " s, error " << secondsText(error) << " s";
        if (after.titleAt >= 0.0)
        {
            const double titleError = distanceTo(after.titleAt, low, high);
            const double beyond = error - titleError;
            figures.worstBeyondTitle = figures.titled == 0 ? beyond : std::max(figures.worstBeyondTitle, beyond);
            ++figures.titled;
            detail << ", title " << secondsText(after.titleAt) << " s (" << secondsText(titleError) << " s)";
        }
        if (after.presenterSeconds > 0.0)
        {
            ++figures.intros;
            const bool kept = std::fabs(nearest - after.from) <= 1.0;
            figures.introsKept += kept ? 1 : 0;
            detail << (kept ? ", intro kept" : ", intro lost");
        }
        detail << "\n";
    }
    figures.medianError = median(figures.errors);
    figures.worstError = figures.errors.empty() ? 0.0 : *std::max_element(figures.errors.begin(), figures.errors.end());

    // Each track belongs to the item it holds most of. The first and the last track hold what the
    // recording began or ended in, and only the items between them are counted.
    std::vector<int> owners(placed.size(), 0);
    // The most of each item that one track holds.
    std::vector<double> held(placed.size(), 0.0);
    for (size_t t = 1; t + 1 < spans.size(); ++t)
    {
        int best = -1;
        double most = 0.0;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            const double shared =
                std::min(spans[t].to, placed[i].to) - std::max(spans[t].from, placed[i].from);
            if (shared > most)
                most = shared, best = static_cast<int>(i);
        }
        if (best < 0)
            continue;
        ++owners[static_cast<size_t>(best)];
        held[static_cast<size_t>(best)] = std::max(held[static_cast<size_t>(best)], most);
        // Another item's audio in the track, beyond what it shares with the track's own item (a crossfade);
        // a gap between items is no one's.
        const PlacedItem& own = placed[static_cast<size_t>(best)];
        double neighbour = 0.0;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            if (static_cast<int>(i) == best)
                continue;
            const double from = std::max(spans[t].from, placed[i].from);
            const double to = std::min(spans[t].to, placed[i].to);
            if (to <= from)
                continue;
            const double shared = std::max(0.0, std::min(to, own.to) - std::max(from, own.from));
            neighbour += (to - from) - shared;
        }
        figures.worstNeighbourSeconds = std::max(figures.worstNeighbourSeconds, neighbour);
    }
    const double innerFrom = spans.front().to - itemSlackSeconds;
    const double innerTo = spans.back().from + itemSlackSeconds;
    for (size_t i = 0; i < placed.size(); ++i)
    {
        if (spans.size() < 3 || placed[i].from < innerFrom || placed[i].to > innerTo)
            continue;
        if (owners[i] == 0)
            ++figures.lost;
        if (owners[i] > 1)
            ++figures.split;
        const bool own = owners[i] == 1 && held[i] >= 0.8 * (placed[i].to - placed[i].from);
        if (placed[i].kind == ItemKind::StationId)
            ++figures.stationIds, figures.stationIdsOwn += own ? 1 : 0;
        if (placed[i].kind == ItemKind::ShortItem)
            ++figures.shortItems, figures.shortItemsOwn += own ? 1 : 0;
    }
    figures.detail = detail.str();
    return figures;
}

} // namespace oc::test
