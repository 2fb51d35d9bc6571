// Custom line speeds through termios2. Kept apart from the other files because the
// kernel's termios headers cannot share a translation unit with <termios.h>.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

int setCustomTtySpeed(int fd, int speed)
{
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return errno;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_cflag &= ~(CBAUD << IBSHIFT);
    t.c_cflag |= BOTHER << IBSHIFT;
    t.c_ispeed = static_cast<speed_t>(speed);
    t.c_ospeed = static_cast<speed_t>(speed);
    if (ioctl(fd, TCSETS2, &t) != 0)
        return errno;
    return 0;
}
