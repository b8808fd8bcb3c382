// termios2 comes from the kernel's own header, which cannot share a unit with <termios.h>.
#include "serial/WireForm.h"

#include <asm/termios.h>
#include <cerrno>

// Declared by hand because sys/ioctl.h brings definitions of its own that clash with those of
// asm/termios.h.
extern "C" int ioctl(int fd, unsigned long request, ...);

namespace serial {
namespace {

// Asked for on every tty and never allowed to the DCB: receive on, ignore the carrier of a
// direct line, raw bytes.
constexpr uint32_t kCflagMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT);
// Bits in the mask that MakeWireForm does not set, such as ICRNL or ISTRIP, end up cleared, so
// received bytes are not translated or stripped.
constexpr uint32_t kIflagMask = INPCK | IXON | IXOFF | IXANY | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | BRKINT | PARMRK;

} // namespace

// The form is filled in even when refusal is set: 1.5 stop bits would come out as one. Check that
// refusal is empty before applying the form.
WireForm MakeWireForm(const DCB &dcb, std::string &refusal)
{
    refusal.clear();
    WireForm w;
    if (dcb.StopBits == ONE5STOPBITS)
        refusal = "1.5 stop bits cannot be set on a serial port of this system; use 1 or 2";
    else if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE || dcb.fOutxDsrFlow)
        refusal = "the DTR/DSR handshake is not available on this system; use RTS/CTS";
    w.cflag = CREAD | CLOCAL | (dcb.ByteSize == 7 ? CS7 : dcb.ByteSize == 6 ? CS6 : dcb.ByteSize == 5 ? CS5 : CS8);
    const uint8_t parity = dcb.fParity ? dcb.Parity : NOPARITY;
    switch (parity) {
    case ODDPARITY: w.cflag |= PARENB | PARODD; break;
    case EVENPARITY: w.cflag |= PARENB; break;
    case MARKPARITY: w.cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: w.cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (parity != NOPARITY)
        w.iflag |= INPCK;
    if (dcb.StopBits == TWOSTOPBITS)
        w.cflag |= CSTOPB;
    // CRTSCTS covers both directions, so a request from either side turns it on.
    if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE || dcb.fOutxCtsFlow)
        w.cflag |= CRTSCTS;
    if (dcb.fInX)
        w.iflag |= IXOFF;
    if (dcb.fOutX)
        w.iflag |= IXON;
    w.vstart = dcb.XonChar;
    w.vstop = dcb.XoffChar;
    w.speed = dcb.BaudRate == 56000 ? 57600 : dcb.BaudRate;
    w.dtrOn = dcb.fDtrControl == DTR_CONTROL_ENABLE;
    w.rtsOn = dcb.fRtsControl == RTS_CONTROL_ENABLE || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
    return w;
}

// Reads the current state, replaces the masked bits and writes it back, so that flags outside the
// masks survive.
bool ApplyWireForm(int fd, const WireForm &form)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // BOTHER makes the kernel take the numeric speeds from c_ispeed and c_ospeed instead of a
    // fixed rate code; shifted by IBSHIFT it does the same for input. The old rate codes must be
    // masked out first.
    t.c_cflag = (t.c_cflag & ~kCflagMask) | form.cflag | BOTHER | (BOTHER << IBSHIFT);
    t.c_iflag = (t.c_iflag & ~kIflagMask) | form.iflag | IGNBRK;
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    // With ICANON off, these two make a blocking read wait for at least one byte, with no timeout.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = form.vstart;
    t.c_cc[VSTOP] = form.vstop;
    t.c_ispeed = t.c_ospeed = form.speed;
    if (ioctl(fd, TCSETS2, &t) != 0)
        return false;
    // Modem lines: a pty has none, so a refusal there is no fault.
    const int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    const int saved = errno;
    ioctl(fd, form.dtrOn ? TIOCMBIS : TIOCMBIC, &dtr);
    // Under CRTSCTS the driver moves RTS itself, so a fixed level would interfere with the
    // handshake.
    if (!(form.cflag & CRTSCTS))
        ioctl(fd, form.rtsOn ? TIOCMBIS : TIOCMBIC, &rts);
    errno = saved;
    return true;
}

uint32_t ReadWireSpeed(int fd)
{
    termios2 t{};
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

// Fields that are not read back, such as fDtrControl and XonLim, keep the caller's values; on
// failure the whole DCB does.
bool ReadWireDcb(int fd, DCB &dcb)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    dcb.BaudRate = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    dcb.fParity = (t.c_cflag & PARENB) != 0;
    if (!dcb.fParity)
        dcb.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    // CRTSCTS is both directions at once; the DCB names it by its input side.
    dcb.fOutxCtsFlow = false;
    dcb.fRtsControl = (t.c_cflag & CRTSCTS) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
    dcb.fInX = (t.c_iflag & IXOFF) != 0;
    dcb.fOutX = (t.c_iflag & IXON) != 0;
    dcb.XonChar = t.c_cc[VSTART];
    dcb.XoffChar = t.c_cc[VSTOP];
    return true;
}

} // namespace serial
