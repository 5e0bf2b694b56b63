/*
 * Walks the bytes once from front to back, going from one "<" to the next and handing start and
 * end tags to readTag, which measures them in place without copying. scan keeps the running totals
 * and the nesting depth and returns at the first limit crossed, so at most one of the four limit
 * offsets is set in a result. Offsets count from the start of the buffer. All four at -1 do not
 * prove the file well-formed: a tag that cannot be read also ends the pass, and sets none of them.
 */
#include "tagscan.h"

#include <cctype>
#include <cstring>

namespace TagScan {
namespace {

// tinyxml2's character classes (C locale).
bool isSpace(char c)
{
    // The cast comes first because std::isspace is undefined for a negative char, which a UTF-8
    // byte can be.
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && std::isspace(u);
}

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 128 up count as letters, so a UTF-8 name is taken whole without being decoded.
    return u >= 128 || std::isalpha(u) || u == ':' || u == '_';
}

bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return isNameStart(c) || std::isdigit(u) || u == '.' || u == '-';
}

bool startsWith(const char *p, const char *end, const char *token)
{
    const size_t length = std::strlen(token);
    // The length is tested first, so memcmp never reads past end.
    return size_t(end - p) >= length && std::memcmp(p, token, length) == 0;
}

// The first byte after the next occurrence of token, or null.
const char *after(const char *p, const char *end, const char *token)
{
    const size_t length = std::strlen(token);
    while (size_t(end - p) >= length) {
        const auto *hit = static_cast<const char *>(std::memchr(p, token[0], size_t(end - p)));
        if (!hit || size_t(end - hit) < length)
            return nullptr;
        if (std::memcmp(hit, token, length) == 0)
            return hit + length;
        // Moves on by one byte only, since a failed try may overlap the real match: in "--->" the
        // try at 0 fails and the one at 1 succeeds.
        p = hit + 1;
    }
    return nullptr;
}

const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

const char *skipName(const char *p, const char *end)
{
    // Returns p unmoved when no name starts here; readTag takes that as a tag without a name.
    if (p >= end || !isNameStart(*p))
        return p;
    while (p < end && isNameChar(*p))
        ++p;
    return p;
}

struct Tag
{
    const char *next = nullptr; // null: tinyxml2 would not read this tag
    bool closing = false;
    bool selfClosing = false;
    const char *nameBegin = nullptr;
    const char *nameEnd = nullptr;
    const char *tagEnd = nullptr; // the ">" or "/>"
    const char *longName = nullptr; // an attribute name over the limit
    int attributes = 0;
    // Grows with each attribute by the number before it times its name length plus the overhead: a
    // third attribute with a 10-byte name adds 2 * (10 + 4) = 28. A tag at both limits reaches
    // about 13 billion, too much for an int.
    qint64 comparedBytes = 0;
};

// One start or end tag from just after its "<". Counting stops one past
// the limit, so a crowded tag costs no more than a legal one.
Tag readTag(const char *p, const char *end, int limit)
{
    Tag tag;
    p = skipSpace(p, end);
    if (p < end && *p == '/') {
        tag.closing = true;
        ++p;
    }
    tag.nameBegin = p;
    p = skipName(p, end);
    tag.nameEnd = p;
    // Space is skipped before the "/" but not after it, so "</ x>" ends here with next still null.
    if (p == tag.nameBegin)
        return tag;
    for (;;) {
        p = skipSpace(p, end);
        if (p >= end)
            return tag;
        // No space is required between attributes: a="1"b="2" counts as two.
        if (isNameStart(*p)) {
            const char *const name = p;
            p = skipName(p, end);
            if (p - name > kMaxAttributeNameLength) {
                tag.longName = name;
                return tag;
            }
            // Compared with every earlier attribute of the tag.
            tag.comparedBytes += qint64(tag.attributes) * ((p - name) + kComparisonOverhead);
            p = skipSpace(p, end);
            if (p >= end || *p != '=')
                return tag;
            p = skipSpace(p + 1, end);
            if (p >= end || (*p != '"' && *p != '\''))
                return tag;
            // The value runs to the same kind of quote that opened it, so a ">" or "/>" inside it
            // does not end the tag.
            const auto *close = static_cast<const char *>(std::memchr(p + 1, *p, size_t(end - p - 1)));
            if (!close)
                return tag;
            p = close + 1;
            // Breaks off with tagEnd still null, so scan has to test the count before it uses
            // tagEnd.
            if (++tag.attributes > limit) {
                tag.next = p;
                return tag;
            }
        } else if (*p == '>') {
            tag.tagEnd = p;
            tag.next = p + 1;
            return tag;
        } else if (*p == '/' && p + 1 < end && p[1] == '>') {
            tag.selfClosing = true;
            tag.tagEnd = p;
            tag.next = p + 2;
            return tag;
        } else {
            return tag;
        }
    }
}

