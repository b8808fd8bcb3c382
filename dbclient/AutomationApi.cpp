// The many-value calls over byte-string arrays: each converts between the caller's array and
// the text-pointer array of the call it stands for, and makes that call.
#include "qdb_array.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int32_t kReadEntries = QDB_MAX_FIELDS;

// Zeroed text pointers whose texts are freed with them.
class TextArray {
public:
    explicit TextArray(int32_t count)
        : m_count(count > 0 ? count : 0), m_texts(new (std::nothrow) char *[size_t(m_count) + 1]())
    {
    }
    ~TextArray()
    {
        if (m_texts)
            for (int32_t i = 0; i < m_count; ++i)
                std::free(m_texts[i]);
    }
    TextArray(const TextArray &) = delete;
    TextArray &operator=(const TextArray &) = delete;

    bool ok() const { return m_texts != nullptr; }
    char **get() { return m_texts.get(); }
    int32_t count() const { return m_count; }

private:
    int32_t m_count;
    std::unique_ptr<char *[]> m_texts;
};

bool oneDimension(const QDB_Array *array) { return QDB_ArrayDimensions(array) == 1; }

// An array the caller has, or one the library makes and hands over through the parameter.
int32_t arrayToFill(QDB_Array **array, int32_t elements)
{
    if (*array)
        return oneDimension(*array) ? QDB_OK : QDB_INVALID_ARGUMENT;
    const QDB_ArrayBound bound {0, elements};
    *array = QDB_ArrayCreate(1, &bound);
    return *array ? QDB_OK : QDB_FAILURE;
}

// texts[0 .. n-1] into the array from its lower bound on, as far as it reaches.
int32_t storeTexts(QDB_Array *array, char **texts, int32_t n)
{
    int32_t lower = 0, count = 0;
    QDB_ArrayBounds(array, &lower, &count);
    for (int32_t i = 0; i < n && i < count && texts[i]; ++i) {
        if (QDB_ArrayPut(array, lower + i, texts[i], int32_t(std::strlen(texts[i]))) != QDB_OK)
            return QDB_FAILURE;
    }
    return QDB_OK;
}

template <class Read> int32_t readInto(QDB_Array **values, Read read)
{
    if (!values)
        return QDB_INVALID_ARGUMENT;
    if (*values && !oneDimension(*values))
        return QDB_INVALID_ARGUMENT;
    TextArray texts(kReadEntries);
    if (!texts.ok())
        return QDB_NO_MEMORY;
    if (int32_t rc = arrayToFill(values, kReadEntries); rc != QDB_OK)
        return rc;
    int32_t rc = read(texts.get(), texts.count());
    if (rc == QDB_OK && storeTexts(*values, texts.get(), texts.count()) != QDB_OK)
        return QDB_FAILURE;
    return rc;
}

template <class Write> int32_t writeFrom(QDB_Array **values, Write write)
{
    if (!values || !*values || !oneDimension(*values))
        return QDB_INVALID_ARGUMENT;
    int32_t lower = 0, count = 0;
    QDB_ArrayBounds(*values, &lower, &count);
    TextArray texts(count);
    if (!texts.ok())
        return QDB_NO_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        const char *bytes = nullptr;
        if (QDB_ArrayGet(*values, lower + i, &bytes, nullptr) != QDB_OK)
            return QDB_FAILURE;
        if (!*bytes)
            break;
        texts.get()[i] = ::strdup(bytes);
        if (!texts.get()[i])
            return QDB_NO_MEMORY;
    }
    return write(texts.get(), texts.count());
}

} // namespace

int32_t DB_GetRead(const char *p1, const char *p2, const char *names, QDB_Array **values)
{
    return readInto(values, [&](char **texts, int32_t n) { return QDB_GetReadN(p1, p2, names, texts, n); });
}

int32_t DB_MatGetFields(const char *names, QDB_Array **values)
{
    return readInto(values, [&](char **texts, int32_t n) { return QDB_MatGetFieldsN(names, texts, n); });
}

int32_t DB_MatPutFields(const char *names, QDB_Array **values)
{
    return writeFrom(values, [&](char **texts, int32_t n) { return QDB_MatPutFieldsN(names, texts, n); });
}

int32_t DB_PutWrite(const char *names, QDB_Array **values)
{
    return writeFrom(values, [&](char **texts, int32_t n) { return QDB_PutWriteN(names, texts, n); });
}

int32_t DB_GetServers(QDB_Array **servers, int32_t maxServers, int32_t port)
{
    TextArray texts(maxServers);
    if (!texts.ok())
        return QDB_NO_MEMORY;
    const int32_t found = QDB_GetServers(texts.get(), texts.count(), port);
    if (found <= 0 || found > texts.count())
        return found;
    if (!servers)
        return QDB_INVALID_ARGUMENT;
    if (int32_t rc = arrayToFill(servers, found); rc != QDB_OK)
        return rc;
    int32_t count = 0;
    QDB_ArrayBounds(*servers, nullptr, &count);
    // What fits is stored even when the caller's array is too short for all.
    if (storeTexts(*servers, texts.get(), found) != QDB_OK || count < found)
        return QDB_FAILURE;
    return found;
}
