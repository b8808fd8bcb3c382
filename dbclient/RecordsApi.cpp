// Exported record and field functions. Sizes that come from field descriptions are checked
// before they size a buffer or a request.
#include "qdb_api.h"

#include "dbclient/ClientList.h"
#include "dbclient/FieldInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qdb;
using platform::loadLe32;
using platform::storeLe32;

namespace {

// No field of the server is longer; a description that says more is refused, not trusted.
constexpr int32_t kMaxFieldLength = 65535;
constexpr int32_t kMemoLength = 255;
constexpr int32_t kSizeFromDescription = QDB_SIZE_FROM_FIELD, kSizeIntoLibrary = QDB_SIZE_INTO_LIBRARY,
                  kSizeBinary = QDB_SIZE_BINARY, kSizeAsText = QDB_SIZE_TEXT;
// The value arrays of the calls without a count are taken to be as long as a field list may be.
constexpr int32_t kUnknownCount = int32_t(kMaxFields);

// Field definition offsets (type and subtype in the reverse order of the descriptor).
constexpr size_t kDefinitionSize = 132, kDefSubtype = 99, kDefType = 100, kDefLengthC = 101,
                 kDefLengthOther = 105;

struct FieldShape {
    char type = 0, subtype = 0;
    int32_t lengthC = 0, lengthOther = 0;
};

// Sizes by type and subtype, first match wins; kAny matches every letter.
constexpr char kAny = 0;
constexpr int32_t kLengthC = -1, kLengthOther = -2, kTextLength = -3;
struct SizeRule {
    char type, subtype;
    int32_t size;
};
constexpr SizeRule kReadSizes[] = {
    {'N', kAny, 8},  {'C', 'N', 8},     {'C', 'D', 10},       {'C', 'M', 256},
    {'C', 'B', 256}, {'C', kAny, kLengthC}, {'I', kAny, 2},   {kAny, 'D', 10},
    {kAny, 'M', 256}, {kAny, 'B', 256}, {kAny, kAny, kLengthOther},
};
constexpr SizeRule kWriteSizes[] = {
    {'N', kAny, 8}, {'C', 'N', 8}, {'I', kAny, 2}, {kAny, kAny, kTextLength},
};

// kTextLength when the size is the value's own text length.
template <size_t N> int32_t sizeFor(const SizeRule (&rules)[N], const FieldShape &f)
{
    for (const SizeRule &r : rules) {
        if ((r.type != kAny && r.type != f.type) || (r.subtype != kAny && r.subtype != f.subtype))
            continue;
        switch (r.size) {
        case kLengthC:
            return f.lengthC;
        case kLengthOther:
            return f.lengthOther;
        default:
            return r.size;
        }
    }
    return kTextLength;
}

bool plausibleLength(int32_t n) { return n >= 0 && n <= kMaxFieldLength; }

int32_t refuseDescription(CClientData &c)
{
    c.lastError = EPROTO;
    return c.ret_val = QDB_FAILURE;
}

// The type, subtype and lengths of one field: from the field list of the current table, or,
// for a field of another table ("."), from the server's field definition.
int32_t describeField(CClientData &c, const char *name, FieldShape &shape)
{
    std::vector<uint8_t> list(kFieldListSize);
    const bool otherTable = name && std::strchr(name, '.');
    if (otherTable || infoFields(c, name, list.data()) != QDB_OK) {
        char definition[kDefinitionSize] = {};
        if (int32_t rc = fieldDefinition(c, name, nullptr, definition); rc != QDB_OK)
            return rc;
        const auto *d = reinterpret_cast<const uint8_t *>(definition);
        shape = {char(d[kDefType]), char(d[kDefSubtype]), int32_t(loadLe32(d + kDefLengthC)),
                 int32_t(loadLe32(d + kDefLengthOther))};
    } else {
        int32_t length = int32_t(loadLe32(&list[desc::kLength]));
        shape = {char(list[desc::kType]), char(list[desc::kSubtype]), length, length};
    }
    return QDB_OK;
}

// Where QDB_GetField and QDB_FRead receive a value. A size worked out from the field is the
// size the caller sized the buffer by, so a zero goes after the value only where the caller
// asked for a text (and so gave one byte more) or the buffer is the library's own.
struct ReadTarget {
    char *buffer;
    int32_t size;
    bool terminate = false; // write a zero at buffer[size] once the value is in
};

int32_t readTarget(CClientData &c, const char *field, ReadTarget &target)
{
    int32_t &size = target.size;
    if (size != kSizeFromDescription && size != kSizeIntoLibrary && size != kSizeAsText)
        return size < 0 ? QDB_INVALID_ARGUMENT : QDB_OK;
    FieldShape shape;
    if (int32_t rc = describeField(c, field, shape); rc != QDB_OK)
        return rc;
    const bool intoLibrary = size == kSizeIntoLibrary, asText = size == kSizeAsText;
    size = sizeFor(kReadSizes, shape);
    if (!plausibleLength(size))
        return refuseDescription(c);
    if (intoLibrary) {
        c.fieldBuffer.assign(size_t(size) + 1, 0);
        target.buffer = reinterpret_cast<char *>(c.fieldBuffer.data());
    }
    target.terminate = target.buffer != nullptr && (intoLibrary || asText);
    return QDB_OK;
}

int32_t readField(CClientData &c, int32_t funId, const char *p1, const char *field, char *value,
                  int32_t size)
{
    ReadTarget target {value, size};
    if (int32_t rc = readTarget(c, field, target); rc != QDB_OK)
        return rc;
    const Arg fieldValue = Arg::filled(target.buffer, target.size);
    int32_t rc = p1 ? c.request(kQuery, funId, {Arg::text(p1), Arg::text(field), fieldValue,
                                                Arg::value(target.size)})
                    : c.request(kQuery, funId, {Arg::text(field), fieldValue, Arg::value(target.size)});
    if (c.answered && target.terminate)
        target.buffer[target.size] = 0;
    return rc;
}

// The send size of QDB_PutField, QDB_TestField (with the text's zero) and QDB_FWrite (without).
// A value is a text unless the caller says it is binary: only then may the field's type say
// how many bytes to take from it.
int32_t writeSize(CClientData &c, const char *field, const char *value, bool withZero,
                  int32_t &size)
{
    if (size != kSizeFromDescription && size != kSizeBinary)
        return size < 0 ? QDB_INVALID_ARGUMENT : QDB_OK;
    FieldShape shape;
    if (int32_t rc = describeField(c, field, shape); rc != QDB_OK)
        return rc;
    size = size == kSizeBinary ? sizeFor(kWriteSizes, shape) : kTextLength;
    if (size == kTextLength)
        size = int32_t(std::strlen(value ? value : "")) + (withZero ? 1 : 0);
    return QDB_OK;
}

int32_t putField(int32_t funId, const char *field, const char *value, int32_t size)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (int32_t rc = writeSize(c, field, value, true, size); rc != QDB_OK)
            return rc;
        return c.request(kChange, funId, {Arg::text(field), Arg::bytes(value, size), Arg::value(size)});
    });
}