bool isRootName(const Tag &tag)
{
    static const char kRoot[] = "language";
    // The lengths are compared first, so "languages" with 9 bytes fails against 8 and memcmp stays
    // inside the name.
    return size_t(tag.nameEnd - tag.nameBegin) == sizeof(kRoot) - 1
        && std::memcmp(tag.nameBegin, kRoot, sizeof(kRoot) - 1) == 0;
}

} // namespace

Result scan(const QByteArray &bytes, int attributeLimit, qint64 pairLimit, qint64 comparedBytesLimit)
{
    Result result;
    const char *const begin = bytes.constData();
    const int nul = bytes.indexOf('\0');
    const char *const end = begin + (nul < 0 ? bytes.size() : nul);
    int depth = 0;
    qint64 pairs = 0;
    qint64 comparedBytes = 0;
    const char *p = begin;
    // p turns null when no further "<" or no closing token is found, which ends the loop as the
    // end of the bytes does.
    while (p && p < end) {
        if (*p != '<') {
            p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
            continue;
        }
        // Tried in the order tinyxml2 tries them.
        if (startsWith(p, end, "<?")) {
            p = after(p + 2, end, "?>");
        } else if (startsWith(p, end, "<!--")) {
            p = after(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = after(p + 9, end, "]]>");
        } else if (startsWith(p, end, "<!")) {
            // Has to come after the comment and CDATA tests: tried earlier, it would end a comment
            // at the first ">" inside it.
            p = after(p + 2, end, ">");
        } else {
            const char *const tagBegin = p;
            const Tag tag = readTag(p + 1, end, attributeLimit);
            if (tag.attributes > attributeLimit) {
                result.crowdedTagOffset = int(tagBegin - begin);
                return result;
            }
            if (tag.longName) {
                result.longNameOffset = int(tag.longName - begin);
                return result;
            }
            // A tag of 1,500 attributes adds 1,124,250 pairs, so 44 such tags fit under the
            // default limit and the 45th is reported.
            pairs += attributePairs(tag.attributes);
            if (pairs > pairLimit) {
                result.crowdedFileOffset = int(tagBegin - begin);
                return result;
            }
            comparedBytes += tag.comparedBytes;
            if (comparedBytes > comparedBytesLimit) {
                result.costlyFileOffset = int(tagBegin - begin);
                return result;
            }
            if (!tag.next)
                return result;
            // tinyxml2 reads "</name .../>" as an empty element, not an end tag.
            const bool endTag = tag.closing && !tag.selfClosing;
            if (!endTag && depth == 0 && result.rootTagEnd < 0 && isRootName(tag))
                result.rootTagEnd = int(tag.tagEnd - begin);
            // The depth changes only after the root test, so a top-level element is tested at 0. A
            // self-closing element leaves it as it was.
            if (endTag)
                --depth;
            else if (!tag.selfClosing)
                ++depth;
            p = tag.next;
        }
    }
    return result;
}

} // namespace TagScan
