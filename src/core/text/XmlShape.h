#pragma once

#include <string_view>

namespace mirelka
{

/** True when the text is one plain XML document: an optional XML declaration, then one
    element whose attribute values and contents hold only character data, the five
    predefined entities, numeric character references and further elements (nested at most
    maxDepth deep), each closed by its own end tag. No comments, processing instructions,
    CDATA sections or document type declarations.

    Stored state blocks are checked with this before JUCE's XML reader sees them: that
    reader reads past its text or loops for ever on some malformed documents.
*/
bool isPlainXmlDocument (std::string_view text, int maxDepth) noexcept;

} // namespace mirelka
