/*
 * Turns installed music and synthesised speech into the WAV files and StationItem records that a
 * test station plays. A song or jingle is decoded once to find its sounding part and its loudness,
 * then rendered from the source with those figures; adverts and presenter intros mix a spoken clip
 * through an ffmpeg filter graph. Songs and short items are built in parallel jobs, which works
 * because each job fills its own element of a presized vector and writes under its own file names.
 * Items take their length from the finished WAV, not from the length asked for.
 */
#include "oc_StationRecordings.h"

#include "oc_StationAudio.h"
#include "support/oc_Fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace oc::test
{

namespace
{

struct Recording
{
    const char* file;
    // 0 plays the whole piece; else its first seconds, faded out.
    double editSeconds;
    // Also picks the source folder in sourcePath, so its spelling matters there as well as in the
    // item.
    const char* artist;
};

const char* const drascula = "/usr/share/scummvm/drascula/audio/";
const char* const asc = "/usr/share/games/asc/music/";
const char* const warzone = "/usr/share/games/warzone2100/music/";

// Orchestral and electronic pieces of 32 to 80 s, the short ones first so that a short run is short.
const Recording songList[] = {
    { "track29.ogg", 0, "Drascula" }, { "machine_wars.mp3", 45, "ASC" },
    { "track31.ogg", 0, "Drascula" }, { "menu.opus", 45, "Warzone 2100" },
    { "track25.ogg", 0, "Drascula" }, { "track27.ogg", 0, "Drascula" },
    { "track21.ogg", 0, "Drascula" }, { "time_to_strike.mp3", 60, "ASC" },
    { "track4.ogg", 0, "Drascula" },  { "albums/legacy_soundtrack/track6.opus", 60, "Warzone 2100" },
    { "track22.ogg", 0, "Drascula" }, { "track10.ogg", 0, "Drascula" },
    { "frontiers.mp3", 60, "ASC" },   { "track13.ogg", 0, "Drascula" },
    { "track8.ogg", 0, "Drascula" },  { "track7.ogg", 0, "Drascula" },
    { "track20.ogg", 0, "Drascula" }, { "track19.ogg", 0, "Drascula" },
};

// An artist that is neither Drascula nor ASC falls through to the Warzone folder, so a further
// source needs its own branch here.
std::string sourcePath(const Recording& recording)
{
    const std::string artist = recording.artist;
    return std::string(artist == "Drascula" ? drascula : artist == "ASC" ? asc : warzone) + recording.file;
}

// Folder and extension are dropped: "machine_wars.mp3" becomes "Machine wars", and
// "albums/legacy_soundtrack/track6.opus" becomes "Track6".
std::string titleOf(const std::string& file)
{
    std::string stem = std::filesystem::path(file).stem().string();
    std::replace(stem.begin(), stem.end(), '_', ' ');
    if (!stem.empty())
        stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
    return stem;
}

// Below -60 dBFS a 10 ms block is silence to playout automation.
constexpr double silencePeak = 0.001;
constexpr size_t blockSamples = stationRate / 100;
// Loudness: the mean square of 400 ms blocks above -70 dBFS and within 10 dB of their mean (a gated
// loudness, unweighted), raised or lowered to this, the peaks limited.
constexpr double targetLoudnessDb = -14.0;
constexpr double fadeOutSeconds = 3.0;

// The span is in seconds of the source, ready for ffmpeg's -ss and -t; the gain is what brings the
// gated loudness to the target.
struct Analysis
{
    double from = 0.0;
    double to = 0.0;
    double gainDb = 0.0;
};

// Expects mono samples at stationRate. Trims to whole 10 ms blocks, so a shorter remainder at the
// end is ignored, and throws when no block is loud.
Analysis analyse(const std::vector<float>& samples)
{
    Analysis analysis;
    const size_t blocks = samples.size() / blockSamples;
    auto loud = [&](size_t b)
    {
        const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(b * blockSamples);
        const auto end = begin + static_cast<std::ptrdiff_t>(blockSamples);
        return std::any_of(begin, end, [](float x) { return std::fabs(x) > silencePeak; });
    };
    size_t first = 0;
    while (first < blocks && !loud(first))
        ++first;
    // One past the last loud block, so the kept span is half open: with blocks 3 to 9 loud, first
    // is 3 and last is 10.
    size_t last = blocks;
    while (last > first && !loud(last - 1))
        --last;
    if (first >= last)
        throw std::runtime_error("a recording holds only silence");
    analysis.from = static_cast<double>(first * blockSamples) / stationRate;
    analysis.to = static_cast<double>(last * blockSamples) / stationRate;

    const size_t gateBlock = stationRate * 4 / 10;
    std::vector<double> squares;
    // Windows of 400 ms start every 100 ms, so they overlap by three quarters. A span shorter than
    // 400 ms gives none, and the gain then stays at 0 dB.
    for (size_t at = first * blockSamples; at + gateBlock <= last * blockSamples; at += gateBlock / 4)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + gateBlock; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        squares.push_back(sum / static_cast<double>(gateBlock));
    }
    auto meanAbove = [&](double floor)
    {
        double sum = 0.0;
        int count = 0;
        for (double s : squares)
            if (s > floor)
                sum += s, ++count;
        return count > 0 ? sum / count : 0.0;
    };
    // The squares are powers, so 1e-7 is -70 dB and a factor of 0.1 is 10 dB. The first mean only
    // sets the floor for the second, which keeps quiet passages from pulling the loudness down.
    const double absolute = meanAbove(1e-7);
    const double gated = meanAbove(absolute * 0.1);
    // A gated mean square of 0.01 is -20 dB, which gives a gain of +6 dB.
    analysis.gainDb = gated > 0.0 ? targetLoudnessDb - 10.0 * std::log10(gated) : 0.0;
    return analysis;
}

} // namespace