// The spans of a record buffer: one per descriptor up to the first empty name; memo and
// binary fields count as 255 characters, and their descriptors say so when sent.
struct RecordLayout {
    std::vector<int32_t> lengths;
    std::vector<char> subtypes;
    size_t size = 0;
};

bool layRecord(std::vector<uint8_t> &list, RecordLayout &layout)
{
    for (size_t i = 0; i < kMaxFields; ++i) {
        uint8_t *d = &list[i * kDescriptorSize];
        if (d[desc::kName] == 0)
            break;
        char subtype = char(d[desc::kSubtype]);
        if (subtype == 'M' || subtype == 'B')
            storeLe32(d + desc::kLength, kMemoLength);
        int32_t length = int32_t(loadLe32(d + desc::kLength));
        if (!plausibleLength(length))
            return false;
        layout.lengths.push_back(length);
        layout.subtypes.push_back(subtype);
        layout.size += size_t(length) + 1;
    }
    return true;
}

// The descriptors of the named fields laid as a record, checked against the caller's array:
// every name must be a field (a value must never land in another field's place), and the
// array must have an entry for each.
int32_t describeRecord(CClientData &c, const char *names, const void *values, int32_t count,
                       std::vector<uint8_t> &list, RecordLayout &layout)
{
    if (int32_t rc = infoFields(c, names, list.data()); rc != QDB_OK)
        return rc;
    if (!values)
        return QDB_INVALID_ARGUMENT;
    if (!layRecord(list, layout))
        return refuseDescription(c);
    const std::string_view wanted = names ? names : "";
    if (wanted.empty() || wanted.front() != '*') {
        if (layout.lengths.size() != fieldNames(wanted).size())
            return c.ret_val = QDB_FIELD_NOT_FOUND;
    }
    if (layout.lengths.size() > size_t(std::max(count, 0)))
        return c.ret_val = QDB_INVALID_ARGUMENT;
    return QDB_OK;
}

// QDB_GetRead and QDB_MatGetFields: keys are the two leading texts of QDB_GetRead.
int32_t readFields(int32_t funId, const char *names, char **values, int32_t count,
                   const char *key1, const char *key2, bool withKeys)
{
    return withClient([&](CClientData &c) -> int32_t {
        std::vector<uint8_t> list(kFieldListSize);
        RecordLayout layout;
        if (int32_t rc = describeRecord(c, names, values, count, list, layout); rc != QDB_OK)
            return rc;
        for (size_t i = 0; i < layout.lengths.size(); ++i) {
            std::free(values[i]);
            values[i] = static_cast<char *>(std::calloc(size_t(layout.lengths[i]) + 1, 1));
            if (!values[i])
                return QDB_NO_MEMORY;
        }
        std::vector<uint8_t> record(layout.size);
        const int32_t listSize = int32_t(kFieldListSize), recordSize = int32_t(record.size());
        int32_t rc = withKeys
            ? c.request(kQuery, funId, {Arg::text(key1), Arg::text(key2),
                                        Arg::filled(list.data(), listSize),
                                        Arg::filled(record.data(), recordSize)})
            : c.request(kQuery, funId, {Arg::filled(list.data(), listSize),
                                        Arg::filled(record.data(), recordSize)});
        size_t offset = 0;
        for (size_t i = 0; i < layout.lengths.size(); ++i) {
            const char *span = reinterpret_cast<const char *>(&record[offset]);
            std::string_view text(span, strnlen(span, size_t(layout.lengths[i])));
            if (layout.subtypes[i] == 'N')
                text = trimBlanks(text);
            std::memcpy(values[i], text.data(), text.size());
            values[i][text.size()] = 0;
            offset += size_t(layout.lengths[i]) + 1;
        }
        return rc;
    });
}

