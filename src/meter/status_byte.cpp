/*
 * Turns a status byte into the summer-time flag and one warning line for each fault bit that is
 * set.
 */
#include "meter/status_byte.h"

StatusMeaning decodeStatusByte(std::uint8_t status)
{
    StatusMeaning meaning;
    meaning.summerTime = (status & 0x80) != 0;
    if (status & 0x40)
        meaning.lines << QStringLiteral("Дата и время таймера не установлены.");
    if (status & 0x20)
        meaning.lines << QStringLiteral("Неисправность таймера календаря.");
    return meaning;
}
