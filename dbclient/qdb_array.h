// Arrays of byte strings for programs that keep their values in such arrays, and the forms of
// the many-value calls of qdb_api.h that take them. An array has one dimension or more, each
// with a lower bound and an element count; the calls here read and write one-dimensional
// arrays only. An element is a byte string: its bytes as given, with their length (a zero
// byte inside is kept), followed in memory by a zero byte that the length does not count.
// Every function returns QDB_OK (1000) or an error code of qdb_api.h unless it says so.
#pragma once

#include "qdb_api.h"

#ifdef __cplusplus
#define QDB_ARRAY_EXTERN extern "C"
#else
#define QDB_ARRAY_EXTERN extern
#endif
#define QDB_ARRAY_API QDB_ARRAY_EXTERN __attribute__((visibility("default")))

typedef struct QDB_Array QDB_Array;

typedef struct QDB_ArrayBound {
    int32_t lowerBound;
    int32_t count; // elements of this dimension, 0 or more
} QDB_ArrayBound;

// A new array of empty strings with bounds[0 .. dimensions - 1]; null when the shape is not
// one (no dimension, a negative count, more than 2^24 elements) or memory fails. The caller
// owns it and frees it with QDB_ArrayDestroy.
QDB_ARRAY_API QDB_Array *QDB_ArrayCreate(int32_t dimensions, const QDB_ArrayBound *bounds);
QDB_ARRAY_API void QDB_ArrayDestroy(QDB_Array *array);
// The number of dimensions; 0 for a null array.
QDB_ARRAY_API int32_t QDB_ArrayDimensions(const QDB_Array *array);
// Lower bound and element count of a one-dimensional array (2003 for another shape).
QDB_ARRAY_API int32_t QDB_ArrayBounds(const QDB_Array *array, int32_t *lowerBound, int32_t *count);
// The element at index (from the lower bound on): bytes stays valid until that element is put
// again or the array is destroyed. 2003 for an index outside the bounds or another shape.
QDB_ARRAY_API int32_t QDB_ArrayGet(const QDB_Array *array, int32_t index, const char **bytes,
                                   int32_t *length);
// Stores a copy of length bytes (0 or more) at index; 2003 as for QDB_ArrayGet, 2004 when
// memory fails.
QDB_ARRAY_API int32_t QDB_ArrayPut(QDB_Array *array, int32_t index, const char *bytes,
                                   int32_t length);

// The many-value calls over arrays. An array that exists but has not exactly one dimension
// gives 2003 before any request; 2004 when memory fails, 2001 when an element cannot be read
// or stored; otherwise the result of the call named.
//
// Reads (QDB_GetRead, QDB_MatGetFields): with *values null, the library creates an array of
// 300 empty elements from lower bound 0 and stores it through values; the caller owns it.
// The value of field i goes to element lower bound + i, as far as the array reaches; elements
// past the last field keep what they held. Values already stored stay when a later one fails.
//
// Writes (QDB_MatPutFields, QDB_PutWrite): the array must exist. Element i, read up to its
// first zero byte, is the value of field i; an empty element ends the values, and the fields
// after it are written empty. The array needs an element for each field named (2003).
//
// DB_GetServers returns the number of servers found (as QDB_GetServers, which also tells what
// goes out on the network); with servers found and *servers null, it creates an array of one
// element per server from lower bound 0. No server found leaves a null array null.
QDB_ARRAY_API int32_t DB_GetRead(const char *p1, const char *p2, const char *fieldNames,
                                 QDB_Array **values);
QDB_ARRAY_API int32_t DB_MatGetFields(const char *fieldNames, QDB_Array **values);
QDB_ARRAY_API int32_t DB_MatPutFields(const char *fieldNames, QDB_Array **values);
QDB_ARRAY_API int32_t DB_PutWrite(const char *fieldNames, QDB_Array **values);
QDB_ARRAY_API int32_t DB_GetServers(QDB_Array **servers, int32_t maxServers, int32_t port);

#undef QDB_ARRAY_API
#undef QDB_ARRAY_EXTERN
