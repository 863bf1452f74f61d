#include "ConfigTextScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const char BYTE_ORDER_MARK[] = "\xef\xbb\xbf";
const char CDATA_START[] = "<![CDATA[";
const char CDATA_END[] = "]]>";
// What TinyXML takes for an '&' other than a character reference's, each with its ';'.
const char* const NAMED_ENTITIES[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};

// TinyXML takes every byte from 127 up as a letter.
bool nameStart(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || isalpha(u) != 0 || c == '_';
}

bool nameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 127 || isalnum(u) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

bool digit(char c, bool hexadecimal) {
    return (c >= '0' && c <= '9') || (hexadecimal && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

int digitValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

const int LAST_ASCII = 127;

}  // namespace

ConfigTextScan::ConfigTextScan(const std::string& text, int maxNesting, int maxAttributes)
    : m_text(text), m_size(std::min(text.size(), text.find('\0'))), m_maxNesting(maxNesting),
      m_maxAttributes(maxAttributes) {
    if (startsWith(BYTE_ORDER_MARK)) {
        m_begin = m_at = strlen(BYTE_ORDER_MARK);
    }
    scan();
}

std::string ConfigTextScan::parsedText() const {
    std::string parsed;
    size_t from = m_begin;
    for (const auto& run : m_keptRuns) {
        parsed.append(m_text, from, run.first - from);
        parsed += CDATA_START;
        parsed.append(m_text, run.first, run.second - run.first);
        parsed += CDATA_END;
        from = run.second;
    }
    parsed.append(m_text, from, std::string::npos);
    return parsed;
}

TextPlace ConfigTextScan::placeInFile(TextPlace parsed, int tabSize) const {
    return placeOf(m_text, m_begin, fileOffset(offsetOf(parsedText(), 0, parsed, tabSize)), tabSize);
}

// TinyXML names no place inside a CDATA marker; one there is taken as the run's edge.
size_t ConfigTextScan::fileOffset(size_t parsedOffset) const {
    size_t added = 0;
    for (const auto& run : m_keptRuns) {
        const size_t runStart = run.first - m_begin + added;
        if (parsedOffset < runStart + strlen(CDATA_START)) {
            return std::min(parsedOffset, runStart) - added + m_begin;
        }
        added += strlen(CDATA_START);
        const size_t runEnd = run.second - m_begin + added;
        if (parsedOffset < runEnd + strlen(CDATA_END)) {
            return std::min(parsedOffset, runEnd) - added + m_begin;
        }
        added += strlen(CDATA_END);
    }
    return parsedOffset - added + m_begin;
}

std::string ConfigTextScan::refusedReference() const {
    return m_refusedKind != Reference::NONE_REFUSED
               ? m_text.substr(m_refusedReference, m_refusedReferenceEnd - m_refusedReference)
               : "";
}

// The element read again on its own, from its start tag: its content ends where it closes.
std::string ConfigTextScan::contentAsWritten(TextPlace parsed, int tabSize) const {
    const size_t start = fileOffset(offsetOf(parsedText(), 0, parsed, tabSize));
    if (start >= m_size) {
        return "";
    }
    const std::string element = m_text.substr(start, m_size - start);
    const ConfigTextScan scan(element, m_maxNesting, m_maxAttributes);
    if (scan.m_firstContentEnd == std::string::npos) {
        return "";
    }
    return element.substr(scan.m_firstContent, scan.m_firstContentEnd - scan.m_firstContent);
}

bool ConfigTextScan::leadingTextIsByteOrderMark() const {
    return beginsWithText() && m_text.compare(m_leadingText, strlen(BYTE_ORDER_MARK), BYTE_ORDER_MARK) == 0;
}

// The document's nodes and, inside an element, its content, in one loop: the depth is counted,
// never recursed into.
void ConfigTextScan::scan() {
    skipWhiteSpace();
    if (m_at < m_size && at(m_at) != '<') {
        m_leadingText = m_at;
    }
    bool afterAnnotation = false;
    while (m_at < m_size) {
        bool read = false;
        const bool text = at(m_at) != '<';
        const bool closing = !text && m_depth > 0 && startsWith("</");
        const bool annotation = !text && !closing && annotationHere();
        if (text) {
            // Outside any element TinyXML ends the document at a text.
            read = m_depth > 0 && textUpTo('<');
        } else if (closing) {
            read = endTag();
        } else if (startsWith("<?xml", true)) {
            read = declaration();
        } else if (startsWith("<!--")) {
            read = skipPast(m_at + strlen("<!--"), "-->");
        } else if (startsWith(CDATA_START)) {
            read = skipPast(m_at + strlen(CDATA_START), CDATA_END);
        } else if (!annotation) {
            read = element();
        } else {
            // A DOCTYPE, a processing instruction, and a closing tag outside any element.
            read = skipPast(m_at + 1, ">");
        }
        if (!read) {
            break;
        }
        afterAnnotation = annotation;
        const size_t run = m_at;
        skipWhiteSpace();
        if (m_depth > 0 && afterAnnotation && run < m_at && at(m_at) == '<' && !startsWith("</") &&
            annotationHere()) {
            m_keptRuns.emplace_back(run, m_at);
        }
    }
    if (m_unread == std::string::npos && m_depth > 0 && m_at >= m_size) {
        m_unread = m_size;
    }
}

bool ConfigTextScan::element() {
    m_deepest = std::max(m_deepest, ++m_depth);
    if (m_depth > m_maxNesting) {
        m_withinLimits = false;
        return false;
    }
    ++m_at;
    skipWhiteSpace();
    if (!name()) {
        return false;
    }
    int attributes = 0;
    for (;;) {
        skipWhiteSpace();
        if (m_at >= m_size) {
            return false;
        }
        if (at(m_at) == '/') {
            if (at(m_at + 1) != '>') {
                return false;
            }
            m_at += 2;
            if (--m_depth == 0 && m_firstContent == std::string::npos) {
                m_firstContent = m_firstContentEnd = m_at;
            }
            return true;
        }
        if (at(m_at) == '>') {
            ++m_at;
            if (m_depth == 1 && m_firstContent == std::string::npos) {
                m_firstContent = m_at;
            }
            return true;
        }
        if (!attribute()) {
            return false;
        }
        if (++attributes > m_maxAttributes) {
            m_withinLimits = false;
            return false;
        }
    }
}

// Where the name does not match, TinyXML stops at the fault; the scan need not.
bool ConfigTextScan::endTag() {
    const size_t tag = m_at;
    if (!skipPast(m_at + strlen("</"), ">")) {
        return false;
    }
    if (--m_depth == 0 && m_firstContentEnd == std::string::npos) {
        m_firstContentEnd = tag;
    }
    return true;
}

// TinyXML reads the declaration's version, encoding and standalone as attributes, quoted values
// and all, and passes over anything else up to the next blank or '>'.
bool ConfigTextScan::declaration() {
    m_at += strlen("<?xml");
    while (m_at < m_size) {
        if (at(m_at) == '>') {
            ++m_at;
            return true;
        }
        skipWhiteSpace();
        if (m_at >= m_size) {
            return false;
        }
        if (startsWith("version", true) || startsWith("encoding", true) || startsWith("standalone", true)) {
            // TinyXML keeps what it read of the attribute; a value cut by the text's end is the
            // end's fault.
            if (!attribute()) {
                if (m_unread == std::string::npos && m_at < m_size) {
                    m_unread = m_at;
                }
                return false;
            }
        } else {
            while (m_at < m_size && at(m_at) != '>' && !whiteSpace(m_at)) {
                ++m_at;
            }
        }
    }
    return false;
}

// A quoted value ends at its own quote; TinyXML refuses a quote inside an unquoted one.
bool ConfigTextScan::attribute() {
    skipWhiteSpace();
    if (!name()) {
        return false;
    }
    skipWhiteSpace();
    if (at(m_at) != '=') {
        return false;
    }
    ++m_at;
    skipWhiteSpace();
    const char quote = at(m_at);
    if (quote == '\'' || quote == '"') {
        ++m_at;
        if (!textUpTo(quote)) {
            return false;
        }
        ++m_at;
    } else {
        for (; m_at < m_size && !whiteSpace(m_at) && at(m_at) != '/' && at(m_at) != '>'; ++m_at) {
            if (at(m_at) == '\'' || at(m_at) == '"') {
                return false;
            }
        }
    }
    return m_at < m_size;
}

bool ConfigTextScan::textUpTo(char end) {
    while (m_at < m_size && at(m_at) != end) {
        if (at(m_at) != '&') {
            ++m_at;
        } else if (at(m_at + 1) == '#' && at(m_at + 2) != '\0') {
            if (!characterReference()) {
                m_unread = m_at;
                return false;
            }
        } else {
            namedEntity();
        }
    }
    return m_at < m_size;
}

// TinyXML takes one of the five with its ';' and drops any other '&' without a word; the refusal
// spells the entity name and ';' that such an '&' begins, where it begins one.
void ConfigTextScan::namedEntity() {
    for (const char* entity : NAMED_ENTITIES) {
        if (startsWith(entity)) {
            m_at += strlen(entity);
            return;
        }
    }
    size_t end = m_at + 1;
    if (nameStart(at(end))) {
        while (end < m_size && nameChar(at(end))) {
            ++end;
        }
    }
    refuseReference(Reference::NO_REFERENCE, at(end) == ';' && end > m_at + 1 ? end + 1 : m_at + 1);
    ++m_at;
}

void ConfigTextScan::refuseReference(Reference kind, size_t end) {
    if (m_refusedKind == Reference::NONE_REFUSED) {
        m_refusedKind = kind;
        m_refusedReference = m_at;
        m_refusedReferenceEnd = end;
    }
}

// TinyXML takes a numeric reference to the first ';' after it, wherever that is, when the digits
// just before that ';' reach back to the reference's own 'x' or '#'; else it stops.
bool ConfigTextScan::characterReference() {
    const bool hexadecimal = at(m_at + 2) == 'x';
    const size_t digits = m_at + (hexadecimal ? 3 : 2);
    if (digits >= m_size) {
        return false;
    }
    const size_t semicolon = m_text.find(';', digits);
    if (semicolon >= m_size) {
        return false;
    }
    const char marker = hexadecimal ? 'x' : '#';
    size_t q = semicolon - 1;
    for (; at(q) != marker; --q) {
        if (!digit(at(q), hexadecimal)) {
            return false;
        }
    }
    if (!asciiCharacter(q + 1, semicolon, hexadecimal)) {
        refuseReference(Reference::OUTSIDE_ASCII, semicolon + 1);
    }
    m_at = semicolon + 1;
    return true;
}

// Counted no further than past 127, where TinyXML's own count may wrap.
bool ConfigTextScan::asciiCharacter(size_t from, size_t end, bool hexadecimal) const {
    const int base = hexadecimal ? 16 : 10;
    int code = 0;
    for (size_t i = from; i < end && code <= LAST_ASCII; ++i) {
        code = code * base + digitValue(at(i));
    }
    return code >= 1 && code <= LAST_ASCII;
}

bool ConfigTextScan::skipPast(size_t from, const char* end) {
    const size_t found = m_text.find(end, from);
    if (found >= m_size) {
        m_at = m_size;
        return false;
    }
    m_at = found + strlen(end);
    return true;
}

bool ConfigTextScan::startsWith(const char* prefix, bool ignoreCase) const {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        const char c = at(m_at + i);
        const bool same = ignoreCase ? tolower(static_cast<unsigned char>(c)) == tolower(static_cast<unsigned char>(prefix[i]))
                                     : c == prefix[i];
        if (!same) {
            return false;
        }
    }
    return true;
}

bool ConfigTextScan::whiteSpace(size_t i) const {
    const char c = at(i);
    return isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
}

void ConfigTextScan::skipWhiteSpace() {
    while (m_at < m_size && whiteSpace(m_at)) {
        ++m_at;
    }
}

bool ConfigTextScan::name() {
    if (!nameStart(at(m_at))) {
        return false;
    }
    while (m_at < m_size && nameChar(at(m_at))) {
        ++m_at;
    }
    return m_at < m_size;
}

bool ConfigTextScan::annotationHere() const { return !nameStart(at(m_at + 1)); }
