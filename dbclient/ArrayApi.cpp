// The byte-string arrays of qdb_array.h: the bounds of each dimension and the elements in
// one block, the last dimension varying fastest.
#include "qdb_array.h"

#include <new>
#include <string>
#include <vector>

struct QDB_Array {
    std::vector<QDB_ArrayBound> bounds;
    std::vector<std::string> elements;
};

namespace {

// An array larger than this is refused rather than allocated on a caller's say-so.
constexpr int64_t kMaxElements = int64_t(1) << 24;

// The position of index in a one-dimensional array, or -1.
int64_t position(const QDB_Array *array, int32_t index)
{
    if (!array || array->bounds.size() != 1)
        return -1;
    const int64_t at = int64_t(index) - array->bounds[0].lowerBound;
    return at >= 0 && at < array->bounds[0].count ? at : -1;
}

} // namespace

QDB_Array *QDB_ArrayCreate(int32_t dimensions, const QDB_ArrayBound *bounds)
{
    if (dimensions < 1 || !bounds)
        return nullptr;
    int64_t total = 1;
    for (int32_t d = 0; d < dimensions; ++d) {
        if (bounds[d].count < 0)
            return nullptr;
        total *= bounds[d].count;
        if (total > kMaxElements)
            return nullptr;
    }
    try {
        auto *array = new QDB_Array;
        array->bounds.assign(bounds, bounds + dimensions);
        array->elements.resize(size_t(total));
        return array;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void QDB_ArrayDestroy(QDB_Array *array) { delete array; }

int32_t QDB_ArrayDimensions(const QDB_Array *array) { return array ? int32_t(array->bounds.size()) : 0; }

int32_t QDB_ArrayBounds(const QDB_Array *array, int32_t *lowerBound, int32_t *count)
{
    if (!array || array->bounds.size() != 1)
        return QDB_INVALID_ARGUMENT;
    if (lowerBound)
        *lowerBound = array->bounds[0].lowerBound;
    if (count)
        *count = array->bounds[0].count;
    return QDB_OK;
}

int32_t QDB_ArrayGet(const QDB_Array *array, int32_t index, const char **bytes, int32_t *length)
{
    const int64_t at = position(array, index);
    if (at < 0)
        return QDB_INVALID_ARGUMENT;
    const std::string &element = array->elements[size_t(at)];
    if (bytes)
        *bytes = element.c_str();
    if (length)
        *length = int32_t(element.size());
    return QDB_OK;
}

int32_t QDB_ArrayPut(QDB_Array *array, int32_t index, const char *bytes, int32_t length)
{
    const int64_t at = position(array, index);
    if (at < 0 || length < 0 || (length > 0 && !bytes))
        return QDB_INVALID_ARGUMENT;
    try {
        array->elements[size_t(at)].assign(bytes ? bytes : "", size_t(length));
    } catch (const std::bad_alloc &) {
        return QDB_NO_MEMORY;
    }
    return QDB_OK;
}
