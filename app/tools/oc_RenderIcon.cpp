// Renders the program's SVG icon as the PNG files of the hicolor theme's sizes:
//     oc_render_icon <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/orvane.png for each size.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{

bool renderIconSize(const juce::Drawable& drawing, int size, const juce::File& folder)
{
    // Cleared to transparent, so whatever the drawing leaves uncovered stays see-through in the
    // PNG.
    juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    {
        // The inner block ends the drawing context before the image is encoded.
        juce::Graphics g(image);
        drawing.drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)),
                           juce::RectanglePlacement::centred, 1.0f);
    }
    const juce::File target =
        folder.getChildFile(juce::String(size) + "x" + juce::String(size)).getChildFile("apps").getChildFile("orvane.png");
    if (!target.getParentDirectory().createDirectory())
        return false;
    // JUCE's FileOutputStream appends to an existing file, so without this a second run would add
    // its PNG behind the old one.
    target.deleteFile();
    juce::FileOutputStream out(target);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

} // namespace

int main(int argc, char* argv[])
{
    // The program name, icon, folder and at least one size make four; wrong usage exits with 2, a
    // failed read or write with 1.
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s <icon.svg> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    // Declared before the drawing, so JUCE shuts down only after the drawing is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto svg = juce::XmlDocument::parse(juce::File(juce::String::fromUTF8(argv[1])));
    const auto drawing = svg != nullptr ? juce::Drawable::createFromSVG(*svg) : nullptr;
    if (drawing == nullptr)
    {
        std::fprintf(stderr, "%s: cannot read the icon %s\n", argv[0], argv[1]);
        return 1;
    }
    const juce::File folder(juce::String::fromUTF8(argv[2]));
    for (int i = 3; i < argc; ++i)
    {
        const int size = std::atoi(argv[i]);
        // Text that is no number becomes 0 in atoi and is refused here. The first failure stops
        // the run, and sizes already written stay on disk.
        if (size <= 0 || !renderIconSize(*drawing, size, folder))
        {
            std::fprintf(stderr, "%s: cannot write the %s pixel icon\n", argv[0], argv[i]);
            return 1;
        }
    }
    return 0;
}
