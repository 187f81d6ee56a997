#pragma once

#include <memory>

namespace juce
{
class Graphics;
class Image;
} // namespace juce

namespace oc
{

class File;

// A small RGB drawing surface that waveform thumbnails draw into.
class SimpleGraphics
{
public:
    // With clearImage the surface starts filled with (0, 0, 0, 255).
    static std::shared_ptr<SimpleGraphics> New(int width, int height, bool clearImage);

    virtual ~SimpleGraphics() = default;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual void drawVerticalLine(int red, int green, int blue, int alpha, int x, float top, float bottom) = 0;
    // Draws the source rectangle of another surface, scaled, into the destination rectangle of this one.
    virtual void drawGraphics(const SimpleGraphics& source, int destX, int destY, int destWidth, int destHeight,
                              int srcX, int srcY, int srcWidth, int srcHeight) const = 0;
    // Draws a rectangle of this surface into a JUCE graphics context.
    virtual void drawJuceGraphics(juce::Graphics& g, int destX, int destY, int destWidth, int destHeight, int srcX,
                                  int srcY, int srcWidth, int srcHeight) const = 0;
    virtual const juce::Image& getJuceImage() const = 0;
    virtual void clear(int red, int green, int blue, int alpha) = 0;
    // Writes the image as PNG; false when the file cannot be written.
    virtual bool save(const File& file) const = 0;
};

} // namespace oc
