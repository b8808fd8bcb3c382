// A borderless picture window with two surfaces: one holds the picture as shown (painting
// copies it to the window), the other is where callers write or draw before a refresh. Its
// static functions decode JPEG files or bytes into BMP file images and write BMP files as
// JPEG, for the start-up logo and the program's picture windows.
#pragma once

#include "support/QscInetExport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string_view>

class CAuxDib;
class CAuxImgWnd;

// Called with timer 1 of the window when it runs out.
using AuxImgTimerProc = void (*)(CAuxImgWnd *window, unsigned timerId);

class QSC_INET_API CAuxImgWnd : public QWidget {
public:
    CAuxImgWnd() = default;
    explicit CAuxImgWnd(AuxImgTimerProc timerProc) : m_pfnTimer(timerProc) {}
    ~CAuxImgWnd() override;

    // Shows the JPEG centred on the screen; false when it cannot be decoded or shown.
    bool Show_JPEG_Logo(std::string_view jpegFile, bool topmost);
    // Shows the window borderless at the screen rectangle and sets up its surfaces.
    bool CreateImgWnd(const QRect &rect, bool topmost);
    // (Re)makes both surfaces at the client size from the window's content; white with fill.
    bool Setup(bool fill);
    bool ShowBitmap(const CAuxDib &dib);
    void TextOutA(int x, int y, std::string_view text);
    // Copies the drawing surface into the picture and the window.
    bool cwRefresh();

    QImage *GetUpdDC() { return &m_updImage; }
    QImage *GetMemUpdDC() { return &m_updImage; }
    // Transparent (1) or opaque (2) text background; each returns the previous setting.
    int SetBkMode(int mode);
    QColor SetTextColor(const QColor &colour);
    QFont SelectObject(const QFont &font);

    // Timer 1 at 100 ms with the timer procedure, when there is one.
    void SetTimer() { StartTimer(100); }
    void StartTimer(unsigned ms);
    void KillTimer() { m_timer.stop(); }

    // out receives a complete 24-bit BMP file image allocated with malloc (the caller frees
    // it), size its length. A name without a folder is taken from the program's folder.
    static bool JPEG_2_Mem(std::string_view jpegFile, uint8_t **out, uint32_t *size);
    static bool JPEG_2_Mem(const uint8_t *jpeg, uint32_t count, uint8_t **out, uint32_t *size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void FreeJpegResources();

    QImage m_memImage;
    QImage m_updImage;
    int m_nBkMode = 1;
    QColor m_textColour = Qt::black;
    QFont m_font;
    uint8_t *m_pBmp = nullptr;
    uint32_t m_dwBmpSize = 0;
    AuxImgTimerProc m_pfnTimer = nullptr;
    QTimer m_timer;
};
