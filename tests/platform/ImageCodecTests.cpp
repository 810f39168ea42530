// The plug-in decodes no image; on Windows JUCE's image readers and writers are linked
// against codecs that read and write nothing. Given real image files, a reader must get
// no image there, never crash, and a writer must fail or write nothing. On Linux the
// system's codecs read the same files, which shows they are real images.
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
juce::Image loadTestImage (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (MIRELKA_TEST_DATA_DIR).getChildFile (name).loadFileAsData (bytes);
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}
} // namespace

TEST (PlatformImageCodecs, ReadOnlyWhereTheSystemHasCodecs)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const juce::Image picture (juce::Image::RGB, 2, 2, true);

    for (auto* format : { static_cast<juce::ImageFileFormat*> (&png), static_cast<juce::ImageFileFormat*> (&jpeg) })
    {
        juce::MemoryOutputStream written;
        const auto wrote = format->writeImageToStream (picture, written);

#if JUCE_WINDOWS
        EXPECT_TRUE (! wrote || written.getDataSize() == 0) << format->getFormatName();
#else
        EXPECT_TRUE (wrote && written.getDataSize() > 0) << format->getFormatName();
#endif
    }

    for (const auto* name : { "two-by-two.png", "two-by-two.jpg" })
    {
        const auto image = loadTestImage (name);

#if JUCE_WINDOWS
        EXPECT_FALSE (image.isValid()) << name;
#else
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), 2);
        EXPECT_NEAR (image.getPixelAt (1, 1).getGreen(), 0xee, 4) << name;
#endif
    }
}