StationRecordings::StationRecordings(const std::filesystem::path& folder) : dir(folder) {}

std::string StationRecordings::missing()
{
    std::string absent;
    for (const Recording& recording : songList)
        if (!std::filesystem::exists(sourcePath(recording)))
            absent += sourcePath(recording) + " ";
    // The pieces shortItems cuts its jingles from, to be kept in step with it; the advert's bed,
    // track21.ogg, is already in songList.
    for (const char* file : { "track28.ogg", "track12.ogg", "track17.ogg" })
        if (!std::filesystem::exists(std::string(drascula) + file))
            absent += std::string(drascula) + file + " ";
    return absent;
}

StationItem StationRecordings::prepare(const std::string& source, double editSeconds, const std::string& artist,
                                       const std::string& title, const std::filesystem::path& wav) const
{
    // The analysis looks at the whole piece, or at the start of an edit and a little more.
    std::vector<std::string> head;
    // Placed before -i, -t limits what is read: a 45 s edit reads 65 s, so up to 20 s of leading
    // silence can be trimmed and the edit still filled.
    if (editSeconds > 0)
        head = { "-t", decimal(editSeconds + 20.0) };
    std::vector<std::string> args = head;
    args.insert(args.end(), { "-i", source, "-f", "f32le", "-ac", "1", "-ar", std::to_string(stationRate) });
    // Named after the output, so parallel jobs with different outputs do not share a scratch file.
    const std::filesystem::path raw = wav.string() + ".f32";
    args.push_back(raw.string());
    ffmpeg(args);
    const std::string bytes = fileBytes(raw);
    std::filesystem::remove(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    const Analysis analysis = analyse(samples);

    const double length =
        editSeconds > 0 ? std::min(editSeconds, analysis.to - analysis.from) : analysis.to - analysis.from;
    // The limiter follows the gain to catch the peaks it raises; level=false stops it from raising
    // the output again by itself, which would undo the loudness match.
    std::string filter = "volume=" + decimal(analysis.gainDb) + "dB,alimiter=limit=0.9:level=false";
    if (editSeconds > 0)
    {
        // Short cuts get a shorter fade: a 45 s edit fades over 3 s from 42 s, a 6 s jingle over 1
        // s from 5 s.
        const double fade = std::min(fadeOutSeconds, length / 6);
        filter += ",afade=t=out:st=" + decimal(length - fade) + ":d=" + decimal(fade);
    }
    // Seeking before -i restarts the timestamps at zero, so the fade's start counts from the
    // trimmed beginning and not from the start of the source.
    ffmpeg({ "-ss", decimal(analysis.from), "-t", decimal(length), "-i", source, "-af",
             filter + ",aformat=channel_layouts=stereo", "-ar", std::to_string(stationRate), "-c:a", "pcm_s16le",
             wav.string() });
    StationItem item;
    item.artist = artist;
    item.title = title;
    item.wav = wav;
    item.seconds = wavSeconds(wav);
    item.musicTo = item.seconds;
    return item;
}

std::vector<StationItem> StationRecordings::songs(int count) const
{
    const int available = static_cast<int>(std::size(songList));
    if (count > available)
        throw std::runtime_error("at most " + std::to_string(available) + " real songs");
    // Sized before the jobs exist, since they write through a reference to it and must never see
    // it reallocate; k is captured by value because the loop goes on changing it.
    std::vector<StationItem> out(static_cast<size_t>(count));
    std::vector<std::function<void()>> jobs;
    for (int k = 0; k < count; ++k)
        jobs.push_back(
            [this, k, &out]
            {
                const Recording& recording = songList[k];
                out[static_cast<size_t>(k)] =
                    prepare(sourcePath(recording), recording.editSeconds, recording.artist, titleOf(recording.file),
                            dir / ("real" + std::to_string(k + 1) + ".wav"));
            });
    runSideBySide(jobs);
    return out;
}

std::filesystem::path StationRecordings::speak(const std::string& text, const std::filesystem::path& wav) const
{
    const std::filesystem::path speech = wav.string() + ".speech.wav";
    if (runProgram({ "espeak-ng", "-s", "165", "-w", speech.string(), text }) != 0)
        throw std::runtime_error("espeak-ng failed");
    // silenceremove trims only the start here, so the clip is reversed, trimmed again and turned
    // back to lose its trailing silence too. withPresenter relies on this, as it takes the clip's
    // length for the end of the speech.
    ffmpeg({ "-i", speech.string(), "-af",
             "silenceremove=start_periods=1:start_threshold=-60dB,areverse,"
             "silenceremove=start_periods=1:start_threshold=-60dB,areverse,aformat=channel_layouts=stereo",
             "-ar", std::to_string(stationRate), "-c:a", "pcm_s16le", wav.string() });
    std::filesystem::remove(speech);
    return wav;
}

std::vector<StationItem> StationRecordings::shortItems() const
{
    auto jingle = [this](const char* file, double seconds, const std::string& title)
    {
        StationItem item = prepare(std::string(drascula) + file, seconds, "Radio Test", title, dir / (title + ".wav"));
        item.kind = ItemKind::ShortItem;
        return item;
    };
    // An advert: words over a bed of music 12 dB under them, or words alone, 5 to 8 s.
    auto advert = [this](const std::string& text, const char* bed, double seconds, const std::string& title)
    {
        const std::filesystem::path words = speak(text, dir / (title + ".words.wav"));
        const std::filesystem::path wav = dir / (title + ".wav");
        const std::string length = decimal(seconds);
        std::vector<std::string> args { "-i", words.string() };
        // apad makes the speech endless and atrim cuts it to exactly the advert's length, so words
        // running past that are lost. The delay is given once per channel.
        std::string graph = "[0]adelay=300|300,apad,atrim=0:" + length + ",volume=6dB[v];";
        if (bed != nullptr)
        {
            // Options before an -i apply to that input alone, so the bed starts 2 s into its piece
            // while the words are untouched.
            args.insert(args.end(), { "-ss", "2", "-t", length, "-i", std::string(drascula) + bed });
            // normalize=0 keeps amix from rescaling the inputs, and duration=first ends the mix
            // with the padded speech.
            graph += "[1]aformat=channel_layouts=stereo,aresample=" + std::to_string(stationRate) +
                     ",volume=-12dB[b];[v][b]amix=inputs=2:normalize=0:duration=first,";
        }
        else
            graph += "[v]";
        graph += "afade=t=out:st=" + decimal(seconds - 0.4) + ":d=0.4,alimiter=limit=0.9:level=false[out]";
        args.insert(args.end(), { "-filter_complex", graph, "-map", "[out]", "-ar", std::to_string(stationRate), "-c:a",
                                  "pcm_s16le", wav.string() });
        ffmpeg(args);
        StationItem item;
        item.artist = "Radio Test";
        item.title = title;
        item.wav = wav;
        item.seconds = wavSeconds(wav);
        item.musicTo = item.seconds;
        item.kind = ItemKind::ShortItem;
        return item;
    };
    // The order here is the order returned, whichever job ends first. Titles must differ, as they
    // also name the files.
    std::vector<StationItem> items(5);
    runSideBySide({
        [&] { items[0] = jingle("track28.ogg", 0.0, "Jingle 1"); },
        [&]
        {
            items[1] = advert("Fresh bread every morning at the corner bakery, open from seven.", "track21.ogg", 6.5,
                              "Advert 1");
        },
        [&] { items[2] = jingle("track12.ogg", 6.0, "Jingle 2"); },
        [&] { items[3] = advert("Call us today for the best deals in town.", nullptr, 5.0, "Advert 2"); },
        [&] { items[4] = jingle("track17.ogg", 7.0, "Jingle 3"); },
    });
    return items;
}

// The index, zero or more, alternates between the two texts and names both files, so songs
// prepared with the same index would share a voice file.
StationItem StationRecordings::withPresenter(const StationItem& song, int index) const
{
    static const char* words[] = { "And now, something new from the soundtrack, right here on Radio Test.",
                                   "Here is one more for your evening, stay with us." };
    const std::filesystem::path voice =
        speak(words[index % 2], dir / ("presenter" + std::to_string(index + 1) + ".wav"));
    // Must agree with the adelay=500 in the graph below.
    const double voiceFrom = 0.5;
    // The music stays down until a moment after the last word, then comes up over a second.
    const double up = voiceFrom + wavSeconds(voice) + 0.3;
    StationItem item = song;
    item.wav = dir / ("intro" + std::to_string(index + 1) + "-" + song.wav.filename().string());
    // 0.3162 is -10 dB as an amplitude. With 4 s of speech, up is 4.8: the music holds 0.3162
    // until then, passes 0.658 at 5.3 s and reaches 1 at 5.8 s. eval=frame is needed because
    // volume otherwise evaluates its expression only once.
    const std::string duck = "volume='if(lt(t," + decimal(up) + "),0.3162,if(lt(t," + decimal(up + 1.0) +
                             "),0.3162+0.6838*(t-" + decimal(up) + "),1))':eval=frame";
    ffmpeg({ "-i", song.wav.string(), "-i", voice.string(), "-filter_complex",
             "[0]" + duck +
                 "[m];[1]volume=4dB,adelay=500|500[v];[m][v]amix=inputs=2:normalize=0:duration=first,"
                 "alimiter=limit=0.9:level=false[out]",
             "-map", "[out]", "-ar", std::to_string(stationRate), "-c:a", "pcm_s16le", item.wav.string() });
    item.seconds = wavSeconds(item.wav);
    item.musicTo = item.seconds;
    // Counts from the start of the item to where the music begins to rise, so it includes the
    // lead-in and the short pause after the words.
    item.presenterSeconds = up;
    return item;
}

} // namespace oc::test
