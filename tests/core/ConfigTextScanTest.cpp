// The scan before the parse reads a text's nesting as TinyXML reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include <tinyxml.h>

#include "ConfigTextParse.h"
#include "ConfigTextScan.h"
#include "support/ParsedXmlDepth.h"
#include "support/ScanFaults.h"

namespace {

const int NO_LIMIT = 1 << 20;

// TinyXML, as the reader parses, nests no deeper than the scan says, and as deep where it parses
// the whole text. `whole` counts the texts it parsed whole.
void expectNestedAsTheScanSays(const std::string& text, int& whole) {
    const ConfigTextScan scan(text, NO_LIMIT, NO_LIMIT);
    bool parsedWhole = false;
    const int depth = parsedXmlDepth(scan.parsedText(), parsedWhole);
    ASSERT_LE(depth, scan.deepest()) << text;
    if (parsedWhole) {
        ++whole;
        ASSERT_EQ(depth, scan.deepest()) << text;
    }
}

// A declaration that names UTF-8, or no encoding, would have TinyXML take a byte from 0xC0 up
// with the bytes after it, the "</" of a closing tag among them, unless the parse holds to one
// byte a character.
TEST(ConfigTextScan, ADeclaredEncodingChangesNoNesting) {
    const std::string CLOSING_TAGS_AFTER_LEAD_BYTES = "<a>\xe2</a><a>\xe2</a><a></a></a></a>";
    int whole = 0;
    for (const char* declaration : {"<?xml version='1.0' encoding='UTF-8'?>", "<?xml version='1.0'?>", ""}) {
        expectNestedAsTheScanSays(declaration + CLOSING_TAGS_AFTER_LEAD_BYTES, whole);
    }
    EXPECT_EQ(whole, 3);
}

// Texts made of the pieces TinyXML reads apart: tags, closing tags outside elements, quotes,
// character references that run over tags, declarations, comments, CDATA and other markup.
TEST(ConfigTextScan, EveryTextNestsNoDeeperThanTheScanSays) {
    const char* const PIECES[] = {"<a>",   "</a>",   "<b x='1'>", "<a/>",    "</>",       "<!--",  "-->", "<![CDATA[",
                                  "]]>",   "<?xml",  " version=", "'",       "\"",        "&#x",   "&#",  "x;",
                                  "#1;",   ";",      ">",         "/>",      "<!DOCTYPE", "<?pi",  " ",   "t",
                                  "=",     "<1>",    "< a>",      "\xe2",    "<a b=c>",   "<_x\xe9>", "<a", "</a >",
                                  "</b>",  "&amp;",  "<a b='/>'>", "\n"};
    const size_t PIECE_COUNT = sizeof PIECES / sizeof PIECES[0];
    std::mt19937 random(47);
    int parsedWhole = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string text;
        const int pieces = 1 + static_cast<int>(random() % 24);
        for (int p = 0; p < pieces; ++p) {
            text += PIECES[random() % PIECE_COUNT];
        }
        expectNestedAsTheScanSays(text, parsedWhole);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(parsedWhole, 1000) << "too few texts TinyXML parses whole to show the scan exact";
}

// TinyXML, given the scan's text, meets each fault where it meets it in the text as written,
// whatever runs of white space the scan keeps as CDATA before it on the line: the reader names
// the place of the file.
TEST(ConfigTextScan, AFaultLiesWhereTinyXmlMeetsItInTheTextAsWritten) {
    const char* const PIECES[] = {"<a>",  "</a>", "<!--x-->", "<?p?>", " ",  "\t", "\n",      "\r\n",
                                  "\r",   "y",    "<b c='1' c='2'/>",   "<![CDATA[z]]>", "</b>", "<a c='1'/>"};
    const size_t PIECE_COUNT = sizeof PIECES / sizeof PIECES[0];
    std::mt19937 random(52);
    int keptBeforeAFault = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "<r>";
        const int pieces = 1 + static_cast<int>(random() % 16);
        for (int p = 0; p < pieces; ++p) {
            text += PIECES[random() % PIECE_COUNT];
        }
        const ConfigTextScan scan(text, NO_LIMIT, NO_LIMIT);
        TiXmlDocument asWritten;
        TiXmlDocument parsed;
        parseConfigText(text, asWritten);
        parseConfigText(scan.parsedText(), parsed);
        ASSERT_EQ(parsed.ErrorId(), asWritten.ErrorId()) << text;
        if (asWritten.ErrorRow() == 0) {
            continue;
        }
        const TextPlace place = scan.placeInFile({parsed.ErrorRow(), parsed.ErrorCol()}, parsed.TabSize());
        ASSERT_EQ(place.line, asWritten.ErrorRow()) << text;
        ASSERT_EQ(place.column, asWritten.ErrorCol()) << text;
        keptBeforeAFault += scan.parsedText().size() != text.size() ? 1 : 0;
    }
    EXPECT_GT(keptBeforeAFault, 500) << "too few faults after a kept blank to show the place kept";
}

