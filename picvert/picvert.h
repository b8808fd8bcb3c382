/* picvert: reads and writes Windows BMP files, prepares 8-bit grey images in memory, and
 * converts between BMP and JPEG, between files and memory. Plain C functions, no state.
 *
 * Every function returns 0 on success and -1 on failure unless said otherwise; after a
 * failure PicvertLastError() tells the calling thread what failed and with which value.
 * Buffers are the caller's. Each buffer the library reads or fills comes with its size in
 * bytes, and every size taken from a header is checked against the file and that buffer.
 *
 * Layouts:
 *   BMP file image  the whole file as on disk: file header, info header, colour table, rows
 *   grey DIB        40-byte info header, 256-entry grey colour table (1064 bytes in all),
 *                   then 8-bit rows
 *   raw rows        8-bit rows, each padded to a multiple of 4 bytes
 */
#ifndef PICVERT_PICVERT_H
#define PICVERT_PICVERT_H

#include <stdint.h>

#define PICVERT_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Reads a BMP file without its 14-byte file header (info header, colour table, rows) into
 * buffer, which must hold file size - 14 bytes. */
PICVERT_API int32_t LeeBmp(const char *bmpFile, uint8_t *buffer, int32_t capacity);

/* Reads a whole 24-bit (LeeBmp24) or 8-bit (LeeBmp8) BMP file into buffer as a BMP file
 * image; buffer must hold the file size. Any other depth is refused. */
PICVERT_API int32_t LeeBmp24(const char *bmpFile, uint8_t *buffer, int32_t capacity);
PICVERT_API int32_t LeeBmp8(const char *bmpFile, uint8_t *buffer, int32_t capacity);

/* The bits per pixel, width, height (negative for a top-down file), image-size field and file
 * size of a BMP file, as its headers give them. Every output is -1 when the call fails. */
PICVERT_API int32_t LeeInfoGenBmp(const char *bmpFile, int32_t *bitsPerPixel, int32_t *width,
                                  int32_t *height, int32_t *imageSize, int32_t *fileSize);

/* Writes a grey DIB of dibSize bytes as an 8-bit BMP file. The DIB's image-size field must
 * match its width and height. */
PICVERT_API int32_t SaveBmp(const char *bmpFile, const uint8_t *greyDib, int32_t dibSize);

/* Writes a BMP file image of imageSize bytes, as many of them as its file-size field says.
 * SaveBmp8 is the same function. */
PICVERT_API int32_t SaveBmp24(const char *bmpFile, const uint8_t *bmpImage, int32_t imageSize);
PICVERT_API int32_t SaveBmp8(const char *bmpFile, const uint8_t *bmpImage, int32_t imageSize);

/* Builds a bottom-up grey DIB from height raw rows of width pixels (negative values count as
 * their size). rows must hold stride * height bytes, greyDib 1064 + stride * height, where
 * stride is the width rounded up to 4. */
PICVERT_API int32_t Img2Bmp(const uint8_t *rows, uint8_t *greyDib, int32_t width, int32_t height);

/* Fills 256 colour-table entries (1024 bytes): entry i is blue i, green i, red i, 0. */
PICVERT_API int32_t GeneraPaletaGrises(uint8_t *colourTable);

/* Copies the rectangle [left, right) x [top, bottom) of a grey DIB, rows counted from the top
 * of the picture, into a new grey DIB. The rectangle is clipped to the picture and to
 * 640 x 480; -2 when what remains is empty or any side is negative (the output untouched). */
PICVERT_API int32_t RecortaBMP(const uint8_t *greyDib, int32_t dibSize, uint8_t *outDib,
                               int32_t outCapacity, int32_t left, int32_t top, int32_t right,
                               int32_t bottom);

/* Reverses the order of rows rows of bytesPerRow bytes in place. An odd count counts as one
 * less: the last row stays where it is and the rows before it are reversed (3 rows: 1, 0, 2). */
PICVERT_API int32_t OrientarBuffer(uint8_t *buffer, int32_t bytesPerRow, int32_t rows);

/* Encodes an 8-bit or 24-bit BMP, from a file (bmpFile) and/or a BMP file image in memory
 * (bmpImage of bmpSize bytes), as a JPEG of the given quality (1-100), written to jpegFile
 * and/or copied into jpegBuffer (jpegCapacity bytes). *jpegSize receives the JPEG's length
 * once encoded, so a buffer too small still learns the room needed. Any of the names and
 * buffers may be NULL; with both sources the image in memory is converted last. -1 when
 * neither source is given. */
PICVERT_API int32_t Bmp2Jpg(const char *bmpFile, const uint8_t *bmpImage, int32_t bmpSize,
                            int32_t quality, const char *jpegFile, uint8_t *jpegBuffer,
                            int32_t jpegCapacity, int32_t *jpegSize);

/* Decodes a JPEG, from a file (jpegFile) and/or memory (jpegBytes, jpegCount bytes), into a
 * bottom-up BMP file image of 24 bits or 8 bits (grey) per pixel, written to bmpFile and/or
 * copied into bmpBuffer (bmpCapacity bytes). *bmpSize receives the image's size as soon as
 * the JPEG's header is read, so a failed call can still tell the room needed. Damaged image
 * data is an error. -1 when neither source is given. */
PICVERT_API int32_t Jpg2Bmp(const char *jpegFile, const uint8_t *jpegBytes, int32_t bitsPerPixel,
                            int32_t jpegCount, const char *bmpFile, uint8_t *bmpBuffer,
                            int32_t bmpCapacity, int32_t *bmpSize);

/* The size of the BMP file image that Jpg2Bmp makes of these JPEG bytes at 24 or 8 bits per
 * pixel, read from the JPEG's header; -1 when the header cannot be read. */
PICVERT_API int32_t BmpSize(const uint8_t *jpegBytes, int32_t bitsPerPixel, int32_t jpegCount);

/* What the calling thread's most recent failed call failed on ("" before any failure). */
PICVERT_API const char *PicvertLastError(void);

#ifdef __cplusplus
}
#endif

#endif
