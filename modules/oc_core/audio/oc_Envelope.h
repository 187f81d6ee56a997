#pragma once

#include <istream>
#include <ostream>

namespace oc
{

// The upper and lower envelope of one stretch of a track, for the whole signal and its high and low band.
class Envelope
{
public:
    enum EnvelopeBand
    {
        Whole = 0,
        // Above 2500 Hz.
        High = 1,
        // Below 100 Hz.
        Low = 2
    };

    static constexpr int bandCount = 3;
    // peak and trough of each band as doubles.
    static constexpr int storedSize = 48;

    double Peak(EnvelopeBand band) const { return peak[band]; }
    void Peak(EnvelopeBand band, double value) { peak[band] = value; }
    double Trough(EnvelopeBand band) const { return trough[band]; }
    void Trough(EnvelopeBand band, double value) { trough[band] = value; }

    // The 48-byte record, little-endian: peak and trough of band 0, then 1, then 2. get takes the values
    // only when the whole record was read; put writes only to a good stream.
    void get(std::istream& stream);
    void put(std::ostream& stream) const;

private:
    double peak[bandCount] = { 0.0, 0.0, 0.0 };
    double trough[bandCount] = { 0.0, 0.0, 0.0 };
};

// Little-endian IEEE doubles of the side files.
void writeLittleEndianDouble(std::ostream& stream, double value);
bool readLittleEndianDouble(std::istream& stream, double& value);

} // namespace oc