// QDB_PutWrite and QDB_MatPutFields: each value cut to its field's span.
int32_t writeFields(int32_t funId, const char *names, const char *const *values, int32_t count)
{
    return withClient([&](CClientData &c) -> int32_t {
        std::vector<uint8_t> list(kFieldListSize);
        list[0] = '#';
        RecordLayout layout;
        if (int32_t rc = describeRecord(c, names, values, count, list, layout); rc != QDB_OK)
            return rc;
        std::vector<uint8_t> record(layout.size);
        size_t offset = 0;
        for (size_t i = 0; i < layout.lengths.size(); ++i) {
            if (values[i])
                std::memcpy(&record[offset], values[i], strnlen(values[i], size_t(layout.lengths[i])));
            offset += size_t(layout.lengths[i]) + 1;
        }
        return c.request(kQuery, funId, {Arg::filled(list.data(), int32_t(kFieldListSize)),
                                         Arg::filled(record.data(), int32_t(record.size()))});
    });
}

} // namespace

int32_t QDB_Seek(const char *p1, const char *p2) { return call(kChange, 22, {Arg::text(p1), Arg::text(p2)}); }
int32_t QDB_Read(const char *p1, const char *p2) { return call(kChange, 23, {Arg::text(p1), Arg::text(p2)}); }
int32_t QDB_AppendBlank(void) { return call(kChange, 24, {}); }
int32_t QDB_Write(void) { return call(kChange, 25, {}); }
int32_t QDB_Delete(const char *p1) { return call(kChange, 26, {Arg::text(p1)}); }

int32_t QDB_GetField(const char *field, char *value, int32_t size)
{
    return withClient([&](CClientData &c) { return readField(c, 27, nullptr, field, value, size); });
}

int32_t QDB_PutField(const char *field, const char *value, int32_t size) { return putField(28, field, value, size); }
int32_t QDB_TestField(const char *field, const char *value, int32_t size) { return putField(29, field, value, size); }

int32_t QDB_MatGetFields(const char *names, char **values) { return readFields(30, names, values, kUnknownCount, nullptr, nullptr, false); }
int32_t QDB_MatGetFieldsN(const char *names, char **values, int32_t count) { return readFields(30, names, values, count, nullptr, nullptr, false); }
int32_t QDB_MatPutFields(const char *names, const char *const *values) { return writeFields(31, names, values, kUnknownCount); }
int32_t QDB_MatPutFieldsN(const char *names, const char *const *values, int32_t count) { return writeFields(31, names, values, count); }

int32_t QDB_FRead(const char *p1, const char *field, char *value, int32_t size)
{
    return withClient([&](CClientData &c) { return readField(c, 32, p1 ? p1 : "", field, value, size); });
}

int32_t QDB_FWrite(const char *p1, const char *field, const char *value, int32_t size)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (int32_t rc = writeSize(c, field, value, false, size); rc != QDB_OK)
            return rc;
        return c.request(kQuery, 33, {Arg::text(p1), Arg::text(field), Arg::bytes(value, size),
                                      Arg::value(size)});
    });
}

int32_t QDB_CpyField(const char *p1, const char *p2, const char *p3, const char *p4)
{
    return call(kChange, 40, {Arg::text(p1), Arg::text(p2), Arg::text(p3), Arg::text(p4)});
}

int32_t QDB_2CpyField(const char *p1, const char *p2, const char *p3, const char *p4,
                      const char *p5, const char *p6)
{
    return call(kChange, 41, {Arg::text(p1), Arg::text(p2), Arg::text(p3), Arg::text(p4),
                              Arg::text(p5), Arg::text(p6)});
}

int32_t QDB_GetRead(const char *p1, const char *p2, const char *names, char **values)
{
    return readFields(118, names, values, kUnknownCount, p1, p2, true);
}

int32_t QDB_GetReadN(const char *p1, const char *p2, const char *names, char **values, int32_t count)
{
    return readFields(118, names, values, count, p1, p2, true);
}

int32_t QDB_PutWrite(const char *names, const char *const *values) { return writeFields(119, names, values, kUnknownCount); }
int32_t QDB_PutWriteN(const char *names, const char *const *values, int32_t count) { return writeFields(119, names, values, count); }

int32_t QDB_IsNull(const char *field, char *flag) { return call(kQuery, 133, {Arg::text(field), Arg::filled(flag, 2)}); }
