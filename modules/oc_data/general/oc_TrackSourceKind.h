#pragma once

#include <cstdint>

namespace oc
{

// Node kind numbers of the track sources. They are stored in the settings and in database rows, so the
// values never change.
namespace TrackSourceKind
{
constexpr int32_t radioStation = 1;
constexpr int32_t personalRadio = 4;
constexpr int32_t playlist = 5;
constexpr int32_t allTracks = 62;

constexpr bool isTrackSource(int32_t kind)
{
    return kind == radioStation || kind == personalRadio || kind == playlist || kind == allTracks;
}
} // namespace TrackSourceKind

} // namespace oc
