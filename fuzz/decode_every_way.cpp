// Runs every reply decoder on a reply whose checksum bytes are poisoned, and checks
// what each decoder promises about replies that are too short.
#include "fuzz_support.h"
#include "meter/poll_replies.h"
#include "programming/plc_modem.h"

namespace {

// Only a reply flagged as too short is checked: its warnings must be exactly the one short-reply
// text. A reply that is not short passes unchecked.
void checkShort(const DecodedReply& r)
{
    if (r.tooShort)
        FUZZ_CHECK(r.warnings == QStringList{ShortReplyText}, "a short reply gives only the short-reply warning");
}

} // namespace

void decodeEveryWay(const QByteArray& reply)
{
    // The copy poisons every byte from replyDataEnd on. For a 6-byte reply with length byte 4,
    // min(4, 6-2) is 4, so bytes 4 and 5 (the checksum) are poisoned, and any decoder that reads
    // them trips the sanitizer.
    const GuardedReply guarded(reply, replyDataEnd(reply));
    const QByteArray& r = guarded.bytes();
    checkShort(decodeIdentification(r));
    checkShort(decodeNumber(r));
    const ClockReply clock = decodeClock(r);
    checkShort(clock);
    // When the clock reply says drift can be sampled, it must also give a valid meter date and
    // time.
    if (clock.canSampleDrift())
        FUZZ_CHECK(clock.meterDateTime().isValid(), "a valid date and time give a valid meter time");
    const CorrectionReply correction = decodeCorrection(r);
    checkShort(correction);
    FUZZ_CHECK(correction.correction >= -31 && correction.correction <= 31, "correction within -31..31");
    const ScheduleReply schedule = decodeSchedule(r);
    checkShort(schedule);
    for (const ScheduleReplyZone& zone : schedule.zones)
        FUZZ_CHECK(!zone.startValid || zone.start.isValid(), "a valid zone start is a valid time");
    checkShort(decodePlcAddress(r));
    checkShort(decodeDisplaySet(r));
    checkShort(decodeReadings(r));
    checkShort(decodeCounters(r));
    checkShort(decodeBilling(r));
    // The route reply has no short-reply oracle. Unless its kind is BadIndex, its index must lie
    // in 0 to RouteCount-1.
    const RouteReply route = decodeRouteReply(r);
    FUZZ_CHECK(route.kind == RouteReply::Kind::BadIndex || (route.index >= 0 && route.index < RouteCount),
               "a route reply names one of the four routes");
}
