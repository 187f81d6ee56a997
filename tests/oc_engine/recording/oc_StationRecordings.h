#pragma once

// The items of the test stations that play real recordings: songs from Debian's drascula-music, asc-music
// and warzone2100-music, decoded, their leading and trailing silence below -60 dBFS trimmed as playout
// automation does and their loudness matched; short items (jingles cut from the short pieces of those
// soundtracks and spoken adverts, 5 to 8 s each); and a presenter (espeak-ng) over a song's first seconds
// with the music lowered 10 dB under the voice. The long pieces play as radio edits: their first minute or
// so, faded out.

#include "oc_TestStation.h"

#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

class StationRecordings
{
public:
    explicit StationRecordings(const std::filesystem::path& folder);

    // Empty when every recording is installed, else what is missing.
    static std::string missing();

    // The first count songs of the list, in a fixed order (up to 18).
    std::vector<StationItem> songs(int count) const;
    // Five short items, each titled on its own.
    std::vector<StationItem> shortItems() const;
    // The song with a presenter over its start; the index picks the words.
    StationItem withPresenter(const StationItem& song, int index) const;

private:
    std::filesystem::path dir;

    StationItem prepare(const std::string& source, double editSeconds, const std::string& artist,
                        const std::string& title, const std::filesystem::path& wav) const;
    std::filesystem::path speak(const std::string& text, const std::filesystem::path& wav) const;
};

} // namespace oc::test
