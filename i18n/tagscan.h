#pragma once

#include <QByteArray>

// A linear pass over the bytes of a pack that finds the tags the way
// tinyxml2 splits them (declarations, comments, CDATA, "<!" nodes, text,
// start and end tags with their attributes), without building a tree.
//
// tinyxml2 checks each new attribute against every earlier one of its
// element, so a tag with very many attributes takes quadratic time to
// parse; the store scans first and refuses such a file. The same pass
// finds where the root's start tag ends, so a missing default can be
// added without printing the whole document anew.
namespace TagScan {

// The largest element of a real pack holds about 1,500 entries.
constexpr int kMaxAttributesPerTag = 10000;

// The parser's checks of one attribute against an earlier one of its tag.
// All tags together may need as many as one tag at the limit, so many
// crowded tags cannot add up to a long parse either.
constexpr qint64 attributePairs(qint64 attributes)
{
    return attributes * (attributes - 1) / 2;
}
constexpr qint64 kMaxAttributePairs = attributePairs(kMaxAttributesPerTag);

// Each check compares two names byte by byte, so long names that share a
// prefix make even a tag within the pair limit slow. A real pack's names
// are under 40 bytes.
constexpr int kMaxAttributeNameLength = 256;
// What the checks cost, counted as the bytes of the new attribute's name
// plus a few for the check itself, for every earlier attribute of its tag.
// At the limit a parse takes about 0.2 s on a desktop machine, and a pack
// without its default is parsed twice; a tag of 1,500 entries with names
// of 40 bytes costs a tenth of it.
constexpr int kComparisonOverhead = 4;
constexpr qint64 kMaxComparedBytes = 500LL * 1000 * 1000;

struct Result
{
    // Offset of the first tag with more than the limit of attributes, else -1.
    int crowdedTagOffset = -1;
    // Offset of the tag whose pairs take the file over the limit, else -1.
    int crowdedFileOffset = -1;
    // Offset of the first attribute whose name is longer than the limit, else -1.
    int longNameOffset = -1;
    // Offset of the tag whose name comparisons take the file over the limit, else -1.
    int costlyFileOffset = -1;
    // Offset of the ">" or "/>" that ends the start tag of the first
    // top-level element "language", else -1.
    int rootTagEnd = -1;
};

// Stops at the first NUL byte, as tinyxml2 does, and at the first tag it
// cannot read (tinyxml2 then fails to parse the file).
Result scan(const QByteArray &bytes, int attributeLimit = kMaxAttributesPerTag,
            qint64 pairLimit = kMaxAttributePairs, qint64 comparedBytesLimit = kMaxComparedBytes);

} // namespace TagScan
