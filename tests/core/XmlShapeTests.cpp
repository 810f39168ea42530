#include "core/text/XmlShape.h"

#include <gtest/gtest.h>

TEST (CoreXmlShape, PlainDocumentsOnly)
{
    const std::pair<const char*, bool> cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <state ltcenabled=\"0\" midistring=\"A &amp; B\"/>", true },
        { "<state/>", true },
        { "  <state a='1'>text &lt;&#65;&#x42;<child b=\"2\"/> more</state>  ", true },
        { "<state a=\"1\" >\n</state>", true },
        { "<state ltcenabled=", false }, // cut short
        { "<state ltcenabled=\"0\">", false }, // never closed
        { "<state></other>", false }, // the wrong end tag
        { "<state> <?x?>a</state>", false }, // a processing instruction inside
        { "<state><!-- c --></state>", false },
        { "<state><![CDATA[x]]></state>", false },
        { "<state>&unknown;</state>", false },
        { "<state>&#xabi0 </state>", false }, // a reference with no end
        { "<state>&#0;</state>", false },
        { "<state>&#x110000;</state>", false },
        { "<state a=\"<\"/>", false },
        { "<state a=1/>", false },
        { "<state a=\"1\"b=\"2\"/>", false }, // attributes need space between them
        { "<state/><state/>", false }, // two roots
        { "text<state/>", false },
        { "", false },
        { "<?xml version=\"1.0\"", false },
    };

    for (const auto& [text, plain] : cases)
        EXPECT_EQ (mirelka::isPlainXmlDocument (text, 16), plain) << text;

    std::string deep;

    for (int i = 0; i < 20; ++i)
        deep += "<a>";

    for (int i = 0; i < 20; ++i)
        deep += "</a>";

    EXPECT_TRUE (mirelka::isPlainXmlDocument (deep, 20));
    EXPECT_FALSE (mirelka::isPlainXmlDocument (deep, 19));
}
