#include "OffsetInputFilter.h"

OffsetInputFilter::OffsetInputFilter (bool allowNegativeSign, int maximumLength, WholeOffsetPasted whenWholeOffsetPasted)
    : allowNegative (allowNegativeSign)
    , maxLength (maximumLength)
    , wholeOffsetPasted (std::move (whenWholeOffsetPasted))
{
}

juce::String OffsetInputFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    if (const auto pasted = mirelka::EditorText::parsePastedOffset (newInput.toStdString()))
    {
        if (wholeOffsetPasted != nullptr)
            wholeOffsetPasted (*pasted);

        return {};
    }

    if (newInput.length() >= 3)
        return {};

    const auto considered = maxLength > 0 ? juce::jmin (newInput.length(), maxLength) : newInput.length();
    juce::String accepted;

    for (int i = 0; i < considered; ++i)
    {
        const auto c = newInput[i];

        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && allowNegative))
            accepted += c;
    }

    return accepted;
}
