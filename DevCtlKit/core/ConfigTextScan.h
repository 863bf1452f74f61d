#ifndef CONFIGTEXTSCAN_H
#define CONFIGTEXTSCAN_H

// A configuration file's text as TinyXML will read it, bytes taken one at a time (the reader
// parses with TinyXML's legacy encoding): how deep its elements nest and the most attributes
// one element has, read before the parse, since TinyXML recurses once per open element and
// looks each attribute up among those before it. The scan follows TinyXML's own reading of
// every node (a closing tag outside any element, a numeric character reference that runs to a
// far ';', an XML declaration's quoted values) and stops where TinyXML would stop at a fault.
// On the way it finds what TinyXML would take without a word: a character reference to 0, which
// cuts the text, or to a character beyond ASCII, which the legacy encoding cuts to its lowest
// byte (&#305; reads as '1'), an '&' that begins no reference, which TinyXML drops ("O&N" reads
// as "ON"), and text before the first markup, where TinyXML sees no document.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "TextPlace.h"

class ConfigTextScan {
public:
    // REQUIRES: text outlives the scan. The scan stops as soon as an element lies deeper than
    // maxNesting or has more than maxAttributes attributes.
    ConfigTextScan(const std::string& text, int maxNesting, int maxAttributes);

    bool withinLimits() const { return m_withinLimits; }
    // The deepest element met (the root is 1), up to where the scan stopped.
    int deepest() const { return m_deepest; }
    // The text TinyXML is given: the file's, without a leading UTF-8 byte order mark, and with
    // each run of white space that lies between two comments, processing instructions or CDATA
    // sections inside an element kept as CDATA, since TinyXML drops a text that is only white
    // space and the element's text would lose the blank.
    std::string parsedText() const;
    // The place in the file of what lies at that place of parsedText() (a kept run's CDATA
    // markers lie where the run begins and where it ends), each counted as TinyXML counts.
    TextPlace placeInFile(TextPlace parsed, int tabSize) const;

    // The first reference refused in a text or a quoted value: a character reference to 0 or to a
    // character above 127, or an '&' that begins neither a character reference nor one of XML's
    // five named entities with its ';'. What it is, the reference as the file spells it (an '&'
    // alone, or with the entity name and ';' it begins), and its place.
    enum class Reference { NONE_REFUSED, OUTSIDE_ASCII, NO_REFERENCE };
    Reference refusedReferenceKind() const { return m_refusedKind; }
    std::string refusedReference() const;
    TextPlace referencePlace(int tabSize) const { return placeOf(m_text, m_begin, m_refusedReference, tabSize); }

    // Where TinyXML stops at a fault it names no place for: a character reference in a text it
    // cannot read (the reference's '&'), a declaration's version, encoding or standalone it cannot
    // read inside an element (where its reading stops), or the text's end inside an element. Whether the
    // scan met one, and its place.
    bool endsUnread() const { return m_unread != std::string::npos; }
    TextPlace unreadPlace(int tabSize) const { return placeOf(m_text, m_begin, m_unread, tabSize); }

    // The content of the element whose start tag lies at that place of parsedText(), as the file
    // spells it: from the end of its start tag to its end tag ("" for an element closed in its
    // start tag).
    std::string contentAsWritten(TextPlace parsed, int tabSize) const;

    // Whether the text's first byte other than white space begins no markup (TinyXML then reads
    // no document), whether that byte begins a byte order mark (a second one, or one after white
    // space), and its place.
    bool beginsWithText() const { return m_leadingText != std::string::npos; }
    bool leadingTextIsByteOrderMark() const;
    TextPlace leadingTextPlace(int tabSize) const { return placeOf(m_text, m_begin, m_leadingText, tabSize); }

private:
    void scan();
    // Each reads the node at m_at and moves past it; false where TinyXML would stop there.
    bool element();
    bool endTag();
    bool declaration();
    bool attribute();
    // Up to the next `end` outside a character reference, which the scan then stands on.
    bool textUpTo(char end);
    // Past the next `end` from `from`.
    bool skipPast(size_t from, const char* end);
    bool characterReference();
    void namedEntity();
    void refuseReference(Reference kind, size_t end);
    // Whether the digits from `from` to `end` name a character from 1 to 127.
    bool asciiCharacter(size_t from, size_t end, bool hexadecimal) const;
    // The file's offset of what lies at parsedOffset of parsedText().
    size_t fileOffset(size_t parsedOffset) const;

    char at(size_t i) const { return i < m_size ? m_text[i] : '\0'; }
    bool startsWith(const char* prefix, bool ignoreCase = false) const;
    bool whiteSpace(size_t i) const;
    void skipWhiteSpace();
    bool name();
    // Whether the node at m_at is a comment, processing instruction, CDATA or other markup that
    // is no element, in an element's content.
    bool annotationHere() const;

    const std::string& m_text;
    size_t m_begin = 0;
    size_t m_size;
    size_t m_at = 0;
    const int m_maxNesting;
    const int m_maxAttributes;
    int m_depth = 0;
    int m_deepest = 0;
    bool m_withinLimits = true;
    // Where each kept run of white space begins and ends, in order.
    std::vector<std::pair<size_t, size_t>> m_keptRuns;
    Reference m_refusedKind = Reference::NONE_REFUSED;
    size_t m_refusedReference = std::string::npos;
    size_t m_refusedReferenceEnd = std::string::npos;
    size_t m_unread = std::string::npos;
    size_t m_leadingText = std::string::npos;
    // The first element's content, from the end of its start tag to its end tag.
    size_t m_firstContent = std::string::npos;
    size_t m_firstContentEnd = std::string::npos;
};

#endif
