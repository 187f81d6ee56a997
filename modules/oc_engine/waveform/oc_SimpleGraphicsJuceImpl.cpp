/*
 * Implements the drawing surface with a JUCE software image and one graphics context on it that
 * lives as long as the surface. Lines, fills and other surfaces are drawn through that context,
 * while drawJuceGraphics works the other way and paints the image into a context of the caller.
 */
#include "oc_engine/waveform/oc_SimpleGraphicsJuceImpl.h"

#include "oc_basics/files/oc_File.h"

namespace oc
{

namespace
{
juce::Colour colourOf(int red, int green, int blue, int alpha)
{
    return juce::Colour(static_cast<juce::uint8>(red), static_cast<juce::uint8>(green), static_cast<juce::uint8>(blue),
                        static_cast<juce::uint8>(alpha));
}
} // namespace

std::shared_ptr<SimpleGraphics> SimpleGraphics::New(int width, int height, bool clearImage)
{
    return std::make_shared<SimpleGraphicsJuceImpl>(width, height, clearImage);
}

// Sizes below 1 become 1. The image memory is not cleared on creation, so a caller that passes
// false has to fill it before use.
SimpleGraphicsJuceImpl::SimpleGraphicsJuceImpl(int width, int height, bool clearImage)
    : image(juce::Image::RGB, std::max(width, 1), std::max(height, 1), false, juce::SoftwareImageType()),
      graphics(std::make_unique<juce::Graphics>(image))
{
    if (clearImage)
        clear(0, 0, 0, 255);
}

void SimpleGraphicsJuceImpl::drawVerticalLine(int red, int green, int blue, int alpha, int x, float top, float bottom)
{
    graphics->setColour(colourOf(red, green, blue, alpha));
    graphics->drawVerticalLine(x, top, bottom);
}

void SimpleGraphicsJuceImpl::drawGraphics(const SimpleGraphics& source, int destX, int destY, int destWidth,
                                          int destHeight, int srcX, int srcY, int srcWidth, int srcHeight) const
{
    const auto& other = dynamic_cast<const SimpleGraphicsJuceImpl&>(source);
    // The context keeps the alpha of the last colour set, which would otherwise make the copied
    // image translucent.
    graphics->setOpacity(1.0f);
    graphics->drawImage(other.image, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, false);
}

void SimpleGraphicsJuceImpl::drawJuceGraphics(juce::Graphics& g, int destX, int destY, int destWidth, int destHeight,
                                              int srcX, int srcY, int srcWidth, int srcHeight) const
{
    g.drawImage(image, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, false);
}

void SimpleGraphicsJuceImpl::clear(int red, int green, int blue, int alpha)
{
    graphics->setColour(colourOf(red, green, blue, alpha));
    graphics->fillRect(image.getBounds());
}

bool SimpleGraphicsJuceImpl::save(const File& file) const
{
    juce::FileOutputStream stream(juce::File(file.getFullPathName()), pngBufferSize);
    if (stream.failedToOpen())
        return false;
    // JUCE opens an existing file for appending, so going to the start and truncating replaces the
    // old content.
    stream.setPosition(0);
    stream.truncate();
    juce::PNGImageFormat png;
    const bool written = png.writeImageToStream(image, stream);
    // Flushed before the status is read, because an error in writing buffered bytes may show only
    // now.
    stream.flush();
    return written && stream.getStatus().wasOk();
}

} // namespace oc
