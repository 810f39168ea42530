/*
 * Checks in a single forward pass that text is one XML element with properly nested, matching
 * tags, quoted attributes and well-formed references, without building a tree or copying text.
 * isPlainXmlDocument drives a Reader over the text and keeps the names of open elements as a
 * stack, against which it compares each end tag. readStartTag consumes a whole start tag for it
 * and reports whether the element stays open. The first refusal ends the check, so a failed step
 * may leave the cursor in the middle of a construct.
 */
#include "XmlShape.h"

#include <array>
#include <cstddef>

namespace mirelka
{
namespace
{
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNameStart (char c) noexcept
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and fail
    // the comparison. Bytes from 0x80 up all pass as parts of a name, undecoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (unsigned char) c >= 0x80;
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isHexDigit (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/** A cursor over the text that never reads past its end. */
class Reader
{
public:
    explicit Reader (std::string_view textToRead)
        : text (textToRead)
    {
    }

    bool atEnd() const noexcept { return position >= text.size(); }
    // Past the end this gives '\0', so a test for a particular character such as '>' or '=' simply
    // fails there and needs no atEnd() before it.
    char peek (std::size_t ahead = 0) const noexcept { return position + ahead < text.size() ? text[position + ahead] : '\0'; }
    // Does not check the end: callers skip only characters they have already matched. startsWith()
    // relies on this, as substr throws for a position beyond the text's size.
    void skip (std::size_t count = 1) noexcept { position += count; }

    bool startsWith (std::string_view prefix) const noexcept { return text.substr (position, prefix.size()) == prefix; }

    void skipSpace() noexcept
    {
        while (! atEnd() && isSpace (peek()))
            skip();
    }

    std::string_view readName() noexcept
    {
        const auto start = position;

        if (atEnd() || ! isNameStart (peek()))
            return {};

        while (! atEnd() && isNameChar (peek()))
            skip();

        return text.substr (start, position - start);
    }

    /** "&...;" as one of the five entities or a numeric reference of a valid character. */
    bool readReference() noexcept
    {
        skip(); // '&'

        // The semicolon is part of each match, so "&ampx" is not taken for "&amp;".
        for (const auto entity : { std::string_view ("amp;"), std::string_view ("lt;"), std::string_view ("gt;"), std::string_view ("quot;"), std::string_view ("apos;") })
        {
            if (startsWith (entity))
            {
                skip (entity.size());
                return true;
            }
        }

        if (peek() != '#')
            return false;

        skip();
        const auto hex = peek() == 'x';

        if (hex)
            skip();

        long value = 0;
        int digits = 0;

        for (; ! atEnd() && (hex ? isHexDigit (peek()) : (peek() >= '0' && peek() <= '9')); skip())
        {
            // Leading zeros count towards the seven digits. The limit keeps value well inside a
            // 32-bit long: seven hex digits reach at most 0xFFFFFFF.
            if (++digits > 7)
                return false;

            const auto c = peek();
            // Setting bit 0x20 puts a hex letter in lower case, so 'F' gives 15; "x4F" adds up to
            // 4 * 16 + 15 = 79.
            value = value * (hex ? 16 : 10) + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }

        if (digits == 0 || peek() != ';' || value == 0 || value > 0x10FFFF)
            return false;

        skip();
        return true;
    }

    /** Character data up to (not including) the next '<', or up to the quote in an
        attribute value; false on a stray '<' in a value or a bad reference.
    */
    bool readText (char quote) noexcept
    {
        while (! atEnd() && peek() != '<' && peek() != quote)
        {
            if (peek() == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                skip();
            }
        }

        return true;
    }

private:
    std::string_view text;
    std::size_t position = 0;
};

/** Reads "<name attributes" up to and including "/>" or ">"; tells which. */
enum class StartTag
{
    invalid,
    empty,
    open
};

StartTag readStartTag (Reader& reader, std::string_view& name) noexcept
{
    reader.skip(); // '<'
    name = reader.readName();

    // "<!" and "<?" end here, as neither goes on with a name: comments, CDATA sections, document
    // types and processing instructions are refused.
    if (name.empty())
        return StartTag::invalid;

    for (;;)
    {
        // Noted before the space is skipped, because an attribute needs space in front of it while
        // "/>" and ">" do not: <a b="1"c="2"> is refused.
        const auto hadSpace = isSpace (reader.peek());
        reader.skipSpace();

        if (reader.startsWith ("/>"))
        {
            reader.skip (2);
            return StartTag::empty;
        }

        if (reader.peek() == '>')
        {
            reader.skip();
            return StartTag::open;
        }

        if (! hadSpace || reader.readName().empty())
            return StartTag::invalid;

        reader.skipSpace();

        if (reader.peek() != '=')
            return StartTag::invalid;

        reader.skip();
        reader.skipSpace();
        const auto quote = reader.peek();

        if (quote != '"' && quote != '\'')
            return StartTag::invalid;

        reader.skip();

        // readText also returns true when it stops at a '<' or at the end of the text, so the
        // second test is what refuses an unclosed value.
        if (! reader.readText (quote) || reader.peek() != quote)
            return StartTag::invalid;

        reader.skip();
    }
}
} // namespace

bool isPlainXmlDocument (std::string_view text, int maxDepth) noexcept
{
    Reader reader (text);
    reader.skipSpace();

    if (reader.startsWith ("<?xml"))
    {
        // The declaration is passed over up to its "?>" without a look at its contents.
        const auto end = text.find ("?>");

        if (end == std::string_view::npos)
            return false;

        reader = Reader (text.substr (end + 2));
        reader.skipSpace();
    }

    // The names of the open elements, innermost last.
    constexpr int depthLimit = 64;
    std::array<std::string_view, depthLimit> open {};
    const auto maximum = maxDepth < depthLimit ? maxDepth : depthLimit;
    int depth = 0;

    if (reader.peek() != '<')
        return false;

    do
    {
        if (reader.startsWith ("</"))
        {
            reader.skip (2);

            // No space may stand between "</" and the name: readName then returns an empty name,
            // which matches no open element.
            if (depth == 0 || reader.readName() != open[(std::size_t) depth - 1])
                return false;

            reader.skipSpace();

            if (reader.peek() != '>')
                return false;

            reader.skip();
            --depth;
        }
        else if (reader.peek() == '<')
        {
            std::string_view name;
            const auto tag = readStartTag (reader, name);

            if (tag == StartTag::invalid)
                return false;

            if (tag == StartTag::open)
            {
                // Only elements left open take up a level: with maxDepth 1, <a><b/></a> passes and
                // <a><b></b></a> is refused.
                if (depth == maximum)
                    return false;

                open[(std::size_t) depth++] = name;
            }
        }
        else if (! reader.readText ('\0'))
        {
            return false;
        }
    } while (depth > 0 && ! reader.atEnd());

    reader.skipSpace();
    // The loop ends once the root closes, so a second root or stray text after it leaves the
    // cursor short of the end; text that runs out early leaves depth above 0.
    return depth == 0 && reader.atEnd();
}

} // namespace mirelka
