/*
 * Turns mount plans into playlists of WAV items, streams them through liquidsoap to the Icecast
 * server and captures every mount from outside. The constructor does the slow part: playlistOf
 * renders or fetches the audio each plan needs and keeps it in member lists, so that mounts of the
 * same kind share files. start() then writes the liquidsoap script from the finished mounts,
 * launches the playout and attaches one capture to each mount as it appears. The playlists do not
 * loop, so a capture ends when its mount does, and waitUntilPlayed() relies on that. The order is
 * construct, start, wait.
 */
#include "oc_TestStation.h"

#include "oc_IcyCapture.h"
#include "oc_StationAudio.h"
#include "oc_StationRecordings.h"
#include "support/oc_Fixtures.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace oc::test
{

namespace
{

// The noise floor of the noise-floor mount: white noise of RMS -50 dBFS (uniform: RMS = amplitude / sqrt 3).
constexpr double noiseFloorAmplitude = 0.00548;
// Silence but for the floor before and after each song's music. Two songs in a row are thus 1.5 s
// apart: the 1.0 s tail of one and the 0.5 s lead of the next.
constexpr double noiseLeadSeconds = 0.5;
constexpr double noiseTailSeconds = 1.0;
// Counted for each mount on its own, see start().
constexpr int mountTimeoutSeconds = 60;

// The expression of song k: a chord, a melody tone switched in a pattern of its own every 250 ms, a bass
// drum and a hi-hat of noise at a tempo of its own.
std::string songExpression(int k, double melodyHz)
{
    // Seconds per beat: song 0 runs at 96 beats a minute (0.625 s), song 4 at 132 (about 0.455 s).
    const double beat = 60.0 / (96 + 9 * k);
    const std::string b = decimal(beat);
    // gt() yields 0 or 1 and floor(t*4) steps every 250 ms, so the melody tone switches between
    // 30% and 100% of its level and never vanishes. The factors that depend on k give each song
    // its own on-off pattern. The hi-hat's mod() is shifted by half a beat, so it falls between
    // the drum beats.
    return "0.25*sin(2*PI*" + decimal(180 + 37 * k) + "*t)+0.2*sin(2*PI*" + decimal(270 + 53 * k) + "*t)+0.35*sin(2*PI*" +
           decimal(melodyHz) + "*t)*(0.3+0.7*gt(sin(" + decimal(9871.3 + 1234.5 * k) + "*floor(t*4)+" +
           decimal(77.7 * (k + 1)) + ")\\,0))+0.6*sin(2*PI*55*t)*exp(-25*mod(t\\," + b + "))+0.15*(random(0)-0.5)*exp(-8*mod(t+" +
           decimal(beat / 2) + "\\," + b + "))";
}

std::string replaceCommas(std::string expression)
{
    // Commas inside the expression are escaped from the filter graph; the ones already escaped stay.
    std::string out;
    for (size_t i = 0; i < expression.size(); ++i)
    {
        // Looking at the character before the comma makes a second pass harmless: "mod(t,2)"
        // becomes "mod(t\,2)" and then stays as it is.
        if (expression[i] == ',' && (i == 0 || expression[i - 1] != '\\'))
            out += "\\,";
        else
            out += expression[i];
    }
    return out;
}

} // namespace

std::string styleName(StationStyle style)
{
    switch (style)
    {
    case StationStyle::CrossfadeMp3:
        return "4 s crossfades, MP3";
    case StationStyle::CrossfadeAac:
        return "4 s crossfades, AAC";
    case StationStyle::BackToBack:
        return "songs back to back";
    case StationStyle::StationIds:
        return "station ID between songs";
    case StationStyle::NoiseFloor:
        return "noise floor between songs";
    case StationStyle::ShortItems:
        return "short items between songs";
    case StationStyle::Presenter:
        return "presenter over a song's start";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a style without a name.
    return "?";
}

std::string mountName(const MountPlan& plan)
{
    return styleName(plan.style) + (plan.music == StationMusic::Recordings ? ", real recordings" : "");
}

TestStation::TestStation(IcecastServer& icecast, const std::filesystem::path& folder,
                         const std::vector<MountPlan>& plans, const StationOptions& stationOptions)
    : server(icecast), dir(folder), options(stationOptions)
{
    int index = 0;
    for (const MountPlan& plan : plans)
    {
        StationMount mount;
        mount.style = plan.style;
        mount.music = plan.music;
        // The index is raised here and used raised below: the first plan gets "/station1" and
        // "capture1".
        mount.mount = "/station" + std::to_string(++index);
        mount.aac = plan.style == StationStyle::CrossfadeAac;
        mount.capture = dir / ("capture" + std::to_string(index) + (mount.aac ? ".aac" : ".mp3"));
        mount.captureHeaders = dir / ("capture" + std::to_string(index) + ".headers");
        mount.icyCapture = dir / ("capture" + std::to_string(index) + ".icy");
        // The item's audio is made during this call, so the constructor returns only when every
        // file of every playlist exists.
        mount.playlist = playlistOf(plan);
        stationMounts.push_back(mount);
    }
}

std::vector<StationItem> TestStation::playlistOf(const MountPlan& plan)
{
    const bool real = plan.music == StationMusic::Recordings;
    const bool noisy = plan.style == StationStyle::NoiseFloor;
    // A reference to the member list, not a copy: filling it below is what lets the next mount
    // with the same kind of songs skip the rendering.
    std::vector<StationItem>& songs = real ? (plan.style == StationStyle::Presenter ? introSongs : realSongs)
                                           : (noisy ? noisySongs : madeSongs);
    if (songs.empty())
    {
        if (!real)
            songs = makeSongs(noisy, noisy ? "noisy" : "songs");
        else
        {
            const StationRecordings recordings(dir);
            // For a presenter mount the list chosen above is introSongs, so the plain recordings
            // may still be missing here or may be there from an earlier mount. They are the source
            // the presenter is laid over.
            if (realSongs.empty())
                realSongs = recordings.songs(options.realSongs);
            if (plan.style == StationStyle::Presenter)
            {
                // Sized before the jobs run, because each job writes to its own slot by index. The
                // jobs refer to the local recordings object and must be finished before this block
                // ends.
                introSongs.resize(realSongs.size());
                std::vector<std::function<void()>> jobs;
                for (size_t i = 0; i < realSongs.size(); ++i)
                    jobs.push_back([&, i]
                                   { introSongs[i] = recordings.withPresenter(realSongs[i], static_cast<int>(i)); });
                runSideBySide(jobs);
            }
        }
    }
    if (plan.style == StationStyle::StationIds && stationIds.empty())
        for (int i = 0; i < 2; ++i)
            stationIds.push_back(makeStationId(i));
    if (plan.style == StationStyle::ShortItems && shortItems.empty())
        shortItems = StationRecordings(dir).shortItems();

    std::vector<StationItem> playlist;
    int blocks = 0;
    // With no songs this is 0, and the loop below never takes a remainder by zero.
    const size_t played = songs.size() * static_cast<size_t>(real ? options.realLoops : options.loops);
    for (size_t n = 0; n < played; ++n)
    {
        playlist.push_back(songs[n % songs.size()]);
        if (plan.style == StationStyle::StationIds)
            playlist.push_back(stationIds[n % stationIds.size()]);
        // A block of three to five short items after every second song but the last.
        if (plan.style == StationStyle::ShortItems && n % 2 == 1 && n + 1 < played)
        {
            static const size_t counts[] = { 4, 3, 5 };
            const size_t count = counts[blocks % 3];
            // Each block starts two items further on and wraps round at the end of the list: block
            // 0 takes items 0 to 3, block 1 items 2 to 4, block 2 items 4 to 8. Four songs played
            // once give a single block, after the second song; none follows the last.
            for (size_t i = 0; i < count; ++i)
                playlist.push_back(shortItems[(static_cast<size_t>(blocks) * 2 + i) % shortItems.size()]);
            ++blocks;
        }
    }
    return playlist;
}

TestStation::~TestStation()
{
    // Left to themselves, members are destroyed in reverse order of declaration, the captures
    // before the playout. These two lines turn that order round.
    playout.reset();
    captures.clear();
}

std::vector<StationItem> TestStation::makeSongs(bool noiseFloor, const std::string& tag) const
{
    // Given its full size at once: the jobs below keep references to its elements, which a growing
    // vector would invalidate.
    std::vector<StationItem> songs(static_cast<size_t>(options.songs));
    std::vector<std::function<void()>> jobs;
    for (int k = 0; k < options.songs; ++k)
    {
        StationItem song;
        song.artist = "Artist " + std::to_string(k + 1);
        song.title = "Song " + std::to_string(k + 1);
        song.melodyHz = 1000.0 + 190.0 * k;
        song.wav = dir / (tag + std::to_string(k + 1) + ".wav");
        // Lengths and fades repeat every four songs: 48, 50, 52 and 54 s, with fade-ins of 1,
        // 1.33, 1.67 and 2 s and fade-outs of 2.67, 3.33, 4 and 2 s.
        const double length = 48.0 + 2.0 * (k % 4);
        const double fadeIn = 1.0 + (k % 4) / 3.0;
        const double fadeOut = 2.0 + 2.0 * ((k + 1) % 4) / 3.0;
        // Loud like today's masters: compressed, raised and limited to about -9 dBFS RMS.
        std::string graph = "[0][1]amix=inputs=2:normalize=0,acompressor=threshold=0.1:ratio=6:attack=5:release=50,"
                            "volume=16dB,alimiter=limit=0.9:level=false,afade=t=in:d=" +
                            decimal(fadeIn) + ",afade=t=out:st=" + decimal(length - fadeOut) + ":d=" + decimal(fadeOut) +
                            ",aformat=channel_layouts=stereo";
        // The order of the inputs counts, since the filter graph names them by number: 0 is the
        // tones, 1 the pink noise and 2, when present, the noise floor.
        std::vector<std::string> args { "-f", "lavfi", "-i",
                                        "aevalsrc=" + replaceCommas(songExpression(k, song.melodyHz)) +
                                            ":s=44100:d=" + decimal(length),
                                        "-f", "lavfi", "-i",
                                        "anoisesrc=d=" + decimal(length) + ":c=pink:r=44100:a=0.08:seed=" +
                                            std::to_string(k + 1) };
        song.musicFrom = 0.0;
        song.musicTo = length;
        if (noiseFloor)
        {
            // A 48 s song becomes a file of 49.5 s with its music from 0.5 s to 48.5 s. The music
            // is delayed and padded to the full length first and the floor mixed in after the
            // fades, so the floor keeps its level through them and through the gaps.
            const double total = noiseLeadSeconds + length + noiseTailSeconds;
            const std::string lead = std::to_string(static_cast<int>(noiseLeadSeconds * 1000));
            graph += ",adelay=" + lead + "|" + lead + ",apad=whole_dur=" + decimal(total) + "[music];[2]" +
                     "aformat=channel_layouts=stereo[floor];[music][floor]amix=inputs=2:normalize=0:duration=first";
            args.insert(args.end(), { "-f", "lavfi", "-i",
                                      "anoisesrc=d=" + decimal(total) + ":c=white:r=44100:a=" +
                                          decimal(noiseFloorAmplitude) + ":seed=" + std::to_string(50 + k) });
            song.musicFrom = noiseLeadSeconds;
            song.musicTo = noiseLeadSeconds + length;
        }
        args.insert(args.end(), { "-filter_complex", graph, "-ar", "44100", "-c:a", "pcm_s16le", song.wav.string() });
        songs[static_cast<size_t>(k)] = song;
        // The arguments are copied because they go out of scope with this turn of the loop, while
        // the slot is referenced so that the job can store the length measured from the finished
        // file.
        jobs.push_back([args, &made = songs[static_cast<size_t>(k)]]
                       {
                           ffmpeg(args);
                           made.seconds = wavSeconds(made.wav);
                       });
    }
    runSideBySide(jobs);
    return songs;
}

StationItem TestStation::makeStationId(int index) const
{
    static const char* texts[] = { "You are listening to Radio Test, ninety nine point five, the best music all day",
                                   "Radio Test, more music and less talk, all day long, right here on your radio" };
    StationItem id;
    id.artist = "Radio Test";
    id.title = "Station ID " + std::to_string(index + 1);
    const std::filesystem::path speech = dir / ("speech" + std::to_string(index + 1) + ".wav");
    id.wav = dir / ("id" + std::to_string(index + 1) + ".wav");
    if (runProgram({ "espeak-ng", "-s", "150", "-w", speech.string(), texts[index % 2] }) != 0)
        throw std::runtime_error("espeak-ng failed");
    // Brought to the songs' format, 44.1 kHz stereo, and to the same limiter ceiling.
    ffmpeg({ "-i", speech.string(), "-af", "volume=8dB,alimiter=limit=0.9:level=false,aformat=channel_layouts=stereo",
             "-ar", "44100", "-c:a", "pcm_s16le", id.wav.string() });
    id.seconds = wavSeconds(id.wav);
    // musicFrom keeps its default of 0: the whole file counts as the item.
    id.musicTo = id.seconds;
    id.kind = ItemKind::StationId;
    return id;
}

std::filesystem::path TestStation::writeScript() const
{
    std::ostringstream script;
    script << "settings.init.allow_root.set(true)\n"
              "settings.log.stdout.set(true)\nsettings.log.file.set(false)\nsettings.log.level.set(3)\n";
    int index = 0;
    for (const StationMount& mount : stationMounts)
    {
        const std::string name = "s" + std::to_string(++index);
        const std::filesystem::path list = dir / (name + ".m3u");
        // Closed at the end of each turn of the loop, so every list is complete on disk before
        // liquidsoap is started.
        std::ofstream m3u(list);
        for (const StationItem& item : mount.playlist)
            m3u << "annotate:artist=\"" << item.artist << "\",title=\"" << item.title << "\":" << item.wav.string()
                << "\n";
        script << name << " = playlist(id=\"" << name << "\", mode=\"normal\", loop=false, reload_mode=\"never\", \""
               << list.string() << "\")\n";
        // Each wrapper assigns to the same script variable again, so the output line further down
        // takes the last one whatever the style and options added.
        if (mount.style == StationStyle::CrossfadeMp3 || mount.style == StationStyle::CrossfadeAac)
            script << name << " = crossfade(duration=4., fade_in=3., fade_out=3., " << name << ")\n";
        // Without a synchronised clock liquidsoap produces audio as fast as it can encode it.
        if (!options.realTime)
            script << name << " = clock(sync=\"none\", " << name << ")\n";
        // LAME at quality 7 rather than 2: half the time the station spends on each MP3 mount.
        const std::string encoder = mount.aac ? "%ffmpeg(format=\"adts\", %audio(codec=\"aac\", b=\"128k\", "
                                                "samplerate=44100, channels=2))"
                                              : "%mp3(bitrate=128, samplerate=44100, internal_quality=7)";
        // fallible=true is needed because the playlist runs out after its last item, and
        // liquidsoap rejects a source that can fail otherwise. The AAC output has its MIME type
        // and ICY titles set explicitly; the MP3 one leaves both to the defaults.
        script << "output.icecast(" << encoder << ", host=\"127.0.0.1\", port=" << server.port() << ", password=\""
               << server.sourceLogin() << "\", mount=\"" << mount.mount << "\", name=\"" << mount.name()
               << "\", " << (mount.aac ? "format=\"audio/aac\", icy_metadata=\"true\", " : "") << "fallible=true, "
               << name << ")\n";
    }
    const std::filesystem::path path = dir / "station.liq";
    // The temporary stream is closed at the end of this statement, so the script is complete when
    // its path is returned.
    std::ofstream(path) << script.str();
    return path;
}

void TestStation::start()
{
    playout = std::make_unique<ChildProcess>(std::vector<std::string> { "liquidsoap", writeScript().string() },
                                             dir / "liquidsoap.log");
    for (const StationMount& mount : stationMounts)
    {
        // A new deadline for each mount, so the whole start may take up to 60 s times the number
        // of mounts. A playout that has ended stops the wait at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(mountTimeoutSeconds);
        while (!server.listsMount(mount.mount))
        {
            if (!playout->running() || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the station's mount " + mount.mount + " did not come up:\n" + log());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Started only after the server lists the mount, as there is nothing to connect to
        // earlier. The short polling interval keeps the delay between the two small, which matters
        // when the station runs faster than real time.
        captures.push_back(std::make_unique<ChildProcess>(
            icyCaptureCommand(server.url(mount.mount), mount.icyCapture, mount.captureHeaders),
            dir / ("capture-" + mount.mount.substr(1) + ".log")));
    }
}

bool TestStation::waitUntilPlayed(std::chrono::seconds timeout)
{
    // One deadline shared by all captures: each gets only the time the earlier ones left, and
    // never a negative one. Before start() there are no captures, and the result is true at once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (const auto& capture : captures)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!capture->waitUntilEnded(static_cast<int>(std::max<int64_t>(0, left.count()))))
            return false;
    }
    return true;
}

std::string TestStation::log() const
{
    // Empty before start(), when there is no playout yet.
    return playout != nullptr ? playout->log() : std::string();
}

} // namespace oc::test
