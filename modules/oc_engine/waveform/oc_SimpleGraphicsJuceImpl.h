#pragma once

#include "oc_engine/waveform/oc_SimpleGraphics.h"

#include <juce_graphics/juce_graphics.h>

namespace oc
{

class SimpleGraphicsJuceImpl : public SimpleGraphics
{
public:
    SimpleGraphicsJuceImpl(int width, int height, bool clearImage);

    int getWidth() const override { return image.getWidth(); }
    int getHeight() const override { return image.getHeight(); }
    void drawVerticalLine(int red, int green, int blue, int alpha, int x, float top, float bottom) override;
    // The source must be a SimpleGraphicsJuceImpl as well (std::bad_cast otherwise).
    void drawGraphics(const SimpleGraphics& source, int destX, int destY, int destWidth, int destHeight, int srcX,
                      int srcY, int srcWidth, int srcHeight) const override;
    void drawJuceGraphics(juce::Graphics& g, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY,
                          int srcWidth, int srcHeight) const override;
    const juce::Image& getJuceImage() const override { return image; }
    void clear(int red, int green, int blue, int alpha) override;
    bool save(const File& file) const override;

    static constexpr int pngBufferSize = 32768;

private:
    juce::Image image;
    // Drawing into this surface does not change what it is as a value; drawGraphics is const.
    std::unique_ptr<juce::Graphics> graphics;
};

} // namespace oc