// Where TinyXML names no place for a fault (a reference it cannot read in a text, a text that
// ends inside an element), the scan names where TinyXML stops; an '&' it refuses for beginning no
// reference is one TinyXML drops.
TEST(ConfigTextScan, TheScanStopsWhereTinyXmlStopsWithoutAPlaceAndRefusesOnlyADroppedAmpersand) {
    const char* const PIECES[] = {"<a>", "</a>", "<b c='", "'/>", "<!--", "-->", "<![CDATA[", "]]>", "&#49",
                                  "&#49;", "&#x", "4g;", "&", "&amp;", "&lt", ";", "&x;", "\n", "\t", "y"};
    const size_t PIECE_COUNT = sizeof PIECES / sizeof PIECES[0];
    std::mt19937 random(55);
    int unreadReferences = 0;
    int refusedAmpersands = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "<r>";
        const int pieces = 1 + static_cast<int>(random() % 12);
        for (int p = 0; p < pieces; ++p) {
            text += PIECES[random() % PIECE_COUNT];
        }
        const ConfigTextScan scan(text, NO_LIMIT, NO_LIMIT);
        ASSERT_TRUE(unplacedFaultWhereTheScanStops(text, scan)) << text;
        ASSERT_TRUE(refusedAmpersandDropped(text, scan)) << text;
        const bool unplaced = scan.endsUnread() && scan.unreadPlace(4).column != static_cast<int>(text.size()) + 1;
        unreadReferences += unplaced && text.find('\n') == std::string::npos ? 1 : 0;
        refusedAmpersands += scan.refusedReferenceKind() == ConfigTextScan::Reference::NO_REFERENCE ? 1 : 0;
    }
    EXPECT_GT(unreadReferences, 500) << "too few references TinyXML cannot read";
    EXPECT_GT(refusedAmpersands, 2000) << "too few refused ampersands";
}

// A reference is taken from 1 to 127 alone, its digits counted in its own base.
TEST(ConfigTextScan, AReferenceNamesACharacterFromOneTo127) {
    const struct {
        const char* reference;
        bool taken;
    } cases[] = {
        {"&#0;", false},    {"&#1;", true},      {"&#127;", true},   {"&#128;", false},  {"&#0127;", true},
        {"&#x0;", false},   {"&#x1;", true},     {"&#x7F;", true},   {"&#x7f;", true},   {"&#x80;", false},
        {"&#x99;", false},  {"&#x9F;", false},   {"&#x10;", true},   {"&#x100;", false}, {"&#x00007F;", true},
        {"&#256;", false},  {"&#4294967345;", false},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("<a b='") + c.reference + "'>" + c.reference + "</a>";
        const ConfigTextScan scan(text, NO_LIMIT, NO_LIMIT);
        EXPECT_EQ(scan.refusedReferenceKind(),
                  c.taken ? ConfigTextScan::Reference::NONE_REFUSED : ConfigTextScan::Reference::OUTSIDE_ASCII)
            << c.reference;
        EXPECT_EQ(scan.refusedReference(), c.taken ? "" : c.reference);
    }
}

TEST(ConfigTextScan, TheLimitsStopTheScan) {
    const struct {
        std::string text;
        bool within;
        int deepest;
    } cases[] = {
        {"<a><a><a></a></a></a>", true, 3},
        {"<a><a><a><a/></a></a></a>", false, 4},
        {"</></></></><a><a><a>", true, 3},
        {"<a>&#x</a></a>x;<a><a><a>", false, 4},
        // A decimal reference's digits are decimal: TinyXML stops at this one.
        {"<a>&#</a>#1a;<a><a><a>", true, 1},
        {"<a b='1' c='2' d='3'/>", true, 1},
        {"<a b='1' c='2' d='3' e='4'/>", false, 1},
        {"<?xml version='1' encoding='2' standalone='3' x='4'?><a b='1' c='2' d='3'/>", true, 1},
    };
    for (const auto& c : cases) {
        const ConfigTextScan scan(c.text, 3, 3);
        EXPECT_EQ(scan.withinLimits(), c.within) << c.text;
        EXPECT_EQ(scan.deepest(), c.deepest) << c.text;
    }
}

// Only white space between two annotations inside an element is kept, and only a leading byte
// order mark goes.
TEST(ConfigTextScan, TheBlankBetweenTwoAnnotationsIsKept) {
    const struct {
        std::string text;
        std::string parsed;
    } cases[] = {
        {"<a>1<!--x--> <!--y-->2</a>", "<a>1<!--x--><![CDATA[ ]]><!--y-->2</a>"},
        {"<a>1<?p?>\n\t<![CDATA[2]]></a>", "<a>1<?p?><![CDATA[\n\t]]><![CDATA[2]]></a>"},
        {"<a>1<!--x--> <b/> <!--y--></a>", "<a>1<!--x--> <b/> <!--y--></a>"},
        {"<a> <!--x--> </a>", "<a> <!--x--> </a>"},
        {"<!--x--> <!--y--><a/>", "<!--x--> <!--y--><a/>"},
        {"\xef\xbb\xbf<a>\xef\xbb\xbf</a>", "<a>\xef\xbb\xbf</a>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigTextScan(c.text, NO_LIMIT, NO_LIMIT).parsedText(), c.parsed) << c.text;
    }
}

}  // namespace
