/*
 * Checks and unpacks an already decrypted firmware file. parseDecrypted tests from the outside in
 * (size, terminator, JSON object, members, length) and returns at the first failure, before the
 * output is touched. parseLength bounds the image copy: at most 102400 bytes from offset 102400
 * end at 204800, inside the 307200 byte file.
 */
#include "firmwarefile.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>

namespace {

// Lets the parse tree be freed on each return path, early refusals included.
struct JsonDeleter
{
    void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A member that is not a string gives an empty text.
const char *stringOf(const cJSON *item)
{
    // The text belongs to the parse tree, so callers must copy it before the tree is freed.
    return cJSON_IsString(item) && item->valuestring ? item->valuestring : "";
}

} // namespace

bool FirmwareFile::pathAccepted(const QString &path)
{
    return path.contains(QLatin1String(".fenlark"), Qt::CaseSensitive);
}

int FirmwareFile::parseLength(const char *text)
{
    if (!text)
        return -1;
    const char *p = text;
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // A digit must follow the sign directly, so "+ 5" and an empty text are refused.
    if (*p < '0' || *p > '9')
        return -1;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // A step starts from at most 102400 and so reaches at most 1024009, which fits a 32-bit
        // long. "102401" is refused at its last digit.
        if (value > kMaxImageLength)
            return -1;   // also keeps the sum from overflowing
    }
    // Trailing blanks are refused as well; "-5" parses to 5 and fails here on its sign.
    if (*p != '\0' || negative || value < 1)
        return -1;
    return int(value);
}

FirmwareFile::Header FirmwareFile::parseDecrypted(const uint8_t *data, size_t size, FirmwareImage *out)
{
    if (!data || size < size_t(kFileSize))
        return Header::Unterminated;
    const void *end = std::memchr(data, 0, size_t(kHeaderArea));
    if (!end)
        return Header::Unterminated;
    const size_t headerLength = size_t(static_cast<const uint8_t *>(end) - data);

    const JsonPtr header(cJSON_ParseWithLength(reinterpret_cast<const char *>(data), headerLength));
    if (!header || !cJSON_IsObject(header.get()))
        return Header::NotJson;

    // A header without "Num" passes. cJSON matches these member names without regard to case.
    if (cJSON_HasObjectItem(header.get(), "Num")) {
        const cJSON *num = cJSON_GetObjectItem(header.get(), "Num");
        if (!cJSON_IsNumber(num) || num->valuedouble != 1.0)
            return Header::BadNum;
    }
    // Tests presence only: a "Version" that is a number passes and is stored as an empty text.
    for (const char *member : {"bin_len", "Version", "CLog", "ELog", "JLog"}) {
        if (!cJSON_HasObjectItem(header.get(), member))
            return Header::MissingMember;
    }
    const cJSON *binLen = cJSON_GetObjectItem(header.get(), "bin_len");
    if (!cJSON_IsString(binLen))
        return Header::BadLength;
    const int length = parseLength(binLen->valuestring);
    if (length < 1)
        return Header::BadLength;

    out->imageLength = length;
    out->version = QString::fromUtf8(stringOf(cJSON_GetObjectItem(header.get(), "Version")));
    out->cLog = QString::fromLocal8Bit(stringOf(cJSON_GetObjectItem(header.get(), "CLog")));
    out->eLog = QString::fromLocal8Bit(stringOf(cJSON_GetObjectItem(header.get(), "ELog")));
    out->jLog = QString::fromLocal8Bit(stringOf(cJSON_GetObjectItem(header.get(), "JLog")));
    // Clears what a longer earlier image may have left behind the new one.
    out->image.fill(0);
    std::memcpy(out->image.data(), data + kImageOffset, size_t(length));
    return Header::Accepted;
}
